#!/usr/bin/env bash
# The main job: builds zor_core for GNU Octave (when its sources changed)
# and, in Octave, checks a FIFF file and prints what it holds, as the module
# decodes it and through the toolbox readers; pictures (a raw-browser view
# of a recording, plots of the other kinds of file) and a cropped copy of a
# recording, which MNE-Python reads back and compares with the original,
# land in build/render/. Without an argument it reads the bundled sample.
# Given an evoked file and an inverse operator it computes a source
# estimate instead (scripts/zor_demo_sources.m); without an argument it
# does both: the bundled sample, then a source estimate from inputs it
# makes itself (an operator made by zor_make_inverse).
#   scripts/demo.sh [file.fif]
#   scripts/demo.sh evoked.fif inverse.fif
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case "$1" in /*) printf '%s' "$1" ;; *) printf '%s' "$PWD/$1" ;; esac; }
quote() { printf '%s' "$1" | sed "s/'/''/g"; }
out=$root/build/render
if [ $# -ge 2 ]; then
  call="zor_demo_sources('$(quote "$out")', '$(quote "$(absolute "$1")")', '$(quote "$(absolute "$2")")')"
elif [ $# -eq 1 ]; then
  call="zor_demo('$(quote "$(absolute "$1")")', '$(quote "$out")')"
else
  call="zor_demo('$(quote "$root/tests/fixtures/raw_short.fif")', '$(quote "$out")'); zor_demo_sources('$(quote "$out")')"
fi
cd "$root"
scripts/setup.sh
# Build the module and the toolbox's engine unless both are newer than
# every source they are built from.
sources=(gateway bigendian fiff volume engine package/inst/zor_core.m scripts/build-octave.sh)
stale() { [ ! -f "$1" ] || [ -n "$(find "${sources[@]}" -newer "$1" -print -quit 2>/dev/null)" ]; }
if stale build/octave/zor_core.mex || stale toolbox/private/fiff_engine.oct; then
  scripts/build-octave.sh build/octave >/dev/null
fi
mkdir -p "$out"
octave-cli --no-gui --norc --no-history --path "$root/build/octave" --path "$root/toolbox" --path "$root/scripts" \
  --eval "$call"
