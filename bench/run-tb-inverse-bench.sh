#!/usr/bin/env bash
# The inverse benchmark: zor_make_inverse (a loose operator of the forward
# solution and noise covariance below) beside MNE-Python's
# make_inverse_operator, zor_read_inverse beside MNE-Python's
# read_inverse_operator (its own process, the same run) and the mne-matlab
# peer's mne_read_inverse_operator (in the same Octave run), and
# zor_apply_inverse (dSPM) on an evoked set, on a raw recording of 20 s of
# 306 channels onto 2,500 free sources and on 100 epochs beside MNE's
# apply_inverse, apply_inverse_raw and apply_inverse_epochs, with the peak
# memory of each job (a fresh process each) beside its time. Both hosts run
# their products in the BLAS the set-up installs (each side prints the
# library it loaded), pinned to the same thread count (ZOR_BENCH_THREADS,
# default 1). The files are made once with MNE-Python under
# build/bench-inverse (or the folder given); ZOR_BENCH_SIZE="NSRC SECONDS
# NEPOCHS" makes others (the smoke run uses a tiny one). Run it on an idle
# machine.
#   bench/run-tb-inverse-bench.sh [data-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-$root/build/bench-inverse}
peer=${ZOR_PEER:-$root/../shared/peers/mne-matlab}
runs=${ZOR_BENCH_RUNS:-5}
threads=${ZOR_BENCH_THREADS:-1}
export OPENBLAS_NUM_THREADS=$threads OMP_NUM_THREADS=$threads
cd "$root"
if [ ! -f "$peer/mne_read_inverse_operator.m" ]; then
  echo "run-tb-inverse-bench: the mne-matlab peer is not in $peer (set ZOR_PEER)" >&2
  exit 1
fi
scripts/build-octave.sh build/octave >/dev/null
if [ ! -f "$data/bench-inv.fif" ] || [ ! -f "$data/bench-fwd.fif" ]; then
  # shellcheck disable=SC2086
  /usr/bin/python3 bench/tb_inverse_bench.py make "$data" ${ZOR_BENCH_SIZE:-}
fi
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "MNE-Python $(/usr/bin/python3 -c 'import mne; print(mne.__version__)'), $(octave-cli --version | head -1)"
octave=(octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench")
# Octave 7 prints a line about an exception on every exit: it is dropped.
quiet() { "$@" 2> >(grep -v 'ignoring const execution_exception' >&2); }
/usr/bin/python3 bench/tb_inverse_bench.py time "$data" "$runs" >"$data/mne.txt"
# Peak memory, a fresh process a job, with glibc's thresholds for mapped
# blocks and for giving the heap back fixed, so that blocks a warm-up run
# freed are not reused unseen.
export MALLOC_MMAP_THRESHOLD_=131072 MALLOC_TRIM_THRESHOLD_=131072
: >"$data/memory.txt"
for job in make read evoked raw epochs; do
  ours=$(quiet "${octave[@]}" --eval "tb_inverse_bench('memory', '$data', '$job')")
  theirs=$(/usr/bin/python3 bench/tb_inverse_bench.py memory "$data" "$job")
  echo "$job $ours $theirs" >>"$data/memory.txt"
done
unset MALLOC_MMAP_THRESHOLD_ MALLOC_TRIM_THRESHOLD_
# The peer prints as it reads, each line indented by a tab: its chatter is
# dropped, the table kept.
quiet "${octave[@]}" --eval "tb_inverse_bench('time', '$data', $runs, '$peer', '$data/mne.txt')" |
  grep -v -e "^$(printf '\t')" -e '^Reading inverse operator decomposition from'
