function inv = write_space_inverses(src)
% WRITE_SPACE_INVERSES  The inverses of the transforms of the source spaces
%   SRC (WRITE_TRANS_INVERSE), for the engine's source-space writer
%   (engine/zor_write_source_spaces.h): a 1 x numel(src) cell holding, for
%   each volume space, a struct with the inverses of its src_mri_t,
%   vox_mri_t and mri_ras_t (4 x 4, or [] for a transform the engine
%   refuses), and [] for the other spaces.
inv = {};
if ~isstruct(src) || ~isfield(src, 'type')
  return;
end
inv = cell(1, numel(src));
names = {'src_mri_t', 'vox_mri_t', 'mri_ras_t'};
have = isfield(src, names);
for k = find(strcmp({src.type}, 'vol'))
  s = struct('src_mri_t', [], 'vox_mri_t', [], 'mri_ras_t', []);
  one = src(k);
  for j = find(have)
    s.(names{j}) = write_trans_inverse(one.(names{j}));
  end
  inv{k} = s;
end
end
