// Time of the Reed–Solomon decoder on the blocks a camera frame brings (the largest
// full-range data block and the mode message) and of the grey image's contrast stretch.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/image/GrayBuf.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/ReedSolomonDecoder.h"
#include "support/ReedSolomonEncoder.h"

namespace {

using Aztec::ReedSolomon::GenericGF;
using Aztec::ReedSolomon::ReedSolomonDecoder;
using kavtest::Block;

// Random data followed by the K check words that make the block a codeword.
Block codeword(GenericGF& f, int n, int K, unsigned seed) {
    std::mt19937 rng(seed);
    Block data(static_cast<std::size_t>(n - K));
    for (int& d : data) d = static_cast<int>(rng() % static_cast<unsigned>(f.getSize()));
    return kavtest::encode(f, data, K);
}

// Adds a random nonzero error to count distinct positions.
Block withErrors(GenericGF& f, Block block, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::size_t> positions(block.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::shuffle(positions.begin(), positions.end(), rng);
    const auto nonzeroValues = static_cast<unsigned>(f.getSize() - 1);
    for (int k = 0; k < count; ++k)
        block[positions[static_cast<std::size_t>(k)]] ^= 1 + static_cast<int>(rng() % nonzeroValues);
    return block;
}

void decodeRepeatedly(benchmark::State& state, GenericGF& f, const Block& received, int K, int expected) {
    ReedSolomonDecoder decoder(&f);
    Block block = received;
    if (decoder.decode(block, K) != expected) state.SkipWithError("unexpected number of corrections");
    for (auto _ : state) {
        block = received;
        benchmark::DoNotOptimize(decoder.decode(block, K));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The data block of a 32-layer full-range symbol: 1664 words of 12 bits.
constexpr int kLargestBlock = 1664;

void BM_Data12_Clean(benchmark::State& state) {
    const int K = static_cast<int>(state.range(0));
    GenericGF& f = GenericGF::AztecData12;
    decodeRepeatedly(state, f, codeword(f, kLargestBlock, K, 11), K, 0);
}
BENCHMARK(BM_Data12_Clean)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Data12_HalfCapacityErrors(benchmark::State& state) {
    const int K = static_cast<int>(state.range(0));
    GenericGF& f = GenericGF::AztecData12;
    const Block received = withErrors(f, codeword(f, kLargestBlock, K, 12), K / 2, 13);
    decodeRepeatedly(state, f, received, K, K / 2);
}
BENCHMARK(BM_Data12_HalfCapacityErrors)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The full-range mode message: 10 words of 4 bits, 6 of them check words.
void BM_ModeMessage_Clean(benchmark::State& state) {
    GenericGF& f = GenericGF::AztecParam;
    decodeRepeatedly(state, f, codeword(f, 10, 6, 14), 6, 0);
}
BENCHMARK(BM_ModeMessage_Clean);

void BM_ModeMessage_ThreeErrors(benchmark::State& state) {
    GenericGF& f = GenericGF::AztecParam;
    decodeRepeatedly(state, f, withErrors(f, codeword(f, 10, 6, 15), 3, 16), 6, 3);
}
BENCHMARK(BM_ModeMessage_ThreeErrors);

void BM_GrayBuf_Normalize(benchmark::State& state) {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    std::mt19937 rng(17);
    std::vector<uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (uint8_t& p : frame) p = static_cast<uint8_t>(40 + rng() % 150);  // a low-contrast frame
    AztecCore::Image::GrayBuf image(frame, kWidth, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(image.getChannel()->pixels(), frame.data(), frame.size());
        state.ResumeTiming();
        image.normalize();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_GrayBuf_Normalize)->Unit(benchmark::kMicrosecond);

}  // namespace
