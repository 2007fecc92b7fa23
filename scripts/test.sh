#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_JAVA=ON -DKAV_BUILD_BENCH=ON
cmake --build "$build" -j"${JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure -j"${JOBS:-$(nproc)}"
