function [kinds, types, counts, values] = write_proj_tags(projs, ch_names, cut)
% WRITE_PROJ_TAGS  The projector block of PROJS (the struct array the
%   readers return) as MNE writes it, as the engine's list of tags
%   (fiff_engine 'tags': kinds, types, counts as rows, the values as one
%   double column), for a writer to build with the rest of its file.
%   Column names that are channels of the info (CH_NAMES) are stored under
%   their stored forms (CUT, see WRITE_SHORT_NAMES); pass empty lists for a
%   file of its own.
K = base_kinds();
FIELD = 1;   % the projector kind of field (magnetometer/gradiometer) projectors
n = numel(projs);
k_ = cell(1, n);
t_ = cell(1, n);
c_ = cell(1, n);
v_ = cell(n, 1);
int = K.type.int;
fmat = bitor(K.type.matrix, K.type.float);
for k = 1:n
  p = projs(k);
  cols = reshape(p.col_names, 1, []);
  names = double(write_names(write_map_names(cols, ch_names, cut)));
  desc = double(p.desc);
  D = double(p.data);
  dims = size(D);
  vec = [D(:); dims(end:-1:1)'; numel(dims)];   % the values, then the matrix trailer
  kk = [K.tag.block_start K.tag.nchan K.tag.proj_item_ch_name_list K.tag.name K.tag.proj_item_kind];
  tt = [int int K.type.string K.type.string int];
  cc = [1 1 numel(names) numel(desc) 1];
  vv = [K.block.proj_item; numel(cols); names(:); desc(:); double(p.kind)];
  if p.kind == FIELD
    kk = [kk K.tag.proj_item_time];
    tt = [tt K.type.float];
    cc = [cc 1];
    vv = [vv; 0];
  end
  kk = [kk K.tag.proj_item_nvec K.tag.mne_proj_item_active K.tag.proj_item_vectors];
  tt = [tt int int fmat];
  cc = [cc 1 1 numel(vec)];
  vv = [vv; size(p.data, 1); double(logical(p.active)); vec];
  if isfield(p, 'explained_var') && ~isempty(p.explained_var)
    e = double(p.explained_var);
    kk = [kk K.tag.mne_ica_pca_explained_var];
    tt = [tt K.type.float];
    cc = [cc numel(e)];
    vv = [vv; e(:)];
  end
  k_{k} = [kk K.tag.block_end];
  t_{k} = [tt int];
  c_{k} = [cc 1];
  v_{k} = [vv; K.block.proj_item];
end
kinds = [K.tag.block_start k_{:} K.tag.block_end];
types = [int t_{:} int];
counts = [1 c_{:} 1];
values = [K.block.proj; vertcat(v_{:}); K.block.proj];
end
