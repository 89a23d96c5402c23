function history = info_proc_history(f)
% INFO_PROC_HISTORY  The processing history of F (MaxFilter's record
%   of what it did), as MNE reads it: the records of the first
%   processing-history block of the file, a 1 x n struct each with
%     parent_file_id, block_id, parent_block_id   id structs (or [])
%     date, experimenter, creator                 as stored (or [])
%     max_info   struct of four parts, each [] when the record holds none
%                of it, else a struct of its fields ([] where missing):
%       sss_info  job, frame, origin (row), in_order, out_order, nchan,
%                 components (row), nfree, hpi_g_limit, hpi_dist_limit
%       max_st    job, subspcorr, buflen
%       sss_ctc   block_id, date, creator, decoupler (sparse),
%                 proj_items_chs (cell of names)
%       sss_cal   cal_chans (n x 2), cal_corrs (n x m)
%     ias        1 x k struct without fields, one per IAS block
%   Each part is the first block of its kind at any depth of the record.
K = base_kinds();
T = K.tag;
record_table = {T.parent_file_id, 'parent_file_id', 'value'; T.block_id, 'block_id', 'value'; ...
                T.parent_block_id, 'parent_block_id', 'value'; T.meas_date, 'date', 'value'; ...
                T.experimenter, 'experimenter', 'value'; T.creator, 'creator', 'value'};
history = info_empty([record_table(:, 2)', {'max_info', 'ias'}]);
top = tree_blocks(f, K.block.processing_history);
if isempty(top)
  return;
end
parts = {'sss_info', K.block.sss_info, ...
         {T.sss_job, 'job', 'scalar'; T.sss_frame, 'frame', 'scalar'; T.sss_origin, 'origin', 'value'; ...
          T.sss_ord_in, 'in_order', 'scalar'; T.sss_ord_out, 'out_order', 'scalar'; ...
          T.sss_nmag, 'nchan', 'scalar'; T.sss_components, 'components', 'value'; ...
          T.sss_nfree, 'nfree', 'scalar'; T.hpi_fit_good_limit, 'hpi_g_limit', 'scalar'; ...
          T.hpi_fit_dist_limit, 'hpi_dist_limit', 'scalar'}; ...
         'max_st', K.block.sss_st_info, ...
         {T.sss_job, 'job', 'scalar'; T.sss_st_corr, 'subspcorr', 'scalar'; T.sss_st_length, 'buflen', 'scalar'}; ...
         'sss_ctc', K.block.channel_decoupler, ...
         {T.block_id, 'block_id', 'value'; T.meas_date, 'date', 'value'; T.creator, 'creator', 'value'; ...
          T.decoupler_matrix, 'decoupler', 'value'; T.proj_item_ch_name_list, 'proj_items_chs', 'value'}; ...
         'sss_cal', K.block.sss_cal, ...
         {T.sss_cal_chans, 'cal_chans', 'value'; T.sss_cal_corrs, 'cal_corrs', 'value'}};
% Every record's own tags and those of the first block of each part read
% in one pass.
recs = tree_blocks(f, K.block.processing_record, top(1));
nrec = numel(recs);
np = size(parts, 1);
lists = cell(1 + np, nrec);
tables = [{record_table}; parts(:, 3)];
tables = tables(:, ones(1, nrec));
inner = tree_blocks(f, [parts{:, 2}], top(1));
for j = 1:nrec
  lists{1, j} = recs(j);
  mine = inner(f.blk.first(inner) > f.blk.first(recs(j)) & f.blk.last(inner) <= f.blk.last(recs(j)));
  for p = 1:np
    lists{1 + p, j} = mine(find(f.blk.kind(mine) == parts{p, 2}, 1));
  end
end
[values, found] = info_fields(f, reshape(lists, 1, []), reshape(tables, 1, []));
values = reshape(values, 1 + np, []);
found = reshape(found, 1 + np, []);
for j = 1:nrec
  rec = recs(j);
  r = values{1, j};
  info = struct();
  for p = 1:np
    info.(parts{p, 1}) = [];
    if ~isempty(lists{1 + p, j}) && found{1 + p, j} > 0
      info.(parts{p, 1}) = values{1 + p, j};
    end
  end
  if ~isempty(info.sss_ctc) && ischar(info.sss_ctc.proj_items_chs)
    % The list may end in zero bytes: the last name ends at the first.
    names = tag_split(info.sss_ctc.proj_items_chs);
    if isempty(names)
      names = {''};
    end
    last = names{end};
    z = find(last == char(0), 1);
    if ~isempty(z)
      names{end} = last(1:z - 1);
    end
    info.sss_ctc.proj_items_chs = names;
  end
  r.max_info = info;
  r.ias = repmat(struct(), 1, numel(tree_blocks(f, K.block.ias, rec)));
  history(end + 1) = r;
end
end
