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
K = base_kinds();
try
  f = file_open(filename);
  check_complete(f);
  blk = tree_blocks(f, K.block.mne_events);
  i = [];
  if ~isempty(blk)
    tags = tree_in(f, blk(1));
    i = tree_pick(f, tags, K.tag.mne_event_list, 'first');
  end
  if isempty(i)
    base_fail('wrongKind', f.file, 'the file holds %s, not an event list', check_holds(f));
  end
  v = fix(tag_value(f, i, []));       % stored as int32; MNE makes other types integers
  if mod(numel(v), 3) ~= 0
    base_fail('badStructure', f.file, 'the event list holds %d values, not rows of 3', numel(v));
  end
  events = reshape(v, 3, [])';
catch err
  base_guard(err, filename);
end
end
