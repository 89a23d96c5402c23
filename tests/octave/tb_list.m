function [kind, pos] = tb_list(B)
  % The kinds and positions (zero-based) of the tags of the byte image B,
  % as command 7 lists them.
  [kind, ~, sz] = zor_core(7, B, numel(B));
  count = find(kind ~= 0, 1, 'last');
  kind = double(kind(1:count));
  pos = [0 cumsum(16 + double(sz(1:count - 1)))];
end
