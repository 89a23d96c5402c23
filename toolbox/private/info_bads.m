function bads = info_bads(f, parent)
% INFO_BADS  The bad channels named inside block PARENT of F: the name list
%   of the last bad-channel block (kind 359) there, as a cell of names.
K = base_kinds();
bads = cell(1, 0);
for b = tree_blocks(f, K.block.mne_bad_channels, parent)
  i = tree_in(f, b, K.tag.mne_ch_name_list);
  if ~isempty(i)
    bads = tag_split(tag_string(f, i(1)));
  end
end
end
