function i = fiff_anat_first(f, b, kinds)
% FIFF_ANAT_FIRST  The tag that block b of F holds itself, of KINDS in order
%   of preference (a preferred tag and its older or alternative forms): the
%   first tag of the first kind it holds at all ([] when none); see
%   fiff_pick.
i = fiff_pick(f, fiff_in(f, b), kinds, 'preferred');
end
