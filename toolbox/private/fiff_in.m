function idx = fiff_in(f, b, kind)
% FIFF_IN  The tags that block b of F holds itself (not its sub-blocks).
%   idx = fiff_in(f, b) gives their indices in file order; fiff_in(f, b,
%   kind) only those of the listed kinds. b = 0 stands for the top level.
%   Only the tags between the block's start and end are looked at.
if b == 0
  r = 1:numel(f.kind);
else
  r = f.blk.first(b):f.blk.last(b);
end
sel = f.owner(r) == b & f.kind(r) ~= 104 & f.kind(r) ~= 105;
if nargin > 2
  sel = sel & ismember(f.kind(r), kind);
end
idx = r(sel);
end
