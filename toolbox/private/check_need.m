function check_need(f, idx, nbytes, what)
% CHECK_NEED  Every tag idx of F must be kept in f.B and hold at least NBYTES.
bad = find(f.size(idx) < nbytes | f.bpos(idx) < 0, 1);
if ~isempty(bad)
  i = idx(bad);
  base_fail('badStructure', f.file, 'the %s tag at byte %d holds %d bytes, fewer than the %d of its record', ...
            what, f.fpos(i), f.size(i), nbytes);
end
end
