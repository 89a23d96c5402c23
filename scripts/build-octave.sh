#!/usr/bin/env bash
# Builds zor_core.mex for GNU Octave from the module's sources with
# mkoctfile --mex: Octave's own MEX interface, the same flags as the main
# build (no contraction of multiply-adds) and the same version script, so the
# module exports only mexFunction under the node MEX.
# It also builds the toolbox's engine, toolbox/private/fiff_engine.oct (an
# oct-file: Octave copies what a MEX function returns, an oct-file hands its
# array over), from engine/ and the kernels it shares with the module
# (bigendian/, fiff/), with the same flags; the toolbox's private folder is
# where only the toolbox finds it.
# Usage: scripts/build-octave.sh [output-dir]   (default: build/octave)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/octave}
mkdir -p "$out"
cd "$root"
# The sources of each target: the lists every build reads (sources/*.list).
list() { local name; for name in "$@"; do cat "sources/$name.list"; done; }
sources=($(list module kernels))
export CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++17 -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden"
mkoctfile --mex -o "$out/zor_core.mex" \
  -Igateway -Ibigendian -Ififf -Ivolume \
  -Wl,--version-script="$root/gateway/zor_core.map" -pthread \
  "${sources[@]}"
rm -f "$out"/*.o ./*.o
cp "$root/package/inst/zor_core.m" "$out/"   # help zor_core: the help file beside the .mex
echo "built $out/zor_core.mex"
engine=($(list engine engine_oct kernels))
export CXXFLAGS="$(env -u CXXFLAGS mkoctfile -p CXXFLAGS) -std=c++17 -O2 -ffp-contract=off -fno-fast-math"
rm -f "$root/toolbox/private/fiff_engine.mex"
# The engine's matrix products run in Octave's own BLAS (BLAS_LIBS).
mkoctfile -o "$root/toolbox/private/fiff_engine.oct" -Iengine -Ibigendian -Ififf -pthread \
  "${engine[@]}" -lz $(mkoctfile -p BLAS_LIBS)
rm -f ./*.o engine/*.o bigendian/*.o fiff/*.o
echo "built $root/toolbox/private/fiff_engine.oct"
