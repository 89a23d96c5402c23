function bytes = fiff_put_block(kind, inner)
% FIFF_PUT_BLOCK  A FIFF block as a uint8 row: the block start tag of
%   block kind KIND, the bytes INNER (a uint8 row of whole tags), and the
%   block end tag.
K = fiff_kinds();
bytes = [fiff_put_tag(K.tag.block_start, K.type.int, kind), reshape(inner, 1, []), ...
         fiff_put_tag(K.tag.block_end, K.type.int, kind)];
end
