#!/usr/bin/env bash
# Builds aztec-read and reads the bundled examples: a camera frame aimed at a
# symbol, and a photo with a symbol somewhere in it. Needs no more than a
# compiler, CMake, stb (pictures) and nlohmann-json (the --json output).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --only cmake g++ make libstb-dev nlohmann-json3-dev
build=${BUILD_DIR:-build-example}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_JNI=OFF \
      -DKAV_BUILD_JAVA=OFF -DKAV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target aztec-read -j"$(nproc)" >/dev/null
tool="$build/tools/aztec-read"
echo "camera frame examples/frame-640x480.pgm:"
"$tool" --status examples/frame-640x480.pgm
if [ -e examples/photo.png ]; then
  echo "photo examples/photo.png:"
  "$tool" --photo --status examples/photo.png
fi
