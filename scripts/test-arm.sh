#!/usr/bin/env bash
# Cross-compiles the core and its tests for 32-bit ARM (char unsigned,
# 32-bit pointers, as on the Android target) and runs them under qemu-arm.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${BUILD_DIR:-build-arm}
deps=$top/$build/deps
scripts/install-deps.sh g++-arm-linux-gnueabihf qemu-user googletest

# armhf builds of zint and its libraries, unpacked into a private root so
# that they never replace the host's own packages.
if [ ! -e "$deps/zint/usr/lib/libzint.so" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    $sudo dpkg --add-architecture armhf
  fi
  $sudo apt-get update -q
  mkdir -p "$deps/debs" "$deps/zint"
  (cd "$deps/debs" && apt-get download -q libzint2.11:armhf libzint-dev:armhf \
                       libpng16-16:armhf zlib1g:armhf)
  for deb in "$deps"/debs/*.deb; do dpkg -x "$deb" "$deps/zint"; done
fi

# GoogleTest from Debian's sources, cross-compiled.
if [ ! -e "$deps/gtest/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$deps/gtest-build" \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-armhf.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_GMOCK=OFF
  cmake --build "$deps/gtest-build" -j"${JOBS:-$(nproc)}"
  DESTDIR="$deps/gtest" cmake --install "$deps/gtest-build"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-armhf.cmake" \
      -DZINT_ROOT="$deps/zint" -DGTEST_ROOT="$deps/gtest" \
      -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_JNI=OFF -DKAV_BUILD_JAVA=OFF -DKAV_BUILD_TOOLS=OFF
cmake --build "$build" -j"${JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure -j"${JOBS:-$(nproc)}"
