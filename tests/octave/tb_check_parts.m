function tb_check_parts(info, m, what)
  % The info parts beyond channels, projectors and digitized points (comps,
  % HPI, processing history, records, ids, ...) of a toolbox info struct
  % against MNE's reading of the same file (the struct that
  % tests/fixtures/mne_read_info.py writes), value for value.
  parts = fieldnames(m.present);
  for p = 1:numel(parts)
    name = parts{p};
    assert(isfield(info, name), '%s: no field %s', what, name);
    same(info.(name), m.(name), [what ': ' name]);
  end
end

function same(a, b, path)
  % a: the toolbox's value; b: MNE's, in the form mne_read_info.py gives.
  if isstruct(b) && isscalar(b) && isfield(b, 'empty_dict')
    % MNE's empty dict: nothing of the part is there.
    assert(isempty(a) || (isstruct(a) && isempty(fieldnames(a))), '%s: expected nothing', path);
  elseif isstruct(b)
    assert(isstruct(a) && isscalar(a), '%s: not a struct', path);
    fb = fieldnames(b);
    for k = 1:numel(fb)
      assert(isfield(a, fb{k}), '%s: no field %s', path, fb{k});
      same(a.(fb{k}), b.(fb{k}), [path '.' fb{k}]);
    end
    fa = setdiff(fieldnames(a), fb);
    for k = 1:numel(fa)
      assert(isempty(a.(fa{k})), '%s.%s: MNE has no such key, yet it is not empty', path, fa{k});
    end
  elseif iscell(b) && all(cellfun(@ischar, b(:)))
    assert(iscell(a) && isequal(reshape(a, 1, []), reshape(b, 1, [])), '%s: names differ', path);
  elseif iscell(b)
    assert(isstruct(a) && numel(a) == numel(b), '%s: %d items, MNE has %d', path, numel(a), numel(b));
    for k = 1:numel(b)
      same(a(k), b{k}, sprintf('%s(%d)', path, k));
    end
  elseif ischar(b)
    assert(ischar(a) && isequal(a, b), '%s: "%s", MNE "%s"', path, a, b);
  elseif isempty(b)
    assert(isempty(a), '%s: MNE gives nothing, the toolbox does', path);
  else
    assert((isnumeric(a) || islogical(a)) && ~isempty(a), '%s: not a number', path);
    a = double(full(a));
    if isvector(a) && isvector(b)
      a = a(:);
      b = b(:);
    end
    assert(isequal(size(a), size(b)), '%s: size %s, MNE %s', path, mat2str(size(a)), mat2str(size(b)));
    assert(isequal(a, b), '%s differs', path);
  end
end
