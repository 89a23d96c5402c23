#!/usr/bin/env bash
# The demo as a user meets it on a machine set up by scripts/setup.sh: runs
# it on the bundled sample and on fixtures of other kinds (a recording with
# every channel type, an evoked file, a BEM file) and checks that every
# picture was drawn by Octave's print, with axes, at its size, and that the
# output names what it should, MNE-Python's agreement with the cropped copy
# of a recording included (tests/demo/check_demo_pictures.m). Then,
# with Ghostscript and then gnuplot hidden from the PATH, checks that the
# demo stops naming the package to install and draws nothing
# (tests/demo/check_demo_without.m). Any other output of these runs (a
# gnuplot error, a warning) fails the stage.
# Usage: scripts/test-demo.sh   (after the module is built in build/octave)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "== demo: pictures drawn by print, with axes, on the sample and fixtures of other kinds"
[ -f build/octave/zor_core.mex ] || scripts/build-octave.sh build/octave >/dev/null
run_checks() {
  local call=$1 log=$tmp/log
  if ! octave-cli --no-gui --norc --no-history --path "$root/build/octave" \
      --path "$root/toolbox" --path "$root/scripts" --path "$root/tests/demo" --eval "$call" >"$log" 2>&1 \
      || grep -qv '^demo check: ' "$log"; then
    cat "$log"
    echo "demo check failed (the lines above)"
    exit 1
  fi
  cat "$log"
}
run_checks "check_demo_pictures('$tmp')"

# The same PATH with one program left out: the programs of its folders
# linked into a folder of their own, that one removed. Octave puts its own
# bin folder (which holds gs and gnuplot) back on the PATH it starts with,
# so the check sets this PATH from inside.
path_without() {
  local dir=$tmp/path-without-$1 d
  mkdir -p "$dir"
  IFS=: read -ra dirs <<<"$PATH"
  for d in "${dirs[@]}"; do
    [ -d "$d" ] && ln -s "$d"/* "$dir"/ 2>/dev/null || true
  done
  rm -f "$dir/$1"
  echo "$dir"
}
run_checks "check_demo_without('$root/tests/fixtures/raw_short.fif', '$tmp/out-without-gs', 'ghostscript', '$(path_without gs)')"
run_checks "check_demo_without('$root/build/fixtures/tb_evoked-ave.fif', '$tmp/out-without-gnuplot', 'gnuplot-nox', '$(path_without gnuplot)')"
