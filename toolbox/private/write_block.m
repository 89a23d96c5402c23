function bytes = write_block(kind, inner)
% WRITE_BLOCK  A FIFF block as a uint8 row: the block start tag of
%   block kind KIND, the bytes INNER (a uint8 row of whole tags), and the
%   block end tag.
K = base_kinds();
bytes = [write_tag(K.tag.block_start, K.type.int, kind), reshape(inner, 1, []), ...
         write_tag(K.tag.block_end, K.type.int, kind)];
end
