function v = tag_number(f, i, what, default)
% TAG_NUMBER  The single number that tag i of F holds (its first value),
%   as a double: the one reader of a count, a code, a rate or a time.
%   With i empty the answer is DEFAULT, or, when no default is given, a
%   zor:badStructure error that the tag named WHAT is missing. A tag that
%   holds no value or a value that is not finite is an error too.
if isempty(i)
  if nargin > 3
    v = default;
    return;
  end
  base_fail('badStructure', f.file, 'the %s tag is missing', what);
end
v = tag_value(f, i(1), []);
if isempty(v)
  base_fail('badStructure', f.file, 'the %s tag at byte %d holds no value', what, f.fpos(i(1)));
end
v = v(1);
if ~isfinite(v)
  base_fail('badStructure', f.file, 'the %s tag at byte %d holds %g', what, f.fpos(i(1)), v);
end
end
