#!/usr/bin/env bash
# The toolbox raw benchmark: writes the large files (once, under
# build/bench), times MNE-Python's jobs, then the toolbox's in Octave beside
# them, beside the host's floor and beside a plain fread reader, and the
# peak memory of a segment read. Run it on an idle machine.
#   bench/run-tb-raw-bench.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/bench
cd "$root"
scripts/build-octave.sh build/octave >/dev/null
/usr/bin/python3 bench/make_tb_bench_files.py "$out" >/dev/null
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
# MNE's jobs run before and after the toolbox's, and each counts with its
# best time of the two, so that a slow spell of the machine on one side
# does not decide the ratio.
/usr/bin/python3 bench/tb_raw_bench.py "$out/bench_raw.fif" "$out/bench_tags_raw.fif" >"$out/mne_times.txt"
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench" \
  --eval "tb_raw_bench('$out/bench_raw.fif', '$out/bench_tags_raw.fif', '$out/mne_times.txt', '$out/mne_times_after.txt', '$root/bench/tb_raw_bench.py')"
# Peak memory of a 10 s segment read, in a fresh host: the peak resident
# size after opening, and after the read, against the segment's size.
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --eval "
  raw = zor_raw_open('$out/bench_raw.fif');
  peak = @() sscanf(regexp(fileread('/proc/self/status'), 'VmHWM:\s*(\d+)', 'tokens', 'once'){1}, '%d') * 1024;
  before = peak();
  x = zor_raw_read(raw, 100001, 110000);
  grown = peak() - before;
  fprintf('segment read: %.1f MB of samples, peak memory grew by %.1f MB (%.1fx the segment; the file is %.0f MB)\n', ...
          numel(x) * 8 / 1e6, grown / 1e6, grown / (numel(x) * 8), dir('$out/bench_raw.fif').bytes / 1e6);"
