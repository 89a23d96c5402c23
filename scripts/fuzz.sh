#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each named target (default: all
# four) for the given number of seconds on every core, one target after the
# other. Prints the executions of each target, summed over its jobs.
#
#   scripts/fuzz.sh <seconds> [fuzz_fiff|fuzz_volume|fuzz_args|fuzz_engine ...]
#
# New inputs go to build/fuzz/work/<target> (the committed seeds in
# fuzz/corpus/<target> are read, never written); findings go to
# build/fuzz/findings/<target>/ (emptied at the start of each run) and make
# the script fail. A finding's file,
# once fixed, belongs in fuzz/corpus/<target>/ as a regression case.
# Environment: JOBS (parallel jobs, default nproc), TIMEOUT (seconds per
# input, default 5), RSS_MB (memory limit per job, default 1024), FORK=1 (run
# libFuzzer's fork mode instead of -jobs/-workers, going on past findings, so
# that a campaign keeps its full time while a known finding is still open).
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
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_fiff fuzz_volume fuzz_args fuzz_engine)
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
  rm -rf "$found"
  mkdir -p "$work" "$found"
  rm -rf "$logs"
  mkdir -p "$logs"
  if [ "${FORK:-0}" = 1 ]; then
    mode=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  else
    mode=(-jobs="$jobs" -workers="$jobs")
  fi
  # Each job writes fuzz-<n>.log into the current directory; fork mode logs
  # to fork.log.
  (cd "$logs" &&
   ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   "$root/$build/$t" "${mode[@]}" -max_total_time="$seconds" \
     -timeout="$timeout" -rss_limit_mb="$rss" -print_final_stats=1 \
     -artifact_prefix="$root/$found/" "$root/$work" "$root/fuzz/corpus/$t" \
     >fork.log 2>&1) || true
  if [ "${FORK:-0}" = 1 ]; then
    # The fork mode's status lines start with the total executions: #N:
    execs=$(grep -o '^#[0-9]*:' "$logs/fork.log" | tail -1 | tr -dc 0-9)
    execs=${execs:-0}
  else
    execs=$(cat "$logs"/fuzz-*.log 2>/dev/null |
            awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  fi
  total=$((total + execs))
  crashes=$(find "$found" -type f | wc -l)
  printf '%-12s %12d executions in %d jobs of %ss, %d findings in %s\n' \
    "$t" "$execs" "$jobs" "$seconds" "$crashes" "$found"
  if [ "$crashes" -gt 0 ]; then
    status=1
    # One line per distinct report (kind and place), from replaying up to 12
    # of the findings.
    find "$found" -type f | head -12 | while read -r f; do
      ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1 \
        "$build/$t" -timeout="$timeout" -rss_limit_mb="$rss" "$f" 2>&1 |
        grep -m1 -E "SUMMARY: |zor_core fuzz finding" || echo "(no report on replay: $f)"
    done | sed -E 's/0x[0-9a-f]+//g; s/[0-9]{5,}/N/g' | sort | uniq -c || true
  fi
done
echo "total executions: $total"
exit $status
