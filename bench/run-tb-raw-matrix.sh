#!/usr/bin/env bash
# The raw-reading benchmark matrix: the toolbox beside MNE-Python 1.3, the
# pure-MATLAB reader (../shared/peers/mne-matlab) and the host's floor, on 17
# recordings and 5 epochs files, job by job, with the peak memory of every
# read and a check of the values against MNE's.
#   bench/run-tb-raw-matrix.sh [DATADIR [NAME ...]]
# DATADIR (default /work/benchdata, outside the repo; about 5 GB) holds the
# files, written once by bench/make_raw_matrix_files.py with MNE-Python (the
# first run takes some minutes), and the runs' results in DATADIR/runs/.
# NAMEs pick shapes (default: all, from DATADIR/shapes.txt). Environment:
#   ZOR_ROOT   the toolbox tree measured (default: this repo); its module is
#              built into DATADIR/runs/<run>/octave with its build script
#   ZOR_REV    a commit of this repo to measure instead: exported (git
#              archive) into DATADIR/runs/<run>/tree, away from work in
#              progress in the working tree
#   PEER       the pure-MATLAB reader (default ../shared/peers/mne-matlab)
#   NO_PEER=1  leave the pure-MATLAB reader out
#   PEER_RERUN=1  time the pure-MATLAB reader again: its figures do not
#              depend on the toolbox, so a run reuses those of the last run
#              that has them (kept in DATADIR/peer/), and says so
# Run it on an idle machine; it prints the machine's load before and after.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
zroot=${ZOR_ROOT:-$here}
data=${1:-/work/benchdata}
shift || true
peer=${PEER:-$(cd "$here/.." && pwd)/shared/peers/mne-matlab}
[ -d "$peer" ] || peer=/work/shared/peers/mne-matlab
mkdir -p "$data"
/usr/bin/python3 "$here/bench/make_raw_matrix_files.py" "$data" >/dev/null
if [ $# -gt 0 ]; then names=("$@"); else mapfile -t names < <(cut -d' ' -f2 "$data/shapes.txt"); fi
if [ -n "${ZOR_REV:-}" ]; then
  rev=$(git -C "$here" rev-parse --short "$ZOR_REV")
  run=$data/runs/$(date +%Y%m%d-%H%M%S)-$rev
  mkdir -p "$run/tree"
  git -C "$here" archive "$rev" | tar -x -C "$run/tree"
  zroot=$run/tree
else
  rev=$(git -C "$zroot" rev-parse --short HEAD 2>/dev/null || echo tree)+tree
  run=$data/runs/$(date +%Y%m%d-%H%M%S)-$rev
  mkdir -p "$run"
fi
"$zroot/scripts/build-octave.sh" "$run/octave" >/dev/null
octpath=(--path "$run/octave" --path "$zroot/toolbox" --path "$here/bench")
echo "toolbox $zroot at $rev; results in $run"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)" >"$run/load.txt"
start=$(date +%s)

# MNE before.
/usr/bin/python3 "$here/bench/tb_raw_matrix_mne.py" "$data" "$run/mne_before.txt" "${names[@]}"
# The toolbox, with the floors, memory and checks.
cells=$(printf "'%s'," "${names[@]}")
octave-cli --no-gui --norc "${octpath[@]}" \
  --eval "tb_raw_matrix('$data', '$run/ours.txt', {${cells%,}})" >/dev/null
# The pure-MATLAB reader, shape by shape in its own host; a job that runs
# over 60 s is stopped, noted, and the shape goes on without it (without
# the jobs that read more than it, too).
if [ "${NO_PEER:-0}" != 1 ]; then
  mkdir -p "$data/peer"
  for name in "${names[@]}"; do
    prog=$run/peer_$name.txt
    if [ "${PEER_RERUN:-0}" != 1 ] && [ -s "$data/peer/$name.txt" ]; then
      cp "$data/peer/$name.txt" "$prog"
      echo "$name" >>"$run/peer-reused.txt"
      continue
    fi
    : >"$prog"
    skip=()
    while true; do
      cellskip=$(printf "'%s'," "${skip[@]}" "")
      octave-cli --no-gui --norc --path "$peer" --path "$here/bench" \
        --eval "tb_raw_matrix_peer('$data', '$name', '$prog', {${cellskip%,}})" >/dev/null 2>&1 &
      pid=$!
      job="" since=$(date +%s)
      while kill -0 "$pid" 2>/dev/null; do
        sleep 0.5
        last=$(tail -n 1 "$prog")
        if [ "${last%% *}" = begin ]; then
          if [ "$job" != "${last#begin }" ]; then job=${last#begin }; since=$(date +%s); fi
          if [ $(( $(date +%s) - since )) -gt 60 ]; then
            kill "$pid" 2>/dev/null || true
            break
          fi
        fi
      done
      wait "$pid" 2>/dev/null || true
      last=$(tail -n 1 "$prog")
      [ "${last%% *}" = begin ] || break
      job=${last#begin }
      echo "timeout $job" >>"$prog"
      mapfile -t skip < <(awk '$1 != "begin" && $1 != "note" {print ($1 == "timeout" || $1 == "error") ? $2 : $1}' "$prog")
      case $job in
        open|seg10s|epochs_file) break ;;
        three) skip+=(whole) ;;
      esac
    done
    cp "$prog" "$data/peer/$name.txt"
  done
fi
# MNE after.
/usr/bin/python3 "$here/bench/tb_raw_matrix_mne.py" "$data" "$run/mne_after.txt" "${names[@]}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); the matrix took $(( $(date +%s) - start )) s" >>"$run/load.txt"
/usr/bin/python3 "$here/bench/tb_raw_matrix_report.py" "$run" "$data" | tee "$run/matrix.txt"
