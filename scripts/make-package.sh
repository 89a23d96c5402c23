#!/usr/bin/env bash
# Makes the Octave package tarball build/zor_core-<version>.tar.gz from the
# repo: the package skeleton under package/ (DESCRIPTION, COPYING, INDEX, the
# help file in inst/, src/Makefile) with the sources of the module and of the
# toolbox's engine and the lists of them (sources/*.list) copied into its
# src/, and the toolbox (toolbox/*.m and toolbox/private/*.m) into inst/.
# `pkg install` then builds zor_core.mex and the engine, fiff_engine.oct, on
# the user's machine.
# Usage: scripts/make-package.sh [output-dir]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build}
cd "$root"
version=$(sed -n 's/^Version: *//p' package/DESCRIPTION)
[ -n "$version" ] || { echo "make-package: no Version in package/DESCRIPTION" >&2; exit 1; }
name=zor_core-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top=$stage/$name
mkdir -p "$top" "$out"
cp package/DESCRIPTION package/COPYING package/INDEX package/post_install.m "$top/"
cp -r package/inst "$top/inst"
mkdir -p "$top/inst/private"
cp toolbox/*.m "$top/inst/"
cp toolbox/private/*.m "$top/inst/private/"   # (not a locally built engine)
# The EEGLAB plug-in, a folder users copy into EEGLAB's plugins/ (off the
# package's path: pkg adds only inst/ itself).
mkdir -p "$top/inst/eeglab/zor"
cp toolbox/eeglab/zor/*.m "$top/inst/eeglab/zor/"
# The index lists the toolbox's readers after the module.
{
  echo "FIFF file readers"
  for f in toolbox/zor_*.m; do
    echo " $(basename "$f" .m)"
  done
} >>"$top/INDEX"
mkdir -p "$top/src/sources"
cp package/src/Makefile "$top/src/"
cp sources/*.list "$top/src/sources/"   # the source lists the Makefile reads
shopt -s nullglob
for dir in gateway bigendian fiff volume engine; do
  mkdir -p "$top/src/$dir"
  for f in "$dir"/*.cpp "$dir"/*.h "$dir"/*.map; do
    cp "$f" "$top/src/$dir/"
  done
done
tarball=$out/$name.tar.gz
tar -C "$stage" --owner=0 --group=0 --numeric-owner -czf "$tarball" "$name"
echo "$tarball"
