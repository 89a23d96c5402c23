#!/usr/bin/env bash
# The toolbox info benchmark: writes small files with the info shapes users
# bring (a Neuromag recording with HPI parts and a MaxFilter history, a CTF
# recording with five compensation matrices and long names, a plain EEG
# recording) under build/bench-info, times MNE-Python's read_info on them,
# then the toolbox's zor_read_info and zor_raw_open beside it. Run it on an
# idle machine. The raw recordings of the raw benchmark matrix are timed
# too where they exist (RAW_DIR, /work/benchdata by default; made by
# bench/make_raw_matrix_files.py): 316 channels int16 of 38 MB and 695 MB,
# 316 channels int32 in 10-sample buffers (76 MB),
# 60 s of one-sample buffers at 5 kHz, a recording split in three parts.
# With BEFORE set to a git revision, that revision's toolbox is timed in
# turns with this one in the same process (bench/tb_info_ab.m), beside MNE.
#   bench/run-tb-info-bench.sh
#   BEFORE=<revision> bench/run-tb-info-bench.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/bench-info
cd "$root"
scripts/build-octave.sh build/octave >/dev/null
/usr/bin/python3 bench/tb_info_bench.py make "$out"
files="$out/neuromag_raw.fif $out/ctf_raw.fif $out/plain_raw.fif"
raw_dir=${RAW_DIR:-/work/benchdata}
for name in i16_316ch_1kHz_1s_38MB i16_316ch_1kHz_1s_695MB i32_316ch_1kHz_10smp_76MB f32_32ch_5kHz_1smp_43MB \
            f32_316ch_1kHz_1s_split3_354MB; do
  if [ -f "$raw_dir/${name}_raw.fif" ]; then
    files="$files $raw_dir/${name}_raw.fif"
  fi
done
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 bench/tb_info_bench.py time $files >"$out/mne_times.txt"
list=$(printf "'%s', " $files)
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox" --path "$root/bench" \
  --eval "tb_info_bench({${list%, }}, '$out/mne_times.txt')"
if [ -n "${BEFORE:-}" ]; then
  rm -rf "$out/before"
  mkdir -p "$out/before"
  git archive "$BEFORE" toolbox | tar -x -C "$out/before"
  cp toolbox/private/fiff_engine.oct "$out/before/toolbox/private/"
  echo "before: $BEFORE, after: the working tree"
  octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/bench" \
    --eval "tb_info_ab({${list%, }}, '$out/mne_times.txt', '$out/before/toolbox')"
fi
