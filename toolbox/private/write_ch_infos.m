function bytes = write_ch_infos(chs, cut, mapped, reset_range)
% WRITE_CH_INFOS  The channel records of CHS as MNE writes them
%   (_write_ch_infos): one channel-info tag each, the name cut to its stored
%   form CUT (see WRITE_SHORT_NAMES), scan numbers 1..n and, with
%   RESET_RANGE, range 1; when MAPPED (a name was changed by the cut), one
%   extended channel block per channel after them, holding the channel as
%   given (its whole name), as MNE writes them. A uint8 row.
K = base_kinds();
stored = chs;
scan = num2cell(1:numel(stored));
[stored.scanno] = scan{:};
if reset_range
  [stored.range] = deal(1);
end
[stored.ch_name] = cut{:};
bytes = write_tag(K.tag.ch_info, K.type.ch_info_struct, stored);
if mapped
  bytes = [bytes, fiff_put_ext_chs(chs)];
end
end

function bytes = fiff_put_ext_chs(chs)
% One extended channel block per channel, every field, in MNE's order.
K = base_kinds();
n = numel(chs);
blocks = cell(1, n);
for k = 1:n
  c = chs(k);
  frame = 0;
  if isfield(c, 'coord_frame') && ~isempty(c.coord_frame)
    frame = c.coord_frame;
  end
  inner = [write_tag(K.tag.ch_scan_no, K.type.int, c.scanno), ...
           write_tag(K.tag.ch_logical_no, K.type.int, c.logno), ...
           write_tag(K.tag.ch_kind, K.type.int, c.kind), ...
           write_tag(K.tag.ch_range, K.type.float, c.range), ...
           write_tag(K.tag.ch_cal, K.type.float, c.cal), ...
           write_tag(K.tag.ch_coil_type, K.type.int, c.coil_type), ...
           write_tag(K.tag.ch_loc, K.type.float, c.loc), ...
           write_tag(K.tag.ch_unit, K.type.int, c.unit), ...
           write_tag(K.tag.ch_unit_mul, K.type.int, c.unit_mul), ...
           write_tag(K.tag.ch_dacq_name, K.type.string, c.ch_name), ...
           write_tag(K.tag.ch_coord_frame, K.type.int, frame)];
  blocks{k} = write_block(K.block.ch_info, inner);
end
bytes = [blocks{:}];
end
