function tc = zor_label_time_course(stc, labels, src, mode)
% ZOR_LABEL_TIME_COURSE  The time course of each label in a source estimate.
%   tc = zor_label_time_course(stc, labels, src, mode) gives what
%   mne.extract_label_time_course(stc, labels, src, mode) gives:
%     stc     a surface source estimate (zor_read_stc's struct, vertices
%             {lh, rh}), or a 1 x m struct array of them (epochs: one for
%             each epoch, all on the same vertices)
%     labels  a 1 x n struct array of labels (zor_read_label's struct), or
%             a cell of them
%     src     the two hemispheres' source spaces, as zor_read_source_spaces
%             returns them (the source space of the forward or inverse the
%             estimate came from): their normals decide the flips
%     mode    'mean', 'mean_flip' (the default, as MNE's 'auto' for these
%             estimates), 'pca_flip' or 'max'; a vector estimate (data
%             nsource x 3 x ntimes) takes 'mean' and 'max' only
%   tc is n x ntimes (n x 3 x ntimes for a vector estimate), row k for
%   labels(k); for a struct array of estimates, a 1 x m cell of them.
%   A label's sources are the estimate's vertices of its hemisphere that it
%   holds. Then, as MNE computes it:
%     mean       the mean of their time courses
%     mean_flip  the mean after each source's sign is flipped where its
%                normal points against the label's main direction (the
%                first right singular vector of the normals, turned to
%                where most of them point)
%     pca_flip   the first right singular vector of their time courses,
%                scaled by the root mean square of the singular values over
%                the sources (norm(s) / sqrt(nsources)), its sign that of
%                the first left singular vector against the flips
%     max        the largest absolute value at each time
%
%   Errors (zor:badArgument): a label with no source in the estimate (as
%   MNE's allow_empty=False), an estimate whose vertices are not in the
%   source space, estimates on different vertices, subjects that disagree
%   (the estimate's, the labels' and the source space's where they are
%   given), a mode MNE does not take, src not two surface source spaces.
%
%   Example:
%     stc = zor_read_stc('sample_audvis-meg');
%     src = zor_read_source_spaces('sample_audvis-meg-oct-6-fwd.fif');
%     labels = [zor_read_label('lh.BA1.label'), zor_read_label('rh.BA1.label')];
%     tc = zor_label_time_course(stc, labels, src, 'mean_flip');
%
%   See also ZOR_READ_STC, ZOR_READ_LABEL, ZOR_READ_SOURCE_SPACES.
if nargin < 3
  base_fail('badArgument', '', 'call as zor_label_time_course(stc, labels, src, mode)');
end
if nargin < 4 || isempty(mode)
  mode = 'auto';
end
if ~ischar(mode) || ~any(strcmp(mode, {'mean', 'mean_flip', 'pca_flip', 'max', 'auto'}))
  base_fail('badArgument', '', 'mode must be ''mean'', ''mean_flip'', ''pca_flip'', ''max'' or ''auto''');
end
if ~isstruct(stc) || isempty(stc) || ~all(isfield(stc, {'data', 'vertices'}))
  base_fail('badArgument', '', 'stc must be a source estimate (a struct with data and vertices) or an array of them');
end
labels = ltc_labels(labels);
ltc_check_src(src);
vector = ndims(stc(1).data) == 3;
if strcmp(mode, 'auto')
  mode = 'mean_flip';
  if vector
    mode = 'mean';
  end
end
if vector && ~any(strcmp(mode, {'mean', 'max'}))
  base_fail('badArgument', '', 'a vector estimate takes the modes ''mean'' and ''max'' only, not ''%s''', mode);
end
vertno = ltc_vertices(stc(1), 1);
subject = ltc_text(stc(1), 'subject');
ltc_same_subject(subject, src(1).subject_his_id, 'the estimate''s', 'the source space''s');
for h = 1:2
  missing = sum(~ismember(vertno{h}, src(h).vertno));
  if missing > 0
    base_fail('badArgument', '', ['%d of the %d vertices of the estimate''s hemisphere %d are not in use ' ...
              'in the source space: use the source space of the forward or inverse the estimate came from'], ...
              missing, numel(vertno{h}), h);
  end
end
[rows, flips] = ltc_prepare(labels, vertno, src, mode, subject);
several = numel(stc) > 1;
tc = cell(1, numel(stc));
for e = 1:numel(stc)
  if e > 1
    v = ltc_vertices(stc(e), e);
    if ~isequal(v{1}, vertno{1}) || ~isequal(v{2}, vertno{2})
      base_fail('badArgument', '', 'estimate %d is on other vertices than the first', e);
    end
  end
  data = double(stc(e).data);
  if ndims(data) ~= ndims(stc(1).data)
    base_fail('badArgument', '', 'estimate %d is not of the same kind (vector or not) as the first', e);
  end
  sz = size(data);
  out = zeros([numel(labels), sz(2:end)]);
  flat = reshape(data, sz(1), []);
  for k = 1:numel(labels)
    x = flat(rows{k}, :);
    switch mode
      case 'mean'
        y = sum(x, 1) / size(x, 1);
      case 'mean_flip'
        y = sum(bsxfun(@times, flips{k}, x), 1) / size(x, 1);
      case 'max'
        y = max(abs(x), [], 1);
      otherwise
        y = ltc_pca_flip(flips{k}, x);
    end
    out(k, :) = y;
  end
  tc{e} = out;
end
if ~several
  tc = tc{1};
end
end

function labels = ltc_labels(labels)
% The labels as a cell of label structs (a cell may hold structs of
% different fields: read ones beside ones made by hand).
if isstruct(labels)
  labels = num2cell(labels);
end
if ~iscell(labels) || isempty(labels)
  base_fail('badArgument', '', 'labels must be a struct array of labels or a cell of label structs');
end
for k = 1:numel(labels)
  l = labels{k};
  if ~isstruct(l) || numel(l) ~= 1 || ~all(isfield(l, {'vertices', 'hemi'}))
    base_fail('badArgument', '', 'label %d is not a label (a struct with vertices and hemi)', k);
  end
  if ~ischar(l.hemi) || ~any(strcmp(l.hemi, {'lh', 'rh'}))
    base_fail('badArgument', '', 'label %d (%s) has the hemisphere ''%s'': lh or rh', k, ltc_text(l, 'name'), ...
              num2str(l.hemi));
  end
  v = l.vertices;
  if ~isnumeric(v) || ~isreal(v) || any(v(:) ~= round(v(:)))
    base_fail('badArgument', '', 'label %d (%s): vertices must be 1-based vertex numbers', k, ltc_text(l, 'name'));
  end
end
end

function ltc_check_src(src)
if ~isstruct(src) || numel(src) ~= 2 || ~all(isfield(src, {'type', 'vertno', 'nn'})) || ...
    ~strcmp(src(1).type, 'surf') || ~strcmp(src(2).type, 'surf')
  base_fail('badArgument', '', ['src must be the two surface source spaces (lh, rh) of the estimate, ' ...
            'as zor_read_source_spaces returns them']);
end
end

function v = ltc_vertices(stc, e)
v = stc.vertices;
if ~iscell(v) || numel(v) ~= 2
  base_fail('badArgument', '', ['estimate %d is not a surface estimate (vertices {lh, rh}): label time ' ...
            'courses are taken from surface estimates'], e);
end
v = {double(v{1}(:)).', double(v{2}(:)).'};
if size(stc.data, 1) ~= numel(v{1}) + numel(v{2})
  base_fail('badArgument', '', 'estimate %d has %d rows of data for %d vertices', e, size(stc.data, 1), ...
            numel(v{1}) + numel(v{2}));
end
end

function t = ltc_text(x, field)
% The text field FIELD of a label or estimate, '' where it has none.
t = '';
if isfield(x, field) && ischar(x.(field))
  t = x.(field);
end
end

function ltc_same_subject(a, b, what_a, what_b)
if ~isempty(a) && ~isempty(b) && ~strcmp(a, b)
  base_fail('badArgument', '', '%s subject (%s) is not %s (%s)', what_a, a, what_b, b);
end
end

function [rows, flips] = ltc_prepare(labels, vertno, src, mode, subject)
% Each label's rows of the estimate (its vertices in the estimate, in the
% estimate's order) and, for the flipping modes, their signs.
n = numel(labels);
rows = cell(1, n);
flips = cell(1, n);
empty = {};
offset = [0, numel(vertno{1})];
for k = 1:n
  l = labels{k};
  ls = ltc_text(l, 'subject');
  ltc_same_subject(ls, subject, 'the label''s', 'the estimate''s');
  ltc_same_subject(ls, src(1).subject_his_id, 'the label''s', 'the source space''s');
  h = 1 + strcmp(l.hemi, 'rh');
  sel = ismember(vertno{h}, double(l.vertices(:)).');
  r = find(sel);
  rows{k} = offset(h) + r(:);
  if isempty(r)
    empty{end + 1} = ltc_text(l, 'name'); %#ok<AGROW>
    continue;
  end
  if any(strcmp(mode, {'mean_flip', 'pca_flip'}))
    flips{k} = ltc_sign_flip(src(h).nn(vertno{h}(r), :));
  end
end
if ~isempty(empty)
  base_fail('badArgument', '', '%d label(s) hold no source of the estimate (no vertex in use): %s', ...
            numel(empty), strjoin(empty, ', '));
end
end

function flip = ltc_sign_flip(ori)
% As mne.label_sign_flip: the signs of the normals against their first
% right singular vector, turned so that the mean projection is positive.
[~, ~, V] = svd(ori, 'econ');
dots = ori * V(:, 1);
if mean(dots) < 0
  dots = -dots;
end
flip = sign(dots);
end

function y = ltc_pca_flip(flip, x)
[U, s, V] = svd(x, 'econ');
s = diag(s);
sgn = sign(U(:, 1).' * flip);
scale = norm(s) / sqrt(size(x, 1));
y = sgn * scale * V(:, 1).';
end
