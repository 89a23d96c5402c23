#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each named target (default: all
# three) for the given number of seconds on every core, one target after the
# other. Prints the executions of each target, summed over its jobs.
#
#   scripts/fuzz.sh <seconds> [fuzz_fiff|fuzz_volume|fuzz_args ...]
#
# New inputs go to build/fuzz/work/<target> (the committed seeds in
# fuzz/corpus/<target> are read, never written); findings go to
# build/fuzz/findings/<target>/ and make the script fail. A finding's file,
# once fixed, belongs in fuzz/corpus/<target>/ as a regression case.
# Environment: JOBS (parallel jobs, default nproc), TIMEOUT (seconds per
# input, default 5), RSS_MB (memory limit per job, default 1024).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh <seconds> [target...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_fiff fuzz_volume fuzz_args)
jobs=${JOBS:-$(nproc)}
timeout=${TIMEOUT:-5}
rss=${RSS_MB:-1024}

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_FUZZ=ON \
  -DZOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null

status=0
total=0
for t in "${targets[@]}"; do
  work=$build/work/$t
  found=$build/findings/$t
  logs=$build/logs/$t
  mkdir -p "$work" "$found"
  rm -rf "$logs"
  mkdir -p "$logs"
  # Each job writes fuzz-<n>.log into the current directory.
  (cd "$logs" &&
   ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   "$root/$build/$t" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" \
     -timeout="$timeout" -rss_limit_mb="$rss" -print_final_stats=1 \
     -artifact_prefix="$root/$found/" "$root/$work" "$root/fuzz/corpus/$t" \
     >/dev/null 2>&1) || true
  execs=$(cat "$logs"/fuzz-*.log 2>/dev/null |
          awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  total=$((total + execs))
  crashes=$(find "$found" -type f | wc -l)
  printf '%-12s %12d executions in %d jobs of %ss, %d findings in %s\n' \
    "$t" "$execs" "$jobs" "$seconds" "$crashes" "$found"
  if [ "$crashes" -gt 0 ]; then
    status=1
    grep -h -m1 -E "ERROR:|runtime error|zor_core fuzz finding|Timeout|out-of-memory|leak" \
      "$logs"/fuzz-*.log | sort | uniq -c | head -20 || true
  fi
done
echo "total executions: $total"
exit $status
