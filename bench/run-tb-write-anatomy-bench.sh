#!/usr/bin/env bash
# The anatomy writers' benchmark: zor_write_forward and
# zor_write_source_spaces beside MNE-Python's write_forward_solution and
# write_source_spaces of the same content, in the same run. The files are
# made once with MNE-Python under build/bench-write-anatomy (or the folder
# given): forward solutions of 42 x 1764, 306 x 24000 (MEG) and 366 x 60000
# (MEG and EEG) free columns and 306 x 20484 fixed ones, two ico-5 surface
# spaces with distances and a 5 mm volume grid (see
# bench/tb_write_anatomy_bench.py). MNE does not sync what it writes, so
# every job is timed under eatmydata (no syncs), MNE before and after ours;
# ours is timed once more without eatmydata, and what the syncs cost is
# printed beside. Peak memory: each job once more in a fresh process of
# ours and of MNE's. Run it on an idle machine.
#   bench/run-tb-write-anatomy-bench.sh [data-dir] [smoke]
# 'smoke' makes every file small (a check that the benchmark runs; its
# figures mean nothing).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-$root/build/bench-write-anatomy}
smoke=${2:-}
cd "$root"
if ! command -v eatmydata >/dev/null; then
  echo "run-tb-write-anatomy-bench: eatmydata is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
scripts/build-octave.sh build/octave >/dev/null
mkdir -p "$data/out"
if [ ! -f "$data/src_vol-src.fif" ] || [ -n "$smoke" ]; then
  /usr/bin/python3 bench/tb_write_anatomy_bench.py make "$data" $smoke
fi
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "MNE-Python $(/usr/bin/python3 -c 'import mne; print(mne.__version__)'), $(octave-cli --version | head -1)"
octave=(octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench")
# Octave 7 prints a line about an exception on every exit: it is dropped.
quiet() { "$@" 2> >(grep -v 'ignoring const execution_exception' >&2); }
eatmydata /usr/bin/python3 bench/tb_write_anatomy_bench.py time "$data" "$data/mne_before.txt"
quiet eatmydata "${octave[@]}" --eval "tb_write_anatomy_bench('time', '$data', '$data/ours.txt')"
eatmydata /usr/bin/python3 bench/tb_write_anatomy_bench.py time "$data" "$data/mne_after.txt"
quiet "${octave[@]}" --eval "tb_write_anatomy_bench('synced', '$data', '$data/ours_synced.txt')"
for name in fwd_small-fwd.fif fwd_meg-fwd.fif fwd_megeeg-fwd.fif fwd_fixed-fwd.fif src_dist-src.fif src_vol-src.fif; do
  quiet eatmydata "${octave[@]}" --eval "tb_write_anatomy_bench('memory', '$data', '$name')" >"$data/mem_ours_$name.txt"
  eatmydata /usr/bin/python3 bench/tb_write_anatomy_bench.py memory "$data" "$name" >"$data/mem_mne_$name.txt"
done
quiet "${octave[@]}" --eval "tb_write_anatomy_bench('table', '$data')"
