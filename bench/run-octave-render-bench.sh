#!/usr/bin/env bash
# End-to-end benchmark of the renderer (command 26) through GNU Octave:
# builds zor_core.mex and the plain scalar loop as a MEX of its own, runs
# bench/octave/octave_render_bench.m pinned to one core (taskset) and then on
# every core, and prints both beside the plain loop, with the parallel
# efficiency; then the machine's ceiling from the C++ benchmark, in the same
# run. Measure on an idle machine.
#   bench/run-octave-render-bench.sh [build-dir]   (default build/octave-bench)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/octave-bench}
case $out in /*) ;; *) out=$root/$out ;; esac
"$root/scripts/build-octave.sh" "$out" >/dev/null
( cd "$out" &&
  CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++17 -O2 -ffp-contract=off -fno-fast-math" \
    mkoctfile --mex -I"$root/tests/unit" -o render_plain_mex.mex \
    "$root/bench/octave/render_plain_mex.cpp" >/dev/null && rm -f ./*.o )
# The C++ benchmark, for the machine's ceiling.
cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/cmake" -j"$(nproc)" --target zor_bench >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
octave=(octave-cli --no-gui --norc --path "$out" --path "$root/bench/octave")
echo "load before: $(cat /proc/loadavg)"
taskset -c 0 "${octave[@]}" --eval "octave_render_bench('one', '$tmp/one.bin')"
"${octave[@]}" --eval "octave_render_bench('all', '$tmp/one.bin')"
"$out/cmake/zor_bench" --benchmark_filter=BM_ParallelCeiling 2>&1 | grep "machine ceiling"
echo "load after: $(cat /proc/loadavg)"
