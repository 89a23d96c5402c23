function events = zor_read_events(filename)
% ZOR_READ_EVENTS  The event list of a FIFF event file.
%   events = zor_read_events(filename) reads the events of a FIFF event file
%   (-eve.fif, also gzipped) as mne.read_events(filename) reads them: an
%   n x 3 double matrix, one row an event: FIFF sample number (as
%   first_samp counts, see ZOR_RAW_OPEN), the value before the event and
%   the event's value. The list is that of the file's first
%   event block (so an epochs file gives the events of its epochs, as in
%   MNE).
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without an event list: the
%   message says what it holds).
%
%   Example:
%     ev = zor_read_events('sample-eve.fif');
%     onsets = ev(ev(:, 3) == 5, 1);
%
%   See also ZOR_READ_EPOCHS, ZOR_FIND_EVENTS.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  events = fiff_engine('load', 'events', filename);
catch err
  base_engine_error(err, filename);
end
end
