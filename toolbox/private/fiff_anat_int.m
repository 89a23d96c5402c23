function v = fiff_anat_int(f, i, what, default)
% FIFF_ANAT_INT  The single number that tag i of F holds, as a double.
%   With i empty the answer is DEFAULT, or, when no default is given, an
%   error that the tag named WHAT is missing. A tag that holds no value is
%   an error too, and so is a value that is not finite.
if isempty(i)
  if nargin > 3
    v = default;
    return;
  end
  fiff_fail('badStructure', f.file, 'the %s tag is missing', what);
end
v = fiff_value(f, i, []);
if isempty(v)
  fiff_fail('badStructure', f.file, 'the %s tag at byte %d holds no value', what, f.fpos(i));
end
v = v(1);
if ~isfinite(v)
  fiff_fail('badStructure', f.file, 'the %s tag at byte %d holds %g', what, f.fpos(i), v);
end
end
