// Speed of the photo pipeline on large colour photos with and without a symbol,
// and on busy scenes (documents, desks, other codes) of 640x480 to 1920x1080;
// busy_slowest reads all the busy scenes once and reports the slowest.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
    kavtest::PhotoScene kind = kavtest::PhotoScene::Clutter;
    double rotation = 0.0;
};

void loadScene(const Scene& s, RGBBuf& image) {
    kavtest::PhotoOptions options;
    options.scene = s.kind;
    options.rotation = s.rotation;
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
        // Kept for the label, which also keeps the call; DoNotOptimize on the
        // int itself left it 0 in sanitizer builds.
        stage = processor.readAztecPhoto(&image, status);
    }
    state.SetLabel("stage " + std::to_string(stage) + ": " + status);
}

struct BusyScene {
    std::string name;
    Scene scene;
};

// Every kind of busy scene at three sizes, with a symbol (a different one per
// kind, off the centre, turned) and without.
std::vector<BusyScene> busyScenes() {
    struct Kind {
        const char* name;
        kavtest::PhotoScene kind;
        int sizeOption;
    };
    const Kind kinds[] = {{"document", kavtest::PhotoScene::Document, 3},
                          {"desk", kavtest::PhotoScene::Desk, 6},
                          {"barcodes", kavtest::PhotoScene::Barcodes, 11}};
    struct Size {
        const char* name;
        int width, height;
    };
    const Size sizes[] = {{"vga", 640, 480}, {"hd", 1280, 720}, {"fullhd", 1920, 1080}};
    std::vector<BusyScene> scenes;
    std::uint32_t seed = 21;
    for (const Kind& k : kinds) {
        for (const Size& z : sizes) {
            for (bool withSymbol : {true, false}) {
                Scene s{z.width, z.height, withSymbol ? k.sizeOption : 0, 3.5, 0.3 * z.width, 0.6 * z.height, seed++,
                        k.kind, 17.0};
                scenes.push_back({std::string(k.name) + "_" + z.name + (withSymbol ? "_symbol" : "_no_symbol"), s});
            }
        }
    }
    return scenes;
}

// Reads every busy scene once per iteration; the slowest and the mean picture.
void readAllBusyScenes(benchmark::State& state) {
    const std::vector<BusyScene> scenes = busyScenes();
    std::vector<std::unique_ptr<RGBBuf>> images;
    for (const BusyScene& s : scenes) {
        images.push_back(std::make_unique<RGBBuf>());
        loadScene(s.scene, *images.back());
    }
    ImageProcessor processor;
    std::string status;
    double slowest = 0.0, total = 0.0;
    std::string slowestName;
    for (auto _ : state) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(processor.readAztecPhoto(images[i].get(), status));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total += ms;
            if (ms > slowest) {
                slowest = ms;
                slowestName = scenes[i].name;
            }
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["mean_ms"] = total / (static_cast<double>(state.iterations()) * images.size());
    state.SetLabel("slowest: " + slowestName);
}

const bool busyScenesRegistered = [] {
    for (const BusyScene& s : busyScenes()) {
        const Scene scene = s.scene;
        benchmark::RegisterBenchmark(("busy_" + s.name).c_str(), [scene](benchmark::State& state) {
            readPhoto(state, scene);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("busy_slowest", readAllBusyScenes)->Unit(benchmark::kMillisecond)->Iterations(1);
    return true;
}();

}  // namespace

// A full-range symbol of 3 pixels per module, read where the finder points.
BENCHMARK_CAPTURE(readPhoto, hd_symbol, Scene{1920, 1080, 6, 3.0, 1400, 300, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPhoto, hd_no_symbol, Scene{1920, 1080, 0, 0, 0, 0, 1})->Unit(benchmark::kMillisecond);
// A compact symbol of 1.3 pixels per module: read only in the rescaled cut-out.
BENCHMARK_CAPTURE(readPhoto, 12mp_rescaled_symbol, Scene{4000, 3000, 4, 1.3, 2900, 900, 9})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPhoto, 12mp_no_symbol, Scene{4000, 3000, 0, 0, 0, 0, 1})->Unit(benchmark::kMillisecond);
