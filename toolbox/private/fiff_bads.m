function bads = fiff_bads(f, parent)
% FIFF_BADS  The bad channels named inside block PARENT of F: the name list
%   of the last bad-channel block (kind 359) there, as a cell of names.
K = fiff_kinds();
bads = cell(1, 0);
for b = fiff_blocks(f, K.block.mne_bad_channels, parent)
  i = fiff_in(f, b, K.tag.mne_ch_name_list);
  if ~isempty(i)
    bads = fiff_split(fiff_string(f, i(1)));
  end
end
end
