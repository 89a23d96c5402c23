#!/usr/bin/env bash
# The toolbox info benchmark: writes small files with the info shapes users
# bring (a Neuromag recording with HPI parts and a MaxFilter history, a CTF
# recording with five compensation matrices and long names, a plain EEG
# recording) under build/bench-info, times MNE-Python's read_info on them,
# then the toolbox's zor_read_info and zor_raw_open beside it. Run it on an
# idle machine.
#   bench/run-tb-info-bench.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/bench-info
cd "$root"
scripts/build-octave.sh build/octave >/dev/null
/usr/bin/python3 bench/tb_info_bench.py make "$out"
files="$out/neuromag_raw.fif $out/ctf_raw.fif $out/plain_raw.fif"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 bench/tb_info_bench.py time $files >"$out/mne_times.txt"
list=$(printf "'%s', " $files)
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench" \
  --eval "tb_info_bench({${list%, }}, '$out/mne_times.txt')"
