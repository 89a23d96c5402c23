function [results, meas, subsystem] = info_hpi(f, mi)
% INFO_HPI  The head-position-indicator parts of info block mi of F,
%   as MNE reads them (a field is [] where its tag is missing):
%     results    1 x n struct, one per HPI result block: dig_points (struct
%                array kind, ident, r, coord_frame 0), order, used (rows),
%                moments (ncoil x 3), goodness (row), good_limit,
%                dist_limit, accept, coord_trans (struct from, to, trans)
%     meas       1 x n struct, one per HPI measurement block: creator,
%                sfreq, nchan, nave, ncoil, first_samp, last_samp and
%                hpi_coils (1 x m struct: number, epoch (matrix), slopes,
%                corr_coeff (rows), coil_freq)
%     subsystem  [] unless there is exactly one HPI subsystem block; then
%                ncoil, event_channel and hpi_coils (1 x m struct:
%                event_bits, a row; none when the block holds no tags of
%                its own, as in MNE)
K = base_kinds();
T = K.tag;
result_table = {T.hpi_digitization_order, 'order', 'value'; T.hpi_coils_used, 'used', 'value'; ...
                T.hpi_coil_moments, 'moments', 'value'; T.hpi_fit_goodness, 'goodness', 'value'; ...
                T.hpi_fit_good_limit, 'good_limit', 'scalar'; T.hpi_fit_dist_limit, 'dist_limit', 'scalar'; ...
                T.hpi_fit_accept, 'accept', 'scalar'; T.coord_trans, 'coord_trans', 'value'};
meas_table = {T.creator, 'creator', 'value'; T.sfreq, 'sfreq', 'scalar'; T.nchan, 'nchan', 'scalar'; ...
              T.nave, 'nave', 'scalar'; T.hpi_ncoil, 'ncoil', 'scalar'; ...
              T.first_sample, 'first_samp', 'scalar'; T.last_sample, 'last_samp', 'scalar'};
coil_table = {T.hpi_coil_no, 'number', 'scalar'; T.epoch, 'epoch', 'value'; T.hpi_slopes, 'slopes', 'value'; ...
              T.hpi_corr_coeff, 'corr_coeff', 'value'; T.hpi_coil_freq, 'coil_freq', 'scalar'};
sub_table = {T.hpi_ncoil, 'ncoil', 'scalar'; T.event_channel, 'event_channel', 'value'};
bits_table = {T.event_bits, 'event_bits', 'value'};
% All HPI blocks found at once, then every list of them read in one pass:
% the results, the measurements, the coils of each measurement, the
% subsystem and its coils.
hpi = tree_blocks(f, [K.block.hpi_result K.block.hpi_meas K.block.hpi_subsystem K.block.hpi_coil], mi);
if isempty(hpi)
  results = info_empty([{'dig_points'}, result_table(:, 2)']);
  meas = info_empty([meas_table(:, 2)', {'hpi_coils'}]);
  subsystem = [];
  return;
end
kinds = f.blk.kind(hpi);
res = hpi(kinds == K.block.hpi_result);
mb = hpi(kinds == K.block.hpi_meas);
sub = hpi(kinds == K.block.hpi_subsystem);
coil = hpi(kinds == K.block.hpi_coil);
inside = @(b) coil(f.blk.first(coil) > f.blk.first(b) & f.blk.last(coil) <= f.blk.last(b));
lists = {res, mb};
tables = {result_table, meas_table};
for j = 1:numel(mb)
  lists{end + 1} = inside(mb(j));
  tables{end + 1} = coil_table;
end
if numel(sub) == 1
  % MNE gathers the coils while it goes through the block's own tags, so a
  % block without tags of its own gives none.
  coils = inside(sub);
  if isempty(tree_in(f, sub))
    coils = [];
  end
  lists = [lists, {sub, coils}];
  tables = [tables, {sub_table, bits_table}];
end
values = info_fields(f, lists, tables);

if isempty(res)
  results = info_empty([{'dig_points'}, result_table(:, 2)']);
else
  results = values{1};
  for j = 1:numel(res)
    results(j).dig_points = tag_dig_points(f, tree_in(f, res(j), T.dig_point), K.coord.unknown);
  end
  results = orderfields(results, [{'dig_points'}, result_table(:, 2)']);
end

if isempty(mb)
  meas = info_empty([meas_table(:, 2)', {'hpi_coils'}]);
else
  meas = values{2};
end
for j = 1:numel(mb)
  meas(j).hpi_coils = values{2 + j};
end

subsystem = [];
if numel(sub) == 1
  subsystem = values{end - 1};
  subsystem.hpi_coils = values{end};
end
end
