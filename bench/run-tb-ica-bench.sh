#!/usr/bin/env bash
# The ICA benchmark: zor_read_ica beside mne.preprocessing.read_ica, and an
# ICA-cleaned read of a 10 s segment and of a whole recording
# (zor_raw_open + zor_apply_ica) beside MNE's open + load of the range +
# ica.apply + get_data (MNE needs the data loaded), with the peak memory of
# each job, ours and MNE's, each in a fresh process. The recordings are the
# raw benchmark's shapes (bench/make_raw_matrix_files.py, written once into
# DATADIR, default /work/benchdata); the ICA of each is fitted once by
# MNE-Python on its first 20 s (bench/tb_ica_bench.py make).
#   bench/run-tb-ica-bench.sh [DATADIR [NAME ...]]
# NAMEs pick shapes (default: the 38 MB and 695 MB recordings of 316
# channels). Run it on an idle machine; it prints the machine's load.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/work/benchdata}
shift || true
if [ $# -gt 0 ]; then names=("$@"); else names=(i16_316ch_1kHz_1s_38MB i16_316ch_1kHz_1s_695MB); fi
cd "$root"
scripts/build-octave.sh build/octave >/dev/null
mkdir -p "$data"
/usr/bin/python3 bench/make_raw_matrix_files.py "$data" "${names[@]}" >/dev/null
octave=(octave-cli --no-gui --norc --no-history --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench")
# Octave 7 prints a line about an exception on every exit: it is dropped.
quiet() { "$@" 2> >(grep -v 'ignoring const execution_exception' >&2); }
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "MNE-Python $(/usr/bin/python3 -c 'import mne; print(mne.__version__)'), $(octave-cli --version | head -1)"
printf '%-34s %-9s %10s %10s %7s %10s %10s\n' recording job 'ours s' 'MNE s' ratio 'ours MB' 'MNE MB'
for name in "${names[@]}"; do
  /usr/bin/python3 bench/tb_ica_bench.py make "$data" "$name"
  tmp=$(mktemp -d)
  /usr/bin/python3 bench/tb_ica_bench.py time "$data" "$name" "$tmp/mne.txt"
  quiet "${octave[@]}" --eval "tb_ica_bench('time', '$data', '$name', '$tmp/ours.txt')"
  for job in read_ica segment whole; do
    ours=$(awk -v j=$job '$1 == j {print $2}' "$tmp/ours.txt")
    mne=$(awk -v j=$job '$1 == j {print $2}' "$tmp/mne.txt")
    om=$(quiet "${octave[@]}" --eval "tb_ica_bench('memory', '$data', '$name', '$job')" | tail -1)
    mm=$(/usr/bin/python3 bench/tb_ica_bench.py memory "$data" "$name" "$job")
    printf '%-34s %-9s %10.4f %10.4f %7.2f %10.1f %10.1f\n' "$name" "$job" "$ours" "$mne" \
      "$(awk -v a="$ours" -v b="$mne" 'BEGIN {print a / b}')" "$om" "$mm"
  done
  rm -rf "$tmp"
done
echo "ratio: ours / MNE's time (at most 1.0 is the goal); MB: peak growth of the resident size in one run"
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
