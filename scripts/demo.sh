#!/usr/bin/env bash
# The main job: builds zor_core for GNU Octave and, in Octave, checks a FIFF
# file and prints what it holds, as the module decodes it and through the
# toolbox readers; pictures (a raw-browser view of a recording, plots of the
# other kinds of file) land in build/render/. Without an argument it reads
# the bundled sample file.
#   scripts/demo.sh [file.fif]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-$root/tests/fixtures/raw_short.fif}
case "$file" in /*) ;; *) file="$PWD/$file" ;; esac
cd "$root"
scripts/setup.sh
scripts/build-octave.sh build/octave >/dev/null
octave-cli --no-gui --norc --no-history --path "$root/build/octave" --path "$root/toolbox" --path "$root/scripts" \
  --eval "zor_demo('$(printf '%s' "$file" | sed "s/'/''/g")', '$root/build/render')"
