function zor_write_events(filename, events, varargin)
% ZOR_WRITE_EVENTS  Write an event list as a FIFF event file.
%   zor_write_events(filename, events, ...) writes EVENTS (n x 3 whole
%   numbers, as zor_read_events returns them: sample, value before, value)
%   as mne.write_events writes a -eve.fif file. Options: 'overwrite'
%   (false). A .gz name is written gzipped; the file appears under its name
%   only when complete. An empty list is refused: MNE-Python writes one
%   as an empty tag that its own reader fails on.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument, zor:fileExists, zor:writeFailed.
%
%   Example:
%     raw = zor_raw_open('sample_raw.fif');
%     zor_write_events('sample-eve.fif', zor_find_events(raw));
%
%   See also ZOR_READ_EVENTS, ZOR_FIND_EVENTS.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_events(filename, events, ...)');
end
% The engine checks the list and the options, builds the file and puts it
% in place in one call (write_small).
write_small('events', filename, {events}, varargin);
end
