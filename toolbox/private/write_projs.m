function bytes = write_projs(projs, ch_names, cut)
% WRITE_PROJS  The projector block of PROJS (the struct array the
%   readers return) as bytes, as MNE writes it. Column names that are
%   channels of the info (CH_NAMES) are stored under their stored forms
%   (CUT, see WRITE_SHORT_NAMES); pass empty lists for a file of its own.
K = base_kinds();
FIELD = 1;   % the projector kind of field (magnetometer/gradiometer) projectors
items = cell(1, numel(projs));
for k = 1:numel(projs)
  p = projs(k);
  cols = reshape(p.col_names, 1, []);
  inner = [write_tag(K.tag.nchan, K.type.int, numel(cols)), ...
           write_tag(K.tag.proj_item_ch_name_list, K.type.string, ...
                        write_names(write_map_names(cols, ch_names, cut))), ...
           write_tag(K.tag.name, K.type.string, p.desc), ...
           write_tag(K.tag.proj_item_kind, K.type.int, p.kind)];
  if p.kind == FIELD
    inner = [inner, write_tag(K.tag.proj_item_time, K.type.float, 0)];
  end
  inner = [inner, write_tag(K.tag.proj_item_nvec, K.type.int, size(p.data, 1)), ...
           write_tag(K.tag.mne_proj_item_active, K.type.int, double(logical(p.active))), ...
           write_tag(K.tag.proj_item_vectors, bitor(K.type.matrix, K.type.float), p.data)];
  if isfield(p, 'explained_var') && ~isempty(p.explained_var)
    inner = [inner, write_tag(K.tag.mne_ica_pca_explained_var, K.type.float, p.explained_var)];
  end
  items{k} = write_block(K.block.proj_item, inner);
end
bytes = write_block(K.block.proj, [items{:}]);
end
