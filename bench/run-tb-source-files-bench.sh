#!/usr/bin/env bash
# The source-file benchmark: zor_read_stc and zor_read_label beside
# MNE-Python's read_source_estimate and read_label (its own process, the same
# run), the mne-matlab peer's mne_read_stc_file and mne_read_label_file in
# the same Octave host, and the host's floor (reading the files' bytes), on
# the sizes users bring: an oct-6 estimate (2 x 4098 vertices x 1000 times)
# and a small one, a 10,000-vertex label and a small one. Peak memory: each
# job once more in a fresh process of ours and of MNE's. The files are made
# once with MNE-Python under build/bench-source-files (or the folder given).
# Run it on an idle machine.
#   bench/run-tb-source-files-bench.sh [data-dir]
#   ZOR_BENCH_SMOKE=1 bench/run-tb-source-files-bench.sh   tiny files, only
#       to prove the scripts work (the figures mean nothing)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
peer=${ZOR_PEER:-$root/../shared/peers/mne-matlab}
smoke=${ZOR_BENCH_SMOKE:-}
if [ -n "$smoke" ]; then
  data=${1:-$root/build/bench-source-files-smoke}
else
  data=${1:-$root/build/bench-source-files}
fi
cd "$root"
if [ ! -f "$peer/mne_read_stc_file.m" ] || [ ! -f "$peer/mne_read_label_file.m" ]; then
  echo "run-tb-source-files-bench: the mne-matlab peer is not in $peer (set ZOR_PEER)" >&2
  exit 1
fi
scripts/build-octave.sh build/octave >/dev/null
/usr/bin/python3 bench/tb_source_files_bench.py make "$data" ${smoke:+smoke}
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "MNE-Python $(/usr/bin/python3 -c 'import mne; print(mne.__version__)'), $(octave-cli --version | head -1)"
# The readers use no BLAS; one thread each all the same, so that neither side
# gains from the machine's other cores.
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
octave=(octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench")
# Octave 7 prints a line about an exception on every exit: it is dropped.
quiet() { "$@" 2> >(grep -v 'ignoring const execution_exception' >&2); }
/usr/bin/python3 bench/tb_source_files_bench.py time "$data" "$data/mne_times.txt"
quiet "${octave[@]}" --eval "tb_source_files_bench('time', '$data', '$peer')"
: >"$data/memory.txt"
for key in stc_oct6 stc_small label_big label_small; do
  echo "ours_$key $(quiet "${octave[@]}" --eval "tb_source_files_bench('memory', '$data', '$key')")" >>"$data/memory.txt"
  echo "mne_$key $(/usr/bin/python3 bench/tb_source_files_bench.py memory "$data" "$key")" >>"$data/memory.txt"
done
quiet "${octave[@]}" --eval "tb_source_files_bench('table', '$data')"
