#!/usr/bin/env bash
# The reading corrections beside MNE-Python 1.3 in the same run: a projected
# read (zor_raw_open(f, 'proj', true) + zor_raw_read against read_raw_fif +
# apply_proj + get_data) and a compensated one (zor_raw_open(f, 'grade', 0)
# against apply_gradient_compensation(0)) of a 10 s segment and of the whole
# recording, on a Neuromag-like (int16, 316 channels, SSP projectors and bad
# channels) and a CTF-like recording (float, 316 channels, compensation
# matrices of grades 1 to 3, stored at grade 3) of each size, 1 kHz and 1 s
# buffers as in the raw benchmark; with the peak memory of every job and a
# check of the segments' values against MNE's.
#   bench/run-tb-corrections-bench.sh [DATADIR [MB ...]]
# DATADIR (default /work/benchdata) holds the files, written once by
# bench/make_correction_bench_files.py (MB: their sizes, default 38 695;
# the 695 MB ones take some minutes and about 4 GB of memory to write),
# and the runs' results in DATADIR/corr-runs/. Run it on an idle machine;
# it prints the machine's load before and after.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/work/benchdata}
shift || true
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(38 695); fi
mkdir -p "$data"
/usr/bin/python3 "$here/bench/make_correction_bench_files.py" "$data" "${sizes[@]}"
names=()
for mb in "${sizes[@]}"; do names+=("corr_nm_${mb}MB" "corr_ctf_${mb}MB"); done
rev=$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo tree)
run=$data/corr-runs/$(date +%Y%m%d-%H%M%S)-$rev
mkdir -p "$run"
"$here/scripts/build-octave.sh" "$run/octave" >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)" | tee "$run/load.txt"
# MNE first: the toolbox checks its segments against MNE's.
/usr/bin/python3 "$here/bench/tb_corrections_mne.py" "$data" "$run/mne.txt" "${names[@]}"
cells=$(printf "'%s'," "${names[@]}")
octave-cli --no-gui --norc --path "$run/octave" --path "$here/toolbox" --path "$here/bench" \
  --eval "tb_corrections_bench('$data', '$run/ours.txt', {${cells%,}})" >/dev/null
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$run/load.txt"
/usr/bin/python3 "$here/bench/tb_corrections_report.py" "$run/ours.txt" "$run/mne.txt" | tee "$run/table.txt"
