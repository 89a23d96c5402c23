#!/usr/bin/env bash
# The writers' benchmark: makes its input files once under
# /work/benchdata/write (or the folder given; 3.6 GB), times MNE-Python's
# raw.save and epochs.save, then the toolbox's writers and the mne-matlab
# peer's in Octave, then MNE again, and prints the times and ratios (each
# MNE job counts with its better time of the two runs), then the peak
# memory of a streamed save. Run it on an idle machine.
#   bench/run-tb-write-bench.sh [data-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/work/benchdata/write}
peer=${ZOR_PEER:-$root/../shared/peers/mne-matlab}
cd "$root"
scripts/build-octave.sh build/octave >/dev/null
/usr/bin/python3 bench/tb_write_bench.py make "$data"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 bench/tb_write_bench.py time "$data" "$data/mne_before.txt"
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench" \
  --eval "tb_write_bench('$data', '$peer', '$data/ours.txt')"
/usr/bin/python3 bench/tb_write_bench.py time "$data" "$data/mne_after.txt"
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench" \
  --eval "tb_write_bench_table('$data/ours.txt', '$data/mne_before.txt', '$data/mne_after.txt')"
# Peak memory of the streamed save of the 10-minute crop, in a fresh host:
# the growth of the peak resident size against the crop's size as doubles.
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --eval "
  raw = zor_raw_open('$data/big_raw.fif');
  peak = @() sscanf(regexp(fileread('/proc/self/status'), 'VmHWM:\s*(\d+)', 'tokens', 'once'){1}, '%d') * 1024;
  before = peak();
  zor_raw_save(raw, '$data/mem_crop_raw.fif', 600001, 1200000, [], 'format', 'short', 'overwrite', true);
  grown = peak() - before;
  delete('$data/mem_crop_raw.fif');
  fprintf('zor_raw_save of the 10-minute crop: peak memory grew by %.1f MB (the crop is %.0f MB as doubles, %.0f MB as written)\n', ...
          grown / 1e6, 316 * 600000 * 8 / 1e6, 316 * 600000 * 2 / 1e6);"
