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
%   Errors: zor:fileNotFound, zor:badArgument (a file name that tells no
%   hemisphere), zor:truncated (fewer rows than the count says),
%   zor:badStructure (no count, rows that are not five numbers, more rows
%   than the count, a field that is not a number, a vertex number that is
%   negative or repeats), zor:readFailed (the system's read failed).
%
%   Example:
%     label = zor_read_label('subjects/sample/label/lh.BA1.label');
%     numel(label.vertices)
%
%   See also ZOR_WRITE_LABEL, ZOR_LABEL_TIME_COURSE.
if nargin < 1
  base_fail('badArgument', '', 'call as zor_read_label(filename, ...)');
end
subject = file_subject(filename, varargin);
[hemi, name] = label_name(filename);
b = file_read_bytes(filename);
if any(b == 13)
  % Python reads the text with universal newlines: "\r\n" and a lone "\r"
  % end a line as "\n" does.
  cr = find(b == 13);
  pair = cr(cr < numel(b));
  b(pair(b(pair + 1) == 10)) = [];
  b(b == 13) = 10;
end
breaks = find(b == 10, 2);
if numel(breaks) < 1
  base_fail('truncated', filename, 'the file ends inside its first line (the comment)');
end
comment = char(b(2:breaks(1) - 1).');
if numel(breaks) < 2
  line = char(b(breaks(1) + 1:end).');
  rest = zeros(0, 1, 'uint8');
else
  line = char(b(breaks(1) + 1:breaks(2) - 1).');
  rest = b(breaks(2) + 1:end);
end
nv = str2double(line);
if ~isfinite(nv) || nv ~= round(nv) || nv < 0 || isempty(regexp(line, '^\s*[+-]?\d+\s*$', 'once'))
  base_fail('badStructure', filename, 'the second line holds no vertex count: ''%s''', strtrim(line));
end
% The rows: one a line, five numbers each, read natively as float() reads
% them (MNE refuses a line of another count and rows past the count; it
% would leave rows missing unset).
try
  [data, per_line, bad] = fiff_engine('numbers', rest);
catch err
  base_engine_error(err, filename);
end
rows = numel(per_line);
if rows < nv
  base_fail('truncated', filename, 'the file holds %d of its %d rows', rows, nv);
elseif rows > nv
  base_fail('badStructure', filename, 'the file holds %d rows where its count says %d', rows, nv);
end
if bad > 0
  base_fail('badStructure', filename, 'row %d holds a field that is not a number', ...
            find(cumsum(per_line) >= bad, 1));
end
r = find(per_line ~= 5, 1);
if ~isempty(r)
  base_fail('badStructure', filename, 'row %d holds %d fields, not the five numbers of a row', r, per_line(r));
end
data = reshape(data, 5, nv);
vertices = fix(data(1, :)).';
if any(vertices < 0)
  base_fail('badStructure', filename, 'a vertex number is negative (%d)', min(vertices));
end
[vertices, order] = sort(vertices);
k = find(diff(vertices) == 0, 1);
if ~isempty(k)
  base_fail('badStructure', filename, 'vertex %d appears more than once', vertices(k));
end
label = struct('vertices', vertices + 1, 'pos', 1e-3 * data(2:4, order).', 'values', data(5, order).', ...
               'hemi', hemi, 'comment', comment, 'name', name, 'subject', subject, 'filename', filename);
end

function [hemi, name] = label_name(file)
% The hemisphere and name as mne.read_label finds them from the base name.
% The base name (what os.path.basename gives; fileparts costs more than
% the rest of a small read).
base = file(find(file == '/' | file == filesep(), 1, 'last') + 1:end);
ends = @(s, t) numel(s) >= numel(t) && strcmp(s(end - numel(t) + 1:end), t);
if ends(base, 'lh.label') || strncmp(base, 'lh.', 3)
  hemi = 'lh';
elseif ends(base, 'rh.label') || strncmp(base, 'rh.', 3)
  hemi = 'rh';
else
  base_fail('badArgument', file, ['cannot tell the hemisphere: the file name must end in lh.label or ' ...
            'rh.label, or start with lh. or rh.']);
end
if strncmp(base, 'lh.', 3) || strncmp(base, 'rh.', 3)
  % MNE takes the name after the prefix, but then, for a name ending in
  % .label, the whole base name without .label (prefix kept).
  stem = base(4:end);
  if ends(base, '.label')
    stem = base(1:end - 6);
  end
else
  stem = base(1:end - 9);
end
name = sprintf('%s-%s', stem, hemi);
end
