#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the module and the test
# suites, runs the GoogleTest suites (plain and under AddressSanitizer and
# UndefinedBehaviorSanitizer), builds the module for GNU Octave and runs the
# Octave suite through the real host.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=$(nproc)

echo "== build and unit tests (release)"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs" >/dev/null
# ctest run in its folder (with --test-dir it logs the folder it moves to)
(cd build/release && ctest --output-on-failure)

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs" >/dev/null
(cd build/sanitize &&
 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure)

echo "== toolbox: MATLAB syntax only"
python3 tests/check_matlab_syntax.py toolbox/*.m toolbox/private/*.m toolbox/eeglab/zor/*.m

echo "== Octave suite through the real host (module and toolbox)"
scripts/build-octave.sh build/octave >/dev/null
tests/check_exports.sh build/octave/zor_core.mex
octave-cli --no-gui --norc --no-history tests/octave/run_tests.m build/octave

# Further stages (fuzz corpus replay and leak check, Octave package install)
# each live in a script of their own, added below this line.
scripts/test-fuzz.sh
scripts/test-package.sh
scripts/test-aarch64.sh
scripts/test-demo.sh

echo "== all tests passed"
