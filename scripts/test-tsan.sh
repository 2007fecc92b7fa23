#!/usr/bin/env bash
# Builds the threading-relevant tests with ThreadSanitizer and runs them: the
# concurrency tests (many threads on shared and own readers) and the camera
# and decoder tests. Any race report fails the run.
#   BUILD_DIR   build directory (default build-tsan)
#   JOBS        parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build-tsan}
tests=(test_robustness test_camera test_decoder)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_TSAN=ON \
      -DKAV_BUILD_JNI=OFF -DKAV_BUILD_JAVA=OFF -DKAV_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${tests[@]}"
# A race report ends the binary with exit code 66; a failed test with 1.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 exitcode=66"
failed=()
for t in "${tests[@]}"; do
  area=${t#test_}
  echo "== $t under ThreadSanitizer"
  status=0
  "$build/tests/$area/$t" --gtest_brief=1 || status=$?
  [ "$status" -eq 0 ] || failed+=("$t (exit $status)")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "ThreadSanitizer run failed: ${failed[*]}"
  exit 1
fi
echo "ThreadSanitizer run: no race reported, all tests passed"
