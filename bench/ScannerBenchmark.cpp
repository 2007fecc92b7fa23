// Time of one whole-frame bull's-eye scan on camera frames with and without a symbol.
// Run pinned to one core; each benchmark reports the median of its repetitions:
//   taskset -c 2 build/bench/bench_scanner
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/barcode/BullsEyeScanner.h"
#include "scanner/ScannerFrames.h"

namespace {

using AztecCore::Barcode::BullsEyeCandidate;
using AztecCore::Barcode::BullsEyeScanner;
using kavtest::Frame;
using kavtest::FrameOptions;

// A texture of noise blurred by sigma 3: paper, cloth or a desk out of focus, the frames a
// camera sends while it looks for a symbol.
Frame textured(int width, int height) { return kavtest::texturedFrame(width, height, 3.0, 9); }

// The offsets scale with the frame: 640x480 gives 192 and -120 pixels. symbolOnTexture uses the
// same options for rendering and for the expected centre.
FrameOptions symbolOptions(int width, int height, double moduleSize) {
    FrameOptions o;
    o.width = width;
    o.height = height;
    o.offsetX = 0.3 * width;
    o.offsetY = -0.25 * height;
    o.moduleSize = moduleSize;
    o.rotation = 12.0;
    o.tiltX = 15.0;
    o.blur = 0.6;
    o.noise = 3.0;
    return o;
}

// Initialising a Scene with a frame alone leaves x and y at -1, which scan takes as a frame
// without a symbol.
struct Scene {
    Frame frame;
    double x = -1.0, y = -1.0;  // symbol centre, or none
};

// The symbol with its quiet zone on the textured scene, off the frame's centre.
Scene symbolOnTexture(int width, int height, int sizeOption, double moduleSize) {
    // The rendering and the centre below must come from this one set of options, or scan would
    // look for the symbol in the wrong place.
    const FrameOptions o = symbolOptions(width, height, moduleSize);
    const kavtest::ZintSymbol symbol = kavtest::filledSymbol(sizeOption, "bench");
    const Frame rendered = kavtest::renderFrame(symbol, o);
    const double x = kavtest::symbolCentreX(o), y = kavtest::symbolCentreY(o);
    // Half the symbol's side plus the quiet zone, in pixels: 19 modules of 4 pixels give 38, and
    // the quiet zone's modules come on top.
    const double radius = (symbol.size / 2.0 + o.quietZone) * moduleSize;
    return {kavtest::pasted(textured(width, height), rendered, x, y, radius), x, y};
}

// Checks one untimed scan against the scene and then times repeated scans with the same scanner.
// The check keeps a scanner that became fast by missing symbols from reporting a time.
void scan(benchmark::State& state, const Scene& scene) {
    BullsEyeScanner scanner;
    const Frame& f = scene.frame;
    const std::vector<BullsEyeCandidate> found =
        scanner.scan(f.pixels.data(), f.width, f.height, f.width);
    // A real centre lies inside the frame, so a negative x can only be the default.
    const bool expected = scene.x >= 0.0;
    bool hit = false;
    // One candidate within 2 pixels of the centre is enough; further candidates on a symbol scene
    // are accepted.
    for (const BullsEyeCandidate& c : found)
        hit = hit || std::hypot(c.centre.x - scene.x, c.centre.y - scene.y) < 2.0;
    // An error set before the timing loop makes the loop end without running its body.
    if (expected && !hit) state.SkipWithError("symbol not found");
    // Stricter than the symbol case: a single candidate fails the benchmark.
    if (!expected && !found.empty()) state.SkipWithError("candidates on a frame without a symbol");
    for (auto _ : state) {
        // The vector is created and destroyed inside the loop, so the cost of returning the
        // candidates is part of the time.
        std::vector<BullsEyeCandidate> candidates =
            scanner.scan(f.pixels.data(), f.width, f.height, f.width);
        benchmark::DoNotOptimize(candidates);
    }
    state.SetItemsProcessed(state.iterations());
}

// The library calls a benchmark function several times, to settle the iteration count and for each
// repetition. The static scene is built on the first call only, here and in the functions below.
void BM_Vga_Uniform(benchmark::State& state) {
    static const Scene scene{kavtest::uniformFrame(640, 480, 128)};
    scan(state, scene);
}
// The same texture lies behind the symbol scenes of this frame size, so the two times can be set
// against each other.
void BM_Vga_Textured(benchmark::State& state) {
    static const Scene scene{textured(640, 480)};
    scan(state, scene);
}
void BM_Vga_Text(benchmark::State& state) {
    static const Scene scene{kavtest::textFrame(640, 480, 6, 4)};
    scan(state, scene);
}
void BM_Vga_Noise(benchmark::State& state) {
    static const Scene scene{kavtest::noiseFrame(640, 480, 7)};
    scan(state, scene);
}
// About 76 pixels across before the tilt: 19 modules of 4 pixels.
void BM_Vga_TexturedCompactSymbol(benchmark::State& state) {
    static const Scene scene = symbolOnTexture(640, 480, 2, 4.0);
    scan(state, scene);
}
// Hd means 1920x1080 in this group, the same size as FullHd below; bench_recognize uses Hd for
// 1280x720, so equal names do not mean equal frames.
void BM_Hd_Uniform(benchmark::State& state) {
    static const Scene scene{kavtest::uniformFrame(1920, 1080, 128)};
    scan(state, scene);
}
void BM_Hd_Textured(benchmark::State& state) {
    static const Scene scene{textured(1920, 1080)};
    scan(state, scene);
}
void BM_Hd_Text(benchmark::State& state) {
    static const Scene scene{kavtest::textFrame(1920, 1080, 8, 5)};
    scan(state, scene);
}
void BM_Hd_Noise(benchmark::State& state) {
    static const Scene scene{kavtest::noiseFrame(1920, 1080, 9)};
    scan(state, scene);
}
// The compact symbol at 5 pixels a module, about 95 across, in a frame with 6.75 times the pixels
// of the 640x480 one.
void BM_Hd_TexturedCompactSymbol(benchmark::State& state) {
    static const Scene scene = symbolOnTexture(1920, 1080, 2, 5.0);
    scan(state, scene);
}
// The frames of bench_recognize whose whole-frame scan is most of the search's cost.
void BM_Vga_BlurredNoiseSigma3(benchmark::State& state) {
    static const Scene scene{kavtest::blurredNoiseFrame(640, 480, 3.0, 7)};
    scan(state, scene);
}
// Same scene arguments as the benchmark of this name in bench_recognize, so the scan's share of a
// recognize call can be read from the two times.
void BM_Vga_OfficeTextAndTable(benchmark::State& state) {
    static const Scene scene{kavtest::officeScene(640, 480, 3)};
    scan(state, scene);
}
void BM_FullHd_BlurredNoiseSigma3(benchmark::State& state) {
    static const Scene scene{kavtest::blurredNoiseFrame(1920, 1080, 3.0, 11)};
    scan(state, scene);
}
void BM_FullHd_OfficeTextAndTable(benchmark::State& state) {
    static const Scene scene{kavtest::officeScene(1920, 1080, 4)};
    scan(state, scene);
}
// A larger symbol than the compact one: 57 modules of 4 pixels, about 228 across before the tilt.
void BM_Hd_TexturedFullRange57(benchmark::State& state) {
    static const Scene scene = symbolOnTexture(1920, 1080, 14, 4.0);
    scan(state, scene);
}

// Medians of repeated runs: a shared machine's other work stretches a few of them.
const bool registered = [] {
    // Pairs the reported name, without the BM_ prefix, with its function.
    struct Case {
        const char* name;
        void (*run)(benchmark::State&);
    };
    // This list is what registers the benchmarks: a function left out of it never runs. Each runs
    // 15 times, and only aggregates such as the median are printed, not the single runs.
    for (const Case& c :
         {Case{"Vga_Uniform", BM_Vga_Uniform}, Case{"Vga_Textured", BM_Vga_Textured},
          Case{"Vga_Text", BM_Vga_Text}, Case{"Vga_Noise", BM_Vga_Noise},
          Case{"Vga_TexturedCompactSymbol", BM_Vga_TexturedCompactSymbol},
          Case{"Hd_Uniform", BM_Hd_Uniform}, Case{"Hd_Textured", BM_Hd_Textured},
          Case{"Hd_Text", BM_Hd_Text}, Case{"Hd_Noise", BM_Hd_Noise},
          Case{"Hd_TexturedCompactSymbol", BM_Hd_TexturedCompactSymbol},
          Case{"Hd_TexturedFullRange57", BM_Hd_TexturedFullRange57},
          Case{"Vga_BlurredNoiseSigma3", BM_Vga_BlurredNoiseSigma3},
          Case{"Vga_OfficeTextAndTable", BM_Vga_OfficeTextAndTable},
          Case{"FullHd_BlurredNoiseSigma3", BM_FullHd_BlurredNoiseSigma3},
          Case{"FullHd_OfficeTextAndTable", BM_FullHd_OfficeTextAndTable}})
        benchmark::RegisterBenchmark(c.name, c.run)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
    // The value only gives the constant something to hold. Initialising it runs the registration
    // during static initialisation, ahead of the benchmark run.
    return true;
}();

}  // namespace
