#!/usr/bin/env bash
# FieldTrip reading FIFF recordings whole, with its own reader and with the
# zor_fieldtrip plug-in, in one Octave run (bench/tb_fieldtrip_bench.m):
# the plug-in's own share of ft_read_header + ft_read_data beside
# FieldTrip's own whole read (goal <= 0.1x) and the total (<= 0.6x);
# ft_definetrial + ft_preprocessing both ways (<= 0.8x); the recording of
# one-sample buffers read whole with the plug-in (<= 1 s; trials <= 2 s);
# peak memory beside each.
#   bench/run-tb-fieldtrip-bench.sh [DATADIR [NAME ...]]
# DATADIR (default /work/benchdata) holds the raw benchmark's files, written
# once by bench/make_raw_matrix_files.py; NAMEs default to the 38 MB
# 316-channel int16, the 154 MB 64-channel float32 and the 43 MB
# one-sample-buffer recordings. Results go to DATADIR/runs/. FieldTrip is
# taken from ../shared/peers (FT=... to use another copy's fieldtrip-octave
# folder). Run it on an idle machine; it prints the load before and after.
# Peak memory: each job with each reader in an Octave process of its own,
# after the same job on a small recording (i16_32ch_500Hz_1s_1MB, written
# beside the others), so that neither the order of the jobs nor the reading
# of FieldTrip's code counts (tb_fieldtrip_bench 'peak'); the figures hold
# on a busy machine too.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-/work/benchdata}
shift || true
if [ $# -gt 0 ]; then names=("$@"); else
  names=(i16_316ch_1kHz_1s_38MB f32_64ch_1kHz_1s_154MB f32_32ch_5kHz_1smp_43MB)
fi
ft=${FT:-$(cd "$here/.." && pwd)/shared/peers/fieldtrip-octave}
[ -f "$ft/ft_octave_setup.m" ] || { echo "FieldTrip's Octave setup is missing: $ft/ft_octave_setup.m" >&2; exit 1; }
mkdir -p "$data"
warm=i16_32ch_500Hz_1s_1MB
/usr/bin/python3 "$here/bench/make_raw_matrix_files.py" "$data" "${names[@]}" "$warm" >/dev/null
rev=$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo tree)
run=$data/runs/$(date +%Y%m%d-%H%M%S)-$rev-fieldtrip
mkdir -p "$run"
"$here/scripts/build-octave.sh" "$run/octave" >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
octave=(octave-cli --no-gui --norc --path "$run/octave" --path "$here/toolbox" --path "$here/bench" --path "$ft")
: >"$run/peaks.txt"
for name in "${names[@]}"; do
  for job in read trials; do
    for reader in theirs ours; do
      # (FieldTrip's own header read of one-sample buffers takes most of an hour)
      [[ $reader == theirs && $name == *_1smp_* ]] && continue
      mb=$("${octave[@]}" --eval "ft_octave_setup(); tb_fieldtrip_bench('peak', '$data/${name}_raw.fif', '$data/${warm}_raw.fif', '$job', '$reader')" \
           2>>"$run/stderr.txt" | sed -n 's/^peak //p')
      [ -n "$mb" ] || { echo "the peak of $job with $reader on $name failed: see $run/stderr.txt" >&2; exit 1; }
      echo "$name $job $reader $mb" >>"$run/peaks.txt"
    done
  done
done
cells=$(printf "'%s'," "${names[@]}")
"${octave[@]}" --eval "ft_octave_setup(); tb_fieldtrip_bench('$data', {${cells%,}}, '$run/fieldtrip.txt', '$run/peaks.txt')" \
  2>>"$run/stderr.txt" | grep -E '^(shape|[A-Za-z0-9_]+ (read|trials)) '
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); results in $run/fieldtrip.txt"
