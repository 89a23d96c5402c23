function info = write_pick_info(info, sel)
% WRITE_PICK_INFO  The info of the channels SEL (1-based, distinct), changed
%   as MNE's pick_info changes it: the channels and their names, the bad
%   channels among them; the compensation matrices all dropped when one
%   that acts on a picked channel needs a channel that is not picked, else
%   each cut to the rows of picked channels; a custom reference flag
%   cleared when no good electrode channel is left. Projectors stay.
ELECTRODES = [2 902 802 803];   % EEG, ECoG, sEEG and DBS channel kinds
names = info.ch_names(sel);
if isfield(info, 'comps') && ~isempty(info.comps)
  comps = info.comps;
  need = {};
  for k = 1:numel(comps)
    if any(ismember(comps(k).data.row_names, names))
      need = [need, reshape(comps(k).data.col_names, 1, [])]; %#ok<AGROW>
    end
  end
  if ~all(ismember(need, names))
    info.comps = comps([]);
  else
    for k = 1:numel(comps)
      rows = ismember(comps(k).data.row_names, names);
      comps(k).data.row_names = comps(k).data.row_names(rows);
      comps(k).data.data = comps(k).data.data(rows, :);
      comps(k).data.nrow = nnz(rows);
      if isfield(comps(k), 'rowcals') && ~isempty(comps(k).rowcals)
        comps(k).rowcals = comps(k).rowcals(rows);
      end
    end
    info.comps = comps;
  end
end
info.chs = info.chs(sel);
info.ch_names = names;
info.nchan = numel(sel);
if isfield(info, 'bads')
  info.bads = info.bads(ismember(info.bads, names));
end
if isfield(info, 'custom_ref_applied') && ~isempty(info.custom_ref_applied) && info.custom_ref_applied
  good = ~ismember(names, info.bads);
  if ~any(ismember([info.chs(good).kind], ELECTRODES))
    info.custom_ref_applied = 0;
  end
end
end
