#!/usr/bin/env bash
# The main job: builds zor_core for GNU Octave (when its sources changed)
# and, in Octave, checks a FIFF file and prints what it holds, as the module
# decodes it and through the toolbox readers; pictures (a raw-browser view
# of a recording, plots of the other kinds of file) and a cropped copy of a
# recording, which MNE-Python reads back and compares with the original,
# land in build/render/. Without an argument it reads the bundled sample.
#   scripts/demo.sh [file.fif]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-$root/tests/fixtures/raw_short.fif}
case "$file" in /*) ;; *) file="$PWD/$file" ;; esac
cd "$root"
scripts/setup.sh
# Build the module and the toolbox's engine unless both are newer than
# every source they are built from.
sources=(gateway bigendian fiff volume engine package/inst/zor_core.m scripts/build-octave.sh)
stale() { [ ! -f "$1" ] || [ -n "$(find "${sources[@]}" -newer "$1" -print -quit 2>/dev/null)" ]; }
if stale build/octave/zor_core.mex || stale toolbox/private/fiff_engine.oct; then
  scripts/build-octave.sh build/octave >/dev/null
fi
octave-cli --no-gui --norc --no-history --path "$root/build/octave" --path "$root/toolbox" --path "$root/scripts" \
  --eval "zor_demo('$(printf '%s' "$file" | sed "s/'/''/g")', '$root/build/render')"
