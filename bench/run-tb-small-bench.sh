#!/usr/bin/env bash
# The small-file benchmark: every toolbox reader and writer on small files,
# beside MNE-Python's same job (its own process, the same run), the
# mne-matlab peer's in the same Octave host where the peer has the job, and
# the host's floor. The files are made once with MNE-Python under
# build/bench-small (or the folder given): stand-ins of MNE's own test files
# (test-eve.fif, test-proj.fif, test-cov.fif, small-src.fif.gz; the Debian
# package ships no test data, see bench/tb_small_bench.py), the fsaverage
# files that ship with MNE, and small files of the analysis and anatomy
# benchmarks' shapes. MNE does not sync what it writes, so every job is
# timed under eatmydata (no syncs); our writers are timed once more without
# it, and what the syncs cost is printed beside them. Peak memory: each job
# once more in a fresh process of ours and of MNE's. Run it on an idle
# machine; it takes a little over a minute.
#   bench/run-tb-small-bench.sh [data-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-$root/build/bench-small}
peer=${ZOR_PEER:-$root/../shared/peers/mne-matlab}
cd "$root"
if ! command -v eatmydata >/dev/null; then
  echo "run-tb-small-bench: eatmydata is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$peer/mne_read_events.m" ]; then
  echo "run-tb-small-bench: the mne-matlab peer is not in $peer (set ZOR_PEER)" >&2
  exit 1
fi
scripts/build-octave.sh build/octave >/dev/null
mkdir -p "$data/out"
/usr/bin/python3 bench/tb_small_bench.py make "$data"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "MNE-Python $(/usr/bin/python3 -c 'import mne; print(mne.__version__)'), $(octave-cli --version | head -1)"
octave=(octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench")
# Octave 7 prints a line about an exception on every exit: it is dropped.
quiet() { "$@" 2> >(grep -v 'ignoring const execution_exception' >&2); }
eatmydata /usr/bin/python3 bench/tb_small_bench.py time "$data" "$data/mne_before.txt"
# The peer prints as it reads: its chatter goes to a log.
eatmydata "${octave[@]}" --eval "tb_small_bench('time', '$data', '$peer')" >"$data/time.log" 2>&1 ||
  { tail -20 "$data/time.log"; exit 1; }
eatmydata /usr/bin/python3 bench/tb_small_bench.py time "$data" "$data/mne_after.txt"
quiet "${octave[@]}" --eval "tb_small_bench('synced', '$data')"
quiet eatmydata "${octave[@]}" --eval "tb_small_bench('memory_all', '$data')"
quiet "${octave[@]}" --eval "tb_small_bench('table', '$data')"
rm -f "$data"/out/*
