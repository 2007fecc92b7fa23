# Cross-compilation for 64-bit ARM Linux (arm64-v8a's instruction set), run
# under qemu-aarch64. ZINT_ROOT, GTEST_ROOT and BENCHMARK_ROOT point at arm64
# builds of the test and benchmark dependencies.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${ZINT_ROOT} ${GTEST_ROOT} ${BENCHMARK_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(KAV_ARM64_LIBPATH "${ZINT_ROOT}/usr/lib:${ZINT_ROOT}/usr/lib/aarch64-linux-gnu:${ZINT_ROOT}/lib/aarch64-linux-gnu:${BENCHMARK_ROOT}/usr/lib/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${KAV_ARM64_LIBPATH}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=${KAV_ARM64_LIBPATH})
