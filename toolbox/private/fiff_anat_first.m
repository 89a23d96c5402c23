function i = fiff_anat_first(f, b, kinds)
% FIFF_ANAT_FIRST  The first tag that block b of F holds itself, of the first
%   kind in KINDS that it holds at all ([] when none). A list of kinds stands
%   for a preferred tag and its older or alternative forms.
i = [];
for k = kinds
  t = fiff_in(f, b, k);
  if ~isempty(t)
    i = t(1);
    return;
  end
end
end
