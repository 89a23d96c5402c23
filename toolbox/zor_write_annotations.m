function zor_write_annotations(filename, ann, varargin)
% ZOR_WRITE_ANNOTATIONS  Write annotations as a FIFF file.
%   zor_write_annotations(filename, ann, ...) writes ANN (the struct
%   zor_read_annotations returns, or raw.annotations of zor_raw_open:
%   onset, duration, description and, where given, orig_time and ch_names)
%   as mne.Annotations.save writes an -annot.fif file: onsets and ends as
%   floats, the descriptions as one name list (their colons as {COLON}),
%   the time origin [seconds microseconds] as doubles ([] or no field: none)
%   and the channel names (an n x 1 cell of cells of names, {} for an
%   annotation of every channel; written when any annotation has some).
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     ann = zor_read_annotations('sample-annot.fif');
%     keep = ~strncmp(ann.description, 'BAD', 3);
%     ann.onset = ann.onset(keep); ann.duration = ann.duration(keep);
%     ann.description = ann.description(keep); ann.ch_names = ann.ch_names(keep);
%     zor_write_annotations('good-annot.fif', ann);
%
%   See also ZOR_READ_ANNOTATIONS.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_annotations(filename, ann, ...)');
end
% The engine checks the annotations and the options, builds the file and
% puts it in place in one call (write_small).
write_small('annotations', filename, {ann}, varargin);
end
