function ann = zor_read_annotations(filename)
% ZOR_READ_ANNOTATIONS  The annotations of a FIFF file.
%   ann = zor_read_annotations(filename) reads the annotations of an
%   -annot.fif file (also gzipped), or those a recording stores, as
%   mne.read_annotations(filename) does, into the struct zor_raw_open gives
%   in raw.annotations, with the channel names beside it:
%     onset        n x 1 double: onsets (s) as stored (MNE's onset)
%     duration     n x 1 double: durations (s), the stored ends less the
%                  onsets, in single precision as MNE takes them
%     description  n x 1 cell of texts
%     orig_time    [seconds microseconds] of the time origin (MNE's
%                  orig_time as a time stamp), [] for none
%     ch_names     n x 1 cell: for each annotation a 1 x k cell of the
%                  channels it concerns, 1 x 0 for all channels
%   The annotations come sorted as MNE sorts them: by onset, then by
%   duration, then in stored order.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without annotations: the
%   message says what it holds), zor:badArgument.
%
%   Example:
%     ann = zor_read_annotations('sample-annot.fif');
%     bad = strncmp(ann.description, 'BAD', 3);
%
%   See also ZOR_WRITE_ANNOTATIONS, ZOR_RAW_OPEN.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  ann = fiff_engine('load', 'annotations', filename);
catch err
  base_engine_error(err, filename);
end
end
