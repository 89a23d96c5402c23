#!/usr/bin/env bash
# The EEGLAB import benchmark: pop_zor_fif beside EEGLAB's own pop_fileio
# (through FieldTrip's FIFF reader, from ../shared/peers) on one raw
# recording of the raw-reading matrix (bench/make_raw_matrix_files.py
# writes it once under the data folder), in the same Octave run: the median
# of REPS imports each and the ratio. Peak memory: the maximum resident size
# of a fresh process importing once with each, beside one that only sets
# EEGLAB and FieldTrip up. Run it on an idle machine.
#   bench/run-tb-eeglab-bench.sh [data-dir] [name] [reps]
#   (defaults: build/bench-raw, i16_316ch_1kHz_1s_38MB, 5)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:-$root/build/bench-raw}
name=${2:-i16_316ch_1kHz_1s_38MB}
reps=${3:-5}
peers=${ZOR_PEERS:-$root/../shared/peers}
cd "$root"
for p in eeglab fieldtrip fieldtrip-octave; do
  if [ ! -d "$peers/$p" ]; then
    echo "run-tb-eeglab-bench: the peer $p is not in $peers (set ZOR_PEERS)" >&2
    exit 1
  fi
done
scripts/build-octave.sh build/octave >/dev/null
mkdir -p "$data"
/usr/bin/python3 bench/make_raw_matrix_files.py "$data" "$name" >/dev/null
file=$data/${name}_raw.fif
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "$(octave-cli --version | head -1); file $(basename "$file"), $(du -h "$file" | cut -f1)"
octave=(octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/toolbox"
        --path "$root/toolbox/eeglab/zor" --path "$root/bench")
# Octave 7 prints a line about an exception on every exit: it is dropped.
quiet() { "$@" 2> >(grep -v 'ignoring const execution_exception' >&2); }
quiet "${octave[@]}" --eval "tb_eeglab_bench('time', '$file', '$peers', '$reps')"
for who in none ours theirs; do
  kb=$(/usr/bin/time -f %M "${octave[@]}" --eval "tb_eeglab_bench('once', '$file', '$peers', '$who')" \
       2>&1 >/dev/null | grep -E '^[0-9]+$' | tail -1)
  printf '%-24s %10.1f MB peak resident\n' "$who" "$(echo "$kb / 1024" | bc -l)"
done
