#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer), seeds them with zint symbols
# and runs each for a bounded time. Any crash, leak, per-input timeout,
# memory-limit breach or sanitizer report fails the script.
#   FUZZ_SECONDS  time per target (default 40)
#   FUZZ_TARGETS  space-separated subset (default: every target built)
#   BUILD_DIR     build directory (default build-fuzz)
#   JOBS        parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev
build=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-40}

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"

seeds=$build/seeds
rm -rf "$seeds"
"$build/make_seeds" "$seeds"

targets=${FUZZ_TARGETS:-$(cat "$build/fuzzers.txt")}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
summary=()
for target in $targets; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  log=$build/fuzz-$target.log
  mkdir -p "$corpus" "$artifacts" "$seeds/$target"
  echo "== fuzz_$target for ${seconds}s"
  status=0
  "$build/fuzz_$target" "$corpus" "$seeds/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=1024 \
      -max_len=110000 -detect_leaks=1 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("fuzz_$target: ${runs:-?} executions, exit $status")
  if [ "$status" -ne 0 ] || ls "$artifacts"/* >/dev/null 2>&1; then
    failed+=("$target")
    tail -60 "$log"
    echo "fuzz_$target failed; reproducer(s): $(ls "$artifacts" | tr '\n' ' ')"
  fi
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzers with findings: ${failed[*]}"
  exit 1
fi
