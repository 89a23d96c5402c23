#!/usr/bin/env bash
# The render demo: builds zor_core for GNU Octave and, in Octave, renders a
# synthetic head-like int16 volume with command 26 from a few directions. The
# depth and mean images land as PNG files in build/render/ (or the directory
# given), with overview.png showing every view.
#   scripts/render-demo.sh [output-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/render}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
cd "$root"
scripts/setup.sh
scripts/build-octave.sh build/octave >/dev/null
octave-cli --no-gui --norc --path "$root/build/octave" --path "$root/scripts" \
  --eval "render_demo('$(printf '%s' "$out" | sed "s/'/''/g")')"
