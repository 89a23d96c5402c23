function yes = tree_member(x, set)
% TREE_MEMBER  Which elements of the numeric row x are in the small set
%   SET (a few tag or block kinds): ismember without its set-up cost,
%   which dominates for the short lists readers look up.
yes = false(size(x));
for v = set(:)'
  yes = yes | x == v;
end
end
