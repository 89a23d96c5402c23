function [mi, tags, meas] = info_block(f)
% INFO_BLOCK  The measurement-info block of F, the tags it holds itself and
%   the measurement block around it.
%   A file with a measurement info holds exactly one measurement block with
%   exactly one measurement-info block inside; any other count is
%   zor:wrongKind, naming what was found.
K = base_kinds();
meas = tree_blocks(f, K.block.meas);
if numel(meas) ~= 1
  base_fail('wrongKind', f.file, 'expected one measurement block, found %d', numel(meas));
end
mi = tree_blocks(f, K.block.meas_info, meas);
if numel(mi) ~= 1
  base_fail('wrongKind', f.file, 'expected one measurement-info block, found %d', numel(mi));
end
tags = tree_in(f, mi);
end
