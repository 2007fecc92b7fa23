// Time of the edge-keeping resampler on a black-and-white cut-out of the size the photo
// pipeline scales: up by four and at its own size.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/image/GrayBuf.h"

namespace {

using AztecCore::Image::GrayBuf;

// Random dark and light squares of a few pixels each, like the modules of a symbol.
GrayBuf moduleImage(int side, int moduleSize) {
    std::mt19937 rng(7);
    const int modules = (side + moduleSize - 1) / moduleSize;
    std::vector<uint8_t> dark(static_cast<std::size_t>(modules) * modules);
    for (uint8_t& m : dark)
        m = static_cast<uint8_t>(rng() & 1u);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bytes[static_cast<std::size_t>(y) * side + x] =
                dark[static_cast<std::size_t>(y / moduleSize) * modules + x / moduleSize] ? 0 : 255;
    return GrayBuf(bytes, side, side);
}

void BM_ResampleBinaryImage(benchmark::State& state) {
    GrayBuf source = moduleImage(1000, 7);
    const auto side = static_cast<int>(state.range(0));
    GrayBuf target;
    target.setSize(side, side);
    for (auto _ : state) {
        target.resampleBinaryImage(&source);
        benchmark::DoNotOptimize(target.getChannel()->pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_ResampleBinaryImage)->Arg(4000)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
