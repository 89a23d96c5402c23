#!/usr/bin/env bash
# Cross-builds the module, the host layer and the unit suite for 64-bit ARM
# Linux with Debian's aarch64 cross compiler (GoogleTest built for the target
# from its Debian source package) and runs the suite under qemu-aarch64, so
# that the module is shown to build and give the same results where the x86
# paths do not exist.
# Usage: scripts/test-aarch64.sh [build-dir]   (default: build/aarch64)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/aarch64}
case $out in /*) ;; *) out=$root/$out ;; esac
jobs=$(nproc)
export CC=aarch64-linux-gnu-gcc CXX=aarch64-linux-gnu-g++
# Only the variables each configure step reads (CMake warns of any other):
# GoogleTest's build and the project's search no libraries in the target's
# root, and only the project's looks in it at all.
cross=(-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
       -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
       -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
       -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY)

echo "== unit tests on aarch64 (cross-built, run under qemu-aarch64)"
# GoogleTest for the target, once per build directory.
if [ ! -f "$out/gtest/lib/libgtest.a" ]; then
  cmake -S /usr/src/googletest -B "$out/gtest-build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$out/gtest" -DCMAKE_INSTALL_LIBDIR=lib \
    "${cross[@]}" >/dev/null
  cmake --build "$out/gtest-build" -j"$jobs" >"$out/gtest-build.log" 2>&1 ||
    { cat "$out/gtest-build.log"; exit 1; }
  cmake --install "$out/gtest-build" >/dev/null
fi

# zlib for the target (the engine decompresses gzipped files): Debian's
# arm64 zlib1g-dev (scripts/setup.sh), linked statically so that the
# emulator needs no target library beside the C library; its two headers,
# the same for every architecture, from a folder of their own (the host's
# /usr/include is no place for a cross build to look).
mkdir -p "$out/zlib/include"
ln -sf /usr/include/zlib.h /usr/include/zconf.h "$out/zlib/include/"
[ -f /usr/lib/aarch64-linux-gnu/libz.a ] ||
  { echo "FAIL: no zlib for aarch64 (/usr/lib/aarch64-linux-gnu/libz.a): run scripts/setup.sh" >&2; exit 1; }

# Only what the suite needs: the module, the host layer, the kernels and the
# suite itself (no benchmarks, no fuzzers).
cmake -S "$root" -B "$out/zor" -DCMAKE_BUILD_TYPE=Release -DZOR_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$out/gtest" -DCMAKE_FIND_ROOT_PATH="/usr/aarch64-linux-gnu;$out/gtest" \
  -DZLIB_INCLUDE_DIR="$out/zlib/include" -DZLIB_LIBRARY=/usr/lib/aarch64-linux-gnu/libz.a \
  "${cross[@]}" >/dev/null
cmake --build "$out/zor" -j"$jobs" --target zor_unit_tests zor_core fiff_engine >"$out/build.log" 2>&1 ||
  { cat "$out/build.log"; exit 1; }

# The module and the toolbox's engine (its C++ core and MEX gateway; the
# oct-file gateway needs Octave, which this stage does not have).
for mod in zor_core fiff_engine; do
  readelf -h "$out/zor/$mod.mexa64" | grep -q "Machine: *AArch64" ||
    { echo "FAIL: $out/zor/$mod.mexa64 is not an aarch64 module" >&2; exit 1; }
  "$root/tests/check_exports.sh" "$out/zor/$mod.mexa64"
done

# The suite in a few shards side by side (the emulator runs each guest
# thread on one host thread), each shard's output kept and shown on failure.
# The guest's libraries come from the cross toolchain's folder: the loader
# is found there through QEMU_LD_PREFIX, and LD_LIBRARY_PATH keeps it from
# taking the C library of an arm64 libc6 that dpkg may also have installed
# (a loader and a C library of two builds hang in the first thread start).
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu
export QEMU_SET_ENV=LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib
shards=4
pids=()
for i in $(seq 0 $((shards - 1))); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
    qemu-aarch64 "$out/zor/zor_unit_tests" >"$out/shard$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in $(seq 0 $((shards - 1))); do
  if wait "${pids[$i]}"; then
    grep -E "^\[  PASSED  \]" "$out/shard$i.log" | sed "s/^/shard $i: /"
  else
    cat "$out/shard$i.log"
    failed=1
  fi
done
if [ $failed -ne 0 ]; then
  echo "FAIL: unit tests on aarch64" >&2
  exit 1
fi
