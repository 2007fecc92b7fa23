#!/usr/bin/env bash
# Cross-compiles the core and its tests for 64-bit ARM (arm64-v8a, the main
# Android ABI: NEON in the vector code, 64-bit pointers, char unsigned) and
# runs them under qemu-aarch64. Then the camera path's results over the
# seeded corpus of reader_fingerprint, frame by frame: they must be the host's.
#   BUILD_DIR    build directory (default build-arm64)
#   JOBS         parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${BUILD_DIR:-build-arm64}
deps=$top/$build/deps
jobs=${JOBS:-$(nproc)}
scripts/install-deps.sh g++-aarch64-linux-gnu qemu-user googletest

# arm64 builds of zint, Google Benchmark and their libraries, unpacked into
# private roots so that they never replace the host's own packages.
if [ ! -e "$deps/zint/usr/lib/libzint.so" ] || [ ! -e "$deps/benchmark/usr/include/benchmark/benchmark.h" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  $sudo apt-get update -q
  rm -rf "$deps/debs" "$deps/zint" "$deps/benchmark"
  mkdir -p "$deps/debs/zint" "$deps/debs/benchmark" "$deps/zint" "$deps/benchmark"
  (cd "$deps/debs/zint" && apt-get download -q libzint2.11:arm64 libzint-dev:arm64 \
                            libpng16-16:arm64 zlib1g:arm64)
  (cd "$deps/debs/benchmark" && apt-get download -q libbenchmark1debian:arm64 libbenchmark-dev:arm64)
  for deb in "$deps"/debs/zint/*.deb; do dpkg -x "$deb" "$deps/zint"; done
  for deb in "$deps"/debs/benchmark/*.deb; do dpkg -x "$deb" "$deps/benchmark"; done
fi

# GoogleTest from Debian's sources, cross-compiled.
if [ ! -e "$deps/gtest/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$deps/gtest-build" \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-arm64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_GMOCK=OFF
  cmake --build "$deps/gtest-build" -j"$jobs"
  DESTDIR="$deps/gtest" cmake --install "$deps/gtest-build"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-arm64.cmake" \
      -DZINT_ROOT="$deps/zint" -DGTEST_ROOT="$deps/gtest" -DBENCHMARK_ROOT="$deps/benchmark" \
      -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_JNI=OFF -DKAV_BUILD_JAVA=OFF -DKAV_BUILD_TOOLS=OFF \
      -DKAV_BUILD_BENCH=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

echo "== reader_fingerprint: arm64 under qemu-aarch64 against the host"
cmake -S . -B "$build/host" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF \
      -DKAV_BUILD_JNI=OFF -DKAV_BUILD_TOOLS=OFF -DKAV_BUILD_BENCH=ON
cmake --build "$build/host" -j"$jobs" --target reader_fingerprint
"$build/host/bench/reader_fingerprint" --lines >"$build/fingerprint-host.txt"
qemu-aarch64 -L /usr/aarch64-linux-gnu \
    -E "LD_LIBRARY_PATH=$deps/zint/usr/lib:$deps/zint/usr/lib/aarch64-linux-gnu:$deps/zint/lib/aarch64-linux-gnu" \
    "$build/bench/reader_fingerprint" --lines >"$build/fingerprint-arm64.txt"
echo "host:  $(tail -1 "$build/fingerprint-host.txt")"
echo "arm64: $(tail -1 "$build/fingerprint-arm64.txt")"
if ! diff "$build/fingerprint-host.txt" "$build/fingerprint-arm64.txt"; then
  echo "arm64 results differ from the host's (frames above: < host, > arm64)"
  exit 1
fi
