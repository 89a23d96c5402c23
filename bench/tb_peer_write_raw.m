function tb_peer_write_raw(file, info, x, fmt)
% The mne-matlab peer's way to write a raw recording, for the writers'
% benchmarks: X (channels x samples, SI units) with the peer's INFO, as FMT
% ('single' or 'double'), in buffers of 1000 samples (1 s at 1 kHz), as
% MNE's example writes them. Needs the peer on the path and its constants
% in the global FIFF.
global FIFF;
[fid, cals] = fiff_start_writing_raw(file, info, [], fmt);
type = FIFF.FIFFT_FLOAT;
if strcmp(fmt, 'double')
  type = FIFF.FIFFT_DOUBLE;
end
n = size(x, 2);
w = warning('off', 'all');
for a = 1:1000:n
  fiff_write_raw_buffer(fid, x(:, a:min(n, a + 999)), cals, type);
end
warning(w);
fiff_finish_writing_raw(fid);
end
