function v = write_field(s, name, default)
% WRITE_FIELD  Field NAME of the struct S, or DEFAULT when S lacks it or
%   holds it empty: how the writers read a field that may be left out (MNE
%   writes nothing for None, and the readers give None as empty).
if isfield(s, name) && ~isempty(s.(name))
  v = s.(name);
else
  v = default;
end
end
