#!/usr/bin/env bash
# The reliability stage of scripts/test.sh:
#  1. builds the libFuzzer targets (build/fuzz, clang, AddressSanitizer and
#     UndefinedBehaviorSanitizer) and replays every file of the committed
#     corpus (fuzz/corpus/<target>/) once, without fuzzing;
#  2. runs the whole GoogleTest suite of build/release under valgrind
#     memcheck: any definite or indirect leak, or any memory error, fails.
# Fuzzing itself (minutes to hours) is scripts/fuzz.sh.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
targets=(fuzz_fiff fuzz_volume fuzz_args fuzz_engine)

echo "== fuzz corpus replay"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_FUZZ=ON \
  -DZOR_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs" --target "${targets[@]}" >/dev/null
for t in "${targets[@]}"; do
  files=(fuzz/corpus/"$t"/*)
  log=build/fuzz/replay-$t.log
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       build/fuzz/"$t" -timeout=5 -rss_limit_mb=2048 "${files[@]}" >"$log" 2>&1; then
    tail -40 "$log"
    echo "replay of fuzz/corpus/$t failed (log: $log)"
    exit 1
  fi
  echo "$t: ${#files[@]} corpus files replayed"
done

echo "== leak check of the GoogleTest suite (valgrind memcheck)"
if [ ! -x build/release/zor_unit_tests ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j"$jobs" >/dev/null
fi
log=build/release/valgrind-unit.log
if ! valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect \
     --error-exitcode=1 --log-file="$log" build/release/zor_unit_tests --gtest_brief=1 \
     >build/release/valgrind-unit.out 2>&1; then
  tail -30 build/release/valgrind-unit.out
  cat "$log"
  echo "leak check failed (valgrind log: $log)"
  exit 1
fi
tail -3 build/release/valgrind-unit.out
echo "valgrind: no leaks, no memory errors"
