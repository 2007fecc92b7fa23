// Time of one recognize call on the frames a camera sends: symbols, and the
// far more common frames without one (uniform, noise, textured scenes); and of
// one read call on the same frames handed over as a camera's strided plane.
// Counters: "faults", the minor page faults per call; "peak_x_frame", the
// peak of the heap bytes live during one call over the frame's size.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "reader/KavBarcodeReader.h"
#include "robustness/CountingAllocator.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::Frame;
using kavtest::FrameOptions;

FrameOptions options(int width, int height, double moduleSize) {
    FrameOptions o;
    o.width = width;
    o.height = height;
    o.moduleSize = moduleSize;
    o.rotation = 12.0;
    o.blur = 0.6;
    o.noise = 3.0;
    return o;
}

Frame compactFrame(int width, int height) {
    kavtest::AztecOptions zint;
    zint.size = 2;  // compact, 2 layers: 19 modules
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("KAV-0042-ticket"), zint);
    return kavtest::renderFrame(symbol, options(width, height, 5.0));
}

Frame largeFullRangeFrame() {
    kavtest::AztecOptions zint;
    zint.size = 36;  // full-range, 32 layers: 151 modules
    const kavtest::ZintSymbol symbol =
        kavtest::encodeAztec(std::string(1500, 'K') + "avbarcodereader", zint);
    FrameOptions o = options(1280, 720, 4.0);
    o.rotation = 0.0;
    return kavtest::renderFrame(symbol, o);
}

Frame fullRange57Frame(int width, int height) {
    kavtest::AztecOptions zint;
    zint.size = 14;  // full-range, 10 layers: 57 modules
    const kavtest::ZintSymbol symbol =
        kavtest::encodeAztec(std::string("KAV full-range 57 ") + std::string(300, 'x'), zint);
    return kavtest::renderFrame(symbol, options(width, height, 4.0));
}

// Square rings of a module's width, turned and blurred like a symbol, with no
// mode message: everything up to the mode message looks right.
Frame concentricSquaresFrame(int width, int height) {
    return kavtest::renderFrame(kavtest::concentricSquares(12), options(width, height, 4.0));
}

Frame compactOverOffice(int width, int height) {
    kavtest::AztecOptions zint;
    zint.size = 2;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("KAV-0042-ticket"), zint);
    return kavtest::renderFrameOver(symbol, options(width, height, 5.0), kavtest::officeScene(width, height, 5));
}

// A compact symbol with a glare over its central module: read by locating the rings
// by what the glare left of them.
Frame compactUnderGlare(int width, int height) {
    kavtest::AztecOptions zint;
    zint.size = 2;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("KAV-0042-ticket"), zint);
    FrameOptions o = options(width, height, 4.0);
    o.rotation = 25.0;
    o.blur = 0.5;
    o.seed = 9;
    o.glareU = 2.1;
    o.glareV = -2.1;
    o.glareRadius = kavtest::glareRadiusFor(symbol, 0.10);
    return kavtest::renderFrame(symbol, o);
}

// A textured scene with a saturated soft disc at the frame centre (a lamp, a glossy
// page) and no symbol: the search under a glare runs, at its bounded cost.
Frame officeUnderGlare(int width, int height) {
    Frame frame = kavtest::officeScene(width, height, 3);
    const double radius = 40.0, rim = 20.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - width / 2.0, y - height / 2.0);
            const double a = d <= radius ? 1.0 : d >= radius + rim ? 0.0 : 0.5 * (1.0 + std::cos(3.14159265358979 * (d - radius) / rim));
            std::uint8_t& p = frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            p = static_cast<std::uint8_t>(std::lround(p + a * (255.0 - p)));
        }
    return frame;
}

long minorPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Every recognize allocates its frame-sized buffers afresh; where the C
// library hands that memory back to the system on release, each call pays a
// page fault per page touched. "faults" shows how many.
void recognizeFrame(benchmark::State& state, const Frame& frame, bool expectPayload) {
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    const bool read = !reader->recognize(frame.pixels, frame.width, frame.height).empty();
    if (read != expectPayload) state.SkipWithError(read ? "unexpected payload" : "symbol not read");
    kavtest::CountingAllocator::resetPeak();
    const std::size_t liveBefore = kavtest::CountingAllocator::liveBytes();
    benchmark::DoNotOptimize(reader->recognize(frame.pixels, frame.width, frame.height));
    const double peak = static_cast<double>(kavtest::CountingAllocator::peakBytes() - liveBefore);
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        std::string result = reader->recognize(frame.pixels, frame.width, frame.height);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minorPageFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["peak_x_frame"] = peak / static_cast<double>(frame.pixels.size());
}

