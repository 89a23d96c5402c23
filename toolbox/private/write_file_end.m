function bytes = write_file_end(blocks)
% WRITE_FILE_END  The bytes that end a FIFF file: an end tag for each of
%   the block kinds BLOCKS still open (innermost first), then the closing
%   empty tag whose next field is -1, which marks the end of the file.
K = base_kinds();
bytes = zeros(1, 0, 'uint8');
for b = blocks
  bytes = [bytes, write_tag(K.tag.block_end, K.type.int, b)]; %#ok<AGROW>
end
bytes = [bytes, write_be_bytes([K.tag.nop; 0; 0; -1], 'int32')'];
end
