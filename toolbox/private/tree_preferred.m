function i = tree_preferred(f, b, kinds)
% TREE_PREFERRED  The tag that block b of F holds itself, of KINDS in order
%   of preference (a preferred tag and its older or alternative forms): the
%   first tag of the first kind it holds at all ([] when none); see
%   tree_pick.
i = tree_pick(f, tree_in(f, b), kinds, 'preferred');
end
