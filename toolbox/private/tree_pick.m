function i = tree_pick(f, tags, kinds, rule)
% TREE_PICK  Which tag wins when several could give a value: the one rule
%   for choosing among tags (indices into F, in file order) of KINDS.
%     'first'      the first tag of any of KINDS
%     'last'       the last tag of any of KINDS (a later tag overrides)
%     'preferred'  KINDS in order of preference (a tag and its older or
%                  alternative forms): the first tag of the first kind
%                  present
%   i is a tag index, or [] when none of KINDS is among TAGS.
k = f.kind(tags);
if isscalar(kinds)
  hit = k == kinds;
else
  hit = tree_member(k, kinds);
end
switch rule
  case 'first'
    i = tags(find(hit, 1));
  case 'last'
    i = tags(find(hit, 1, 'last'));
  case 'preferred'
    i = [];
    for kind = kinds(:)'
      i = tags(find(k == kind, 1));
      if ~isempty(i)
        return;
      end
    end
  otherwise
    base_fail('badArgument', '', 'tree_pick: no rule %s', rule);
end
end
