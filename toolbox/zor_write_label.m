function filename = zor_write_label(filename, label, varargin)
% ZOR_WRITE_LABEL  Write a FreeSurfer .label file.
%   file = zor_write_label(filename, label, ...) writes LABEL (a struct
%   with vertices (1-based), pos (m), values, hemi and comment, as
%   zor_read_label returns it; values default to ones, pos to zeros,
%   comment to '') as mne.write_label writes it, and returns the name
%   written, which MNE makes from FILENAME: .label is taken off, -lh or
%   -rh added unless the name starts or ends with the hemisphere, and
%   .label put back (zor_write_label('V1', l) with l.hemi 'lh' writes
%   V1-lh.label).
%   The file: '#' and the comment, the vertex count, then one row a vertex:
%   the vertex number 0-based and the position in mm and the value, each
%   with six decimals (printf's %f), so a read back gives the positions and
%   values rounded to 1e-6 mm and 1e-6. The subject and the name are not
%   stored (as MNE).
%   Options: 'overwrite' (false: an existing file is zor:fileExists) and
%   'sync' (true: the file is synced to the disk before it takes its name,
%   and the folder after).
%   Errors: zor:badArgument (vertices not whole 1-based numbers or
%   repeated, pos or values of another count, a hemisphere other than lh
%   or rh, a comment of more than one line), zor:fileExists,
%   zor:writeFailed. Nothing is written when an error is raised.
%
%   Example:
%     l = zor_read_label('lh.BA1.label');
%     l.vertices = l.vertices(1:10); l.pos = l.pos(1:10, :); l.values = l.values(1:10);
%     zor_write_label('BA1-part-lh.label', l);
%
%   See also ZOR_READ_LABEL.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_label(filename, label, ...)');
end
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
if ~isstruct(label) || numel(label) ~= 1 || ~all(isfield(label, {'vertices', 'hemi'}))
  base_fail('badArgument', filename, 'label must be one struct with at least vertices and hemi');
end
hemi = label.hemi;
if ~ischar(hemi) || ~any(strcmp(hemi, {'lh', 'rh'}))
  base_fail('badArgument', filename, 'label.hemi must be ''lh'' or ''rh''');
end
v = label.vertices;
if isempty(v)
  v = zeros(0, 1);
end
if ~isnumeric(v) || ~isreal(v) || ~isvector(v) || any(v(:) ~= round(v(:))) || any(v(:) < 1)
  base_fail('badArgument', filename, 'label.vertices must be 1-based vertex numbers (whole, from 1)');
end
v = double(v(:));
n = numel(v);
if numel(unique(v)) ~= n
  base_fail('badArgument', filename, 'label.vertices repeats a vertex');
end
pos = zeros(n, 3);
if isfield(label, 'pos') && ~isempty(label.pos)
  pos = label.pos;
end
values = ones(n, 1);
if isfield(label, 'values') && ~isempty(label.values)
  values = label.values;
end
if ~isnumeric(pos) || ~isreal(pos) || ~isequal(size(pos), [n 3])
  base_fail('badArgument', filename, 'label.pos must be %d x 3 (one position a vertex)', n);
end
if ~isnumeric(values) || ~isreal(values) || numel(values) ~= n
  base_fail('badArgument', filename, 'label.values must hold %d values (one a vertex)', n);
end
comment = '';
if isfield(label, 'comment')
  comment = label.comment;
end
if ~ischar(comment) || (~isempty(comment) && size(comment, 1) ~= 1) || any(comment == 10)
  base_fail('badArgument', filename, 'label.comment must be one line of text');
end
filename = label_file_name(filename, hemi);
rows = [v.' - 1; 1e3 * double(pos).'; double(values(:)).'];
text = [sprintf('#%s\n%d\n', comment, n), sprintf('%d %f %f %f %f\n', rows)];
write_plain({filename}, o, {uint8(text(:))});
end

function file = label_file_name(file, hemi)
% As mne.write_label names the file.
[folder, b, e] = fileparts(file);
name = [b e];
if numel(name) >= 6 && strcmp(name(end - 5:end), '.label')
  name = name(1:end - 6);
end
if ~(strncmp(name, hemi, 2) || (numel(name) >= 2 && strcmp(name(end - 1:end), hemi)))
  name = [name '-' hemi];
end
file = fullfile(folder, [name '.label']);
end
