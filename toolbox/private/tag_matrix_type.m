function [coding, elem] = tag_matrix_type(t)
% TAG_MATRIX_TYPE  Whether tag type T is a matrix type, and which: the one
%   test of it. A matrix type is an element type (the low 16 bits, elem)
%   with the matrix bit (bit 30) set; sparse matrices also carry their
%   coding in bits 16-19. coding is '' for a plain type (no matrix bit),
%   'dense', 'ccs' (column-compressed sparse), 'rcs' (row-compressed
%   sparse), or 'other' for any other high bits (a negative type, say).
K = base_kinds();
elem = mod(t, 65536);
high = floor(t / 65536);
dense = K.type.matrix / 65536;
if t >= 0 && high == 0
  coding = '';
elseif high == dense
  coding = 'dense';
elseif high == dense + 16
  coding = 'ccs';
elseif high == dense + 32
  coding = 'rcs';
else
  coding = 'other';
end
end
