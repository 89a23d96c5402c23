#!/usr/bin/env bash
# Joins the raw buffers of one file with zor_core(11, B, List) in Octave,
# with plain Octave code and with numpy, and prints the ratios.
#   bench/run-octave-bench.sh [MiB]     (default 256)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${1:-256}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$root/scripts/build-octave.sh" "$root/build/octave" >/dev/null
/usr/bin/python3 "$root/bench/numpy_raw_bench.py" write "$tmp/raw.fif" "$mib"
read -r np_seconds np_bytes np_check < <(/usr/bin/python3 "$root/bench/numpy_raw_bench.py" time "$tmp/raw.fif")
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/bench" \
  --eval "octave_raw_bench('$tmp/raw.fif', $np_seconds, $np_check)"
