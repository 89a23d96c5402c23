#!/usr/bin/env bash
# Random 2 s windows of all channels (zor_raw_read) beside MNE-Python's
# raw.get_data(start=, stop=) on the same starts, in separate processes that
# take turns (three rounds), each the best of five runs of NWIN windows
# (MNE's of three).
# FILE defaults to the raw matrix's 128 channels, 512 Hz, 30-minute float32
# recording (bench/make_raw_matrix_files.py). With BEFORE set to a git
# revision, that revision's toolbox and engine (built here under
# build/bench-window/before) take turns with the working tree's.
#   bench/run-tb-window-bench.sh
#   BEFORE=<revision> NWIN=2000 bench/run-tb-window-bench.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
file=${FILE:-/work/benchdata/f32_128ch_512Hz_1s_30min_472MB_raw.fif}
nwin=${NWIN:-2000}
out=$root/build/bench-window
trees="after:$root/toolbox"
if [ -n "${BEFORE:-}" ]; then
  rm -rf "$out/before"
  mkdir -p "$out/before"
  git archive "$BEFORE" toolbox engine bigendian fiff | tar -x -C "$out/before"
  (cd "$out/before" &&
   CXXFLAGS="$(env -u CXXFLAGS mkoctfile -p CXXFLAGS) -std=c++17 -O2 -ffp-contract=off -fno-fast-math" \
   mkoctfile -o toolbox/private/fiff_engine.oct -Iengine -Ibigendian -Ififf -pthread \
     engine/zor_*.cpp engine/fiff_engine_oct.cpp bigendian/*.cpp fiff/*.cpp >/dev/null &&
   rm -f ./*.o engine/*.o bigendian/*.o fiff/*.o)
  trees="before:$out/before/toolbox $trees"
fi
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in 1 2 3; do
  /usr/bin/python3 - "$file" "$nwin" <<'PY'
import sys, time
import numpy as np
import mne
mne.set_log_level("ERROR")
fn, nwin = sys.argv[1], int(sys.argv[2])
raw = mne.io.read_raw_fif(fn, preload=False)
w = int(round(2 * raw.info['sfreq']))
# The starts of tb_window_bench differ (the host's own generator); any
# spread of starts over the recording does.
starts = np.random.default_rng(1).integers(0, raw.n_times - w, nwin)
raw.get_data(start=int(starts[0]), stop=int(starts[0]) + w)
t = 1e9
for _ in range(3):
    a = time.perf_counter()
    for s in starts:
        raw.get_data(start=int(s), stop=int(s) + w)
    t = min(t, (time.perf_counter() - a) / nwin)
print('%-8s %s: %d channels x %d samples, %6.1f us a window' % ('MNE', fn, raw.info['nchan'], w, 1e6 * t))
PY
  for tree in $trees; do
    octave-cli --no-gui --norc --path "${tree#*:}" --path "$root/build/octave" --path "$root/bench" \
      --eval "tb_window_bench('$file', $nwin, '${tree%%:*}')" 2>&1 | grep -v "^error: ignoring"
  done
done
