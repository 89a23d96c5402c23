function t = tag_trans(f, i)
% TAG_TRANS  The coordinate transformation of tag i of F: a struct with
%   from, to (frame codes) and trans (4 x 4, rotation and translation).
check_need(f, i, 104, 'coordinate transformation');
[frames, M] = zor_core(21, f.B, f.bpos(i));
t = struct('from', frames(1), 'to', frames(2), 'trans', [M(:, 1:3)' M(:, 4); 0 0 0 1]);
end
