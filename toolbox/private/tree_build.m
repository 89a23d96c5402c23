function f = tree_build(f)
% TREE_BUILD  The block tree of the tags of F.
%   A block opens with a block-start tag (kind 104, an int32 block kind) and
%   closes with the next block-end tag (kind 105) at the same depth; blocks
%   nest. Blocks still open at the end of the file end with its last tag
%   (f.blk.open marks them). The toolbox's engine builds the tree in one
%   pass over the tags (fiff_engine 'tree').
%
%   f.blk.kind, .first, .level, .last, .open, .parent: one column per block,
%   in file order of their starts; f.owner(i) is the innermost block holding
%   tag i (a start or end tag belongs to its own block), 0 for none.
%   Errors: zor:badStructure (a block end where none is open, a block start
%   without its kind).
try
  [f.blk, f.owner] = fiff_engine('tree', f);
catch err
  base_engine_error(err, f.file);
end
end