void BM_Vga_CompactSymbol(benchmark::State& state) {
    static const Frame frame = compactFrame(640, 480);
    recognizeFrame(state, frame, true);
}
void BM_Vga_Uniform(benchmark::State& state) {
    static const Frame frame = kavtest::uniformFrame(640, 480, 128);
    recognizeFrame(state, frame, false);
}
void BM_Vga_Noise(benchmark::State& state) {
    static const Frame frame = kavtest::noiseFrame(640, 480, 7);
    recognizeFrame(state, frame, false);
}
// Textured frames without a symbol: what the camera sends while the user aims.
void BM_Vga_BlurredNoiseSigma3(benchmark::State& state) {
    static const Frame frame = kavtest::blurredNoiseFrame(640, 480, 3.0, 7);
    recognizeFrame(state, frame, false);
}
void BM_Vga_ConcentricSquaresNoModeMessage(benchmark::State& state) {
    static const Frame frame = concentricSquaresFrame(640, 480);
    recognizeFrame(state, frame, false);
}
void BM_Vga_OfficeTextAndTable(benchmark::State& state) {
    static const Frame frame = kavtest::officeScene(640, 480, 3);
    recognizeFrame(state, frame, false);
}
void BM_Vga_CompactSymbolOverOffice(benchmark::State& state) {
    static const Frame frame = compactOverOffice(640, 480);
    recognizeFrame(state, frame, true);
}
void BM_Vga_CompactSymbolUnderGlare(benchmark::State& state) {
    static const Frame frame = compactUnderGlare(640, 480);
    recognizeFrame(state, frame, true);
}
void BM_Vga_OfficeUnderGlare(benchmark::State& state) {
    static const Frame frame = officeUnderGlare(640, 480);
    recognizeFrame(state, frame, false);
}
void BM_Hd_CompactSymbol(benchmark::State& state) {
    static const Frame frame = compactFrame(1280, 720);
    recognizeFrame(state, frame, true);
}
void BM_Hd_FullRange151(benchmark::State& state) {
    static const Frame frame = largeFullRangeFrame();
    recognizeFrame(state, frame, true);
}
void BM_Hd_Uniform(benchmark::State& state) {
    static const Frame frame = kavtest::uniformFrame(1280, 720, 128);
    recognizeFrame(state, frame, false);
}
void BM_Hd_Noise(benchmark::State& state) {
    static const Frame frame = kavtest::noiseFrame(1280, 720, 9);
    recognizeFrame(state, frame, false);
}

void BM_Hd_BlurredNoiseSigma3(benchmark::State& state) {
    static const Frame frame = kavtest::blurredNoiseFrame(1280, 720, 3.0, 9);
    recognizeFrame(state, frame, false);
}
void BM_FullHd_FullRange57(benchmark::State& state) {
    static const Frame frame = fullRange57Frame(1920, 1080);
    recognizeFrame(state, frame, true);
}
void BM_FullHd_BlurredNoiseSigma3(benchmark::State& state) {
    static const Frame frame = kavtest::blurredNoiseFrame(1920, 1080, 3.0, 11);
    recognizeFrame(state, frame, false);
}
void BM_FullHd_OfficeTextAndTable(benchmark::State& state) {
    static const Frame frame = kavtest::officeScene(1920, 1080, 4);
    recognizeFrame(state, frame, false);
}

// The frame's rows `stride` bytes apart, the last row unpadded: a camera's Y plane.
std::vector<std::uint8_t> stridedPlane(const Frame& frame, int stride) {
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(stride) * (frame.height - 1) + frame.width, 0);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                    plane.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    return plane;
}

// read() also measures the corners of what it read on the frame.
void readPlane(benchmark::State& state, const Frame& frame, int stride, bool expectSymbol) {
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    const std::vector<std::uint8_t> plane = stridedPlane(frame, stride);
    const bool read = reader->read(plane.data(), plane.size(), frame.width, frame.height, stride).has_value();
    if (read != expectSymbol) state.SkipWithError(read ? "unexpected symbol" : "symbol not read");
    for (auto _ : state) {
        auto result = reader->read(plane.data(), plane.size(), frame.width, frame.height, stride);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

// readText(): the text alone, as the Java recognize wants it, without the corners.
void BM_ReadText_Vga_CompactSymbol_Stride704(benchmark::State& state) {
    static const Frame frame = compactFrame(640, 480);
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    const std::vector<std::uint8_t> plane = stridedPlane(frame, 704);
    if (!reader->readText(plane.data(), plane.size(), frame.width, frame.height, 704))
        state.SkipWithError("symbol not read");
    for (auto _ : state) {
        auto text = reader->readText(plane.data(), plane.size(), frame.width, frame.height, 704);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Read_Vga_CompactSymbol_Stride704(benchmark::State& state) {
    static const Frame frame = compactFrame(640, 480);
    readPlane(state, frame, 704, true);
}
void BM_Read_Vga_Uniform_Stride704(benchmark::State& state) {
    static const Frame frame = kavtest::uniformFrame(640, 480, 128);
    readPlane(state, frame, 704, false);
}
void BM_Read_Hd_FullRange151_Stride1344(benchmark::State& state) {
    static const Frame frame = largeFullRangeFrame();
    readPlane(state, frame, 1344, true);
}

}  // namespace

BENCHMARK(BM_Read_Vga_CompactSymbol_Stride704)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadText_Vga_CompactSymbol_Stride704)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Vga_Uniform_Stride704)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Hd_FullRange151_Stride1344)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_CompactSymbol)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_Uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_Noise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_CompactSymbolUnderGlare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_OfficeUnderGlare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hd_CompactSymbol)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hd_FullRange151)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hd_Uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hd_Noise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_BlurredNoiseSigma3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_ConcentricSquaresNoModeMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_OfficeTextAndTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vga_CompactSymbolOverOffice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hd_BlurredNoiseSigma3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullHd_FullRange57)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullHd_BlurredNoiseSigma3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullHd_OfficeTextAndTable)->Unit(benchmark::kMicrosecond);
