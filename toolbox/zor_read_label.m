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
%   than the count, a vertex number that is negative or repeats).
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
text = char(file_read_bytes(filename).');
breaks = find(text == 10, 2);
if numel(breaks) < 1
  base_fail('truncated', filename, 'the file ends inside its first line (the comment)');
end
comment = text(2:breaks(1) - 1);
if numel(breaks) < 2
  line = text(breaks(1) + 1:end);
  rest = '';
else
  line = text(breaks(1) + 1:breaks(2) - 1);
  rest = text(breaks(2) + 1:end);
end
nv = str2double(line);
if ~isfinite(nv) || nv ~= round(nv) || nv < 0 || isempty(regexp(line, '^\s*[+-]?\d+\s*$', 'once'))
  base_fail('badStructure', filename, 'the second line holds no vertex count: ''%s''', strtrim(line));
end
% The rows: one a line, five numbers each (MNE refuses a line of another
% count and rows past the count; it would leave rows missing unset).
rows = sum(rest == 10) + (~isempty(rest) && rest(end) ~= 10);
if rows < nv
  base_fail('truncated', filename, 'the file holds %d of its %d rows', rows, nv);
elseif rows > nv
  base_fail('badStructure', filename, 'the file holds %d rows where its count says %d', rows, nv);
end
[data, count] = sscanf(rest, '%f');
if count ~= 5 * nv || ~label_five(rest, nv)
  base_fail('badStructure', filename, 'the %d rows are not five numbers each', nv);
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

function ok = label_five(rest, nv)
% Every line holds five fields (a row of four beside one of six, ten
% numbers in all, is caught): the fields' starts counted up to each line's
% end, in a few passes over the text.
if nv == 0
  ok = true;
  return;
end
space = rest <= 32;
starts = cumsum(~space & [true, space(1:end - 1)]);
ends = [find(rest == 10), numel(rest)];
ends = ends(1:nv);
ok = all(diff([0, starts(ends)]) == 5);
end

function [hemi, name] = label_name(file)
% The hemisphere and name as mne.read_label finds them from the base name.
[~, b, e] = fileparts(file);
base = [b e];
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
