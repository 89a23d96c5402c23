function bytes = write_ref(role, name, meas_id, num)
% WRITE_REF  The reference block that names the previous (ROLE 1) or next
%   (ROLE 2) part of a split file: its NAME, the measurement id MEAS_ID
%   (left out when empty) and the part's number NUM, in MNE's order.
K = base_kinds();
inner = [write_tag(K.tag.ref_role, K.type.int, role), ...
         write_tag(K.tag.ref_file_name, K.type.string, name)];
if ~isempty(meas_id)
  inner = [inner, write_tag(K.tag.ref_file_id, K.type.id_struct, meas_id)];
end
inner = [inner, write_tag(K.tag.ref_file_num, K.type.int, num)];
bytes = write_block(K.block.ref, inner);
end
