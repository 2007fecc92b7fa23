// Speed of the photo pipeline on large colour photos with and without a symbol.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "core/barcode/ImageProcessor.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::RGBBuf;

kavtest::ZintSymbol benchSymbol(int sizeOption) {
    kavtest::AztecOptions options;
    options.size = sizeOption;
    return kavtest::encodeAztec("Photo benchmark " + std::to_string(sizeOption), options);
}

struct Scene {
    int width;
    int height;
    int sizeOption;  // 0: no symbol
    double moduleSize;
    double centreX;
    double centreY;
    std::uint32_t seed;
};

void loadScene(const Scene& s, RGBBuf& image) {
    kavtest::PhotoOptions options;
    options.width = s.width;
    options.height = s.height;
    options.centreX = s.centreX;
    options.centreY = s.centreY;
    options.moduleSize = s.moduleSize;
    options.seed = s.seed;
    if (s.sizeOption == 0) {
        kavtest::loadPhoto(kavtest::renderPhoto(nullptr, options), image);
    } else {
        const kavtest::ZintSymbol symbol = benchSymbol(s.sizeOption);
        kavtest::loadPhoto(kavtest::renderPhoto(&symbol, options), image);
    }
}

void readPhoto(benchmark::State& state, const Scene& scene) {
    RGBBuf image;
    loadScene(scene, image);
    ImageProcessor processor;
    std::string status;
    int stage = 0;
    for (auto _ : state) {
        stage = processor.readAztecPhoto(&image, status);
        benchmark::DoNotOptimize(stage);
    }
    state.SetLabel("stage " + std::to_string(stage) + ": " + status);
}

}  // namespace

// A full-range symbol of 3 pixels per module, read where the finder points.
BENCHMARK_CAPTURE(readPhoto, hd_symbol, Scene{1920, 1080, 6, 3.0, 1400, 300, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPhoto, hd_no_symbol, Scene{1920, 1080, 0, 0, 0, 0, 1})->Unit(benchmark::kMillisecond);
// A compact symbol of 1.3 pixels per module: read only in the rescaled cut-out.
BENCHMARK_CAPTURE(readPhoto, 12mp_rescaled_symbol, Scene{4000, 3000, 4, 1.3, 2900, 900, 9})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPhoto, 12mp_no_symbol, Scene{4000, 3000, 0, 0, 0, 0, 1})->Unit(benchmark::kMillisecond);
