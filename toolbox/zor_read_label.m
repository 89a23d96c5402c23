function label = zor_read_label(filename, varargin)
% ZOR_READ_LABEL  Read a FreeSurfer .label file.
%   label = zor_read_label(filename) reads what mne.read_label reads: a
%   struct with
%     vertices  n x 1 vertex numbers, 1-based (the file's column 1 plus 1),
%               increasing
%     pos       n x 3 positions in m (the file's mm times 1e-3, as MNE
%               computes it)
%     values    n x 1 values (column 5)
%     hemi      'lh' or 'rh', from the file name as MNE tells it: a name
%               that ends in lh.label or starts with lh. is 'lh' (rh
%               alike)
%     comment   the first line without its leading character ('#')
%     name      as MNE names the label: for name-lh.label 'name-lh'
%     subject   '' (the file holds none), or the option 'subject'
%     filename  the name the label was read from
%   The rows are sorted by vertex, as MNE sorts them.
%   Option 'subject' (''): the subject name to give the label.
%
%   The file is read and decoded by the toolbox's engine in one call.
%
%   Errors: zor:fileNotFound, zor:badArgument (a file name that tells no
%   hemisphere), zor:truncated (no line after the comment, fewer rows than
%   the count says), zor:badStructure (no count, rows that are not five
%   numbers, more rows than the count, a field that is not a number, a
%   vertex number that is negative, not finite or repeats), zor:readFailed
%   (the system's read failed).
%
%   Example:
%     label = zor_read_label('subjects/sample/label/lh.BA1.label');
%     numel(label.vertices)
%
%   See also ZOR_WRITE_LABEL, ZOR_LABEL_TIME_COURSE.
try
  label = fiff_engine('label', filename, varargin{:});
catch err
  if nargin < 1
    base_fail('badArgument', '', 'call as zor_read_label(filename, ...)');
  end
  % The engine's messages name the file.
  base_engine_error(err, '');
end
end
