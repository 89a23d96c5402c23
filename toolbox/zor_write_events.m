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
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
if ~isnumeric(events) || ~isreal(events) || ndims(events) ~= 2 || (size(events, 2) ~= 3 && ~isempty(events)) ...
    || any(events(:) ~= round(events(:))) || any(abs(events(:)) > 2^31 - 1)
  base_fail('badArgument', filename, 'events must be an n x 3 matrix of whole numbers that fit 32 bits');
end
if isempty(events)
  % MNE writes an empty list as an empty tag, which its reader then fails on.
  base_fail('badArgument', filename, 'the event list is empty (MNE-Python cannot read an empty event file)');
end
K = base_kinds();
ev = reshape(double(events), [], 3)';
% The block and its event list built by the engine in one call.
inner = fiff_engine('tags', [K.tag.block_start K.tag.mne_event_list K.tag.block_end], ...
                    [K.type.int K.type.int K.type.int], [1 numel(ev) 1], ...
                    [K.block.mne_events; ev(:); K.block.mne_events]);
write_small_file(filename, o, inner);
end
