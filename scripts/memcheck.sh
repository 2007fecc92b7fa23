#!/usr/bin/env bash
# valgrind memcheck over a representative run: the camera pipeline on real
# symbols and bad frames, the decoder, the concurrency tests and the
# allocation-failure sweep. Any memory error or definite/indirect leak fails.
#   BUILD_DIR   build directory (default build-memcheck)
#   JOBS        parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh valgrind
build=${BUILD_DIR:-build-memcheck}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKAV_BUILD_JNI=OFF -DKAV_BUILD_JAVA=OFF -DKAV_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target test_camera test_decoder test_robustness test_resources

# A memory error or leak ends valgrind with exit code 99; a failed test with 1.
failed=()
run() {
  local binary=$1 filter=$2 status=0
  shift 2
  echo "== memcheck $(basename "$binary") --gtest_filter=$filter"
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
           --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
           --suppressions=scripts/valgrind.supp --track-origins=yes --quiet "$@" \
           "$binary" --gtest_brief=1 --gtest_filter="$filter" || status=$?
  [ "$status" -eq 0 ] || failed+=("$(basename "$binary") (exit $status)")
}

# The exhaustive end-to-end sweep and the 8192 x 8192 frames are left to the
# native and sanitizer runs: under valgrind they would take many minutes.
run "$build/tests/camera/test_camera" 'Recognize*:BadFrames*:ReadStrided*:CameraPipeline*:Records*:Turns*:Compact/EndToEnd*rot0*'
run "$build/tests/decoder/test_decoder" '*'
run "$build/tests/robustness/test_robustness" '*'
# test_resources brings its own operator new: valgrind must not replace it.
run "$build/tests/robustness/test_resources" 'AllocationFailure*:Recognize/AllocationFailure*' \
    --soname-synonyms=somalloc=nouserintercepts
if [ ${#failed[@]} -ne 0 ]; then
  echo "memcheck run failed: ${failed[*]}"
  exit 1
fi
echo "memcheck run: no error, no leak, all tests passed"
