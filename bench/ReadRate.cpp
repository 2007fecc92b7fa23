// Where the reader's limits lie: the read rate and mean time per frame along
// each distortion axis, one axis at a time, over a fixed seeded corpus.
//
//   read_rate [frames-per-step]     (default 30)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reader/KavBarcodeReader.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::FrameOptions;

struct Sample {
    kavtest::ZintSymbol symbol;
    std::string payload;
};

// Compact 1–4 layers and full-range symbols up to 57 modules, which fit a
// 640×480 frame at the baseline module size in any turn.
std::vector<Sample> corpus() {
    std::vector<Sample> samples;
    for (int sizeOption : {1, 2, 3, 4, 5, 6, 7, 9, 11, 14}) {
        kavtest::AztecOptions options;
        options.size = sizeOption;
        // Short enough for the one-layer compact symbol, which holds the least.
        const std::string payload = "rate " + std::to_string(sizeOption);
        kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, options);
        if (!symbol.ok()) {
            std::fprintf(stderr, "zint cannot encode sample %d: %s\n", sizeOption,
                         symbol.errorText.c_str());
            std::exit(2);
        }
        samples.push_back({std::move(symbol), payload});
    }
    return samples;
}

// The undistorted setting of frame i; each frame keeps its own turn and
// direction of offset and tilt across all steps.
struct Baseline {
    FrameOptions options;
    double direction;  // radians, for the offset and the tilt axes
};

Baseline baseline(int frameIndex) {
    std::mt19937 engine(static_cast<std::uint32_t>(1000 + frameIndex));
    std::uniform_real_distribution<double> turn(0.0, 360.0);
    Baseline b;
    b.options.width = 640;
    b.options.height = 480;
    b.options.moduleSize = 4.0;
    b.options.rotation = turn(engine);
    b.options.blur = 0.5;
    b.options.noise = 3.0;
    b.options.seed = static_cast<std::uint32_t>(frameIndex + 1);
    b.direction = turn(engine) * 3.14159265358979 / 180.0;
    return b;
}

struct Step {
    std::string label;
    std::function<void(Baseline&)> apply;
};

struct Axis {
    std::string name;
    std::vector<Step> steps;
};

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::vector<Axis> axes() {
    std::vector<Axis> all;
    Axis module{"module size", {}};
    for (double px : {2.0, 2.5, 3.0, 4.0, 6.0, 8.0})
        module.steps.push_back({fixed(px, 1) + " px", [px](Baseline& b) { b.options.moduleSize = px; }});
    all.push_back(module);

    Axis rotation{"rotation", {}};
    for (double deg : {0.0, 10.0, 30.0, 45.0, 90.0, 135.0, 200.0, 315.0})
        rotation.steps.push_back({fixed(deg, 0) + " deg", [deg](Baseline& b) { b.options.rotation = deg; }});
    all.push_back(rotation);

    Axis tilt{"tilt", {}};
    for (double deg : {0.0, 10.0, 20.0, 30.0, 40.0, 50.0})
        tilt.steps.push_back({fixed(deg, 0) + " deg", [deg](Baseline& b) {
                                  b.options.tiltX = deg * std::cos(b.direction);
                                  b.options.tiltY = deg * std::sin(b.direction);
                              }});
    all.push_back(tilt);

    Axis blur{"blur", {}};
    for (double sigma : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5})
        blur.steps.push_back({"sigma " + fixed(sigma, 1), [sigma](Baseline& b) { b.options.blur = sigma; }});
    all.push_back(blur);

    Axis noise{"noise", {}};
    for (double sigma : {0.0, 5.0, 10.0, 20.0, 30.0, 45.0})
        noise.steps.push_back({"sigma " + fixed(sigma, 0), [sigma](Baseline& b) { b.options.noise = sigma; }});
    all.push_back(noise);

    Axis contrast{"contrast", {}};
    for (double span : {190.0, 120.0, 80.0, 50.0, 30.0, 15.0})
        contrast.steps.push_back({fixed(span, 0) + " levels", [span](Baseline& b) {
                                      b.options.dark = 128.0 - span / 2.0;
                                      b.options.light = 128.0 + span / 2.0;
                                  }});
    all.push_back(contrast);

    Axis offset{"offset", {}};
    for (double px : {0.0, 10.0, 25.0, 40.0, 55.0, 80.0})
        offset.steps.push_back({fixed(px, 0) + " px", [px](Baseline& b) {
                                    b.options.offsetX = px * std::cos(b.direction);
                                    b.options.offsetY = px * std::sin(b.direction);
                                }});
    all.push_back(offset);

    Axis frameSize{"frame size", {}};
    for (const auto& wh : {std::pair<int, int>{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}})
        frameSize.steps.push_back({std::to_string(wh.first) + "x" + std::to_string(wh.second),
                                   [wh](Baseline& b) {
                                       b.options.width = wh.first;
                                       b.options.height = wh.second;
                                   }});
    all.push_back(frameSize);
    return all;
}

struct Result {
    int read = 0;
    int frames = 0;
    double milliseconds = 0.0;
};

Result runStep(const Step& step, const std::vector<Sample>& samples, int frames) {
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    Result result;
    for (int i = 0; i < frames; ++i) {
        const Sample& sample = samples[static_cast<std::size_t>(i) % samples.size()];
        Baseline b = baseline(i);
        step.apply(b);
        const kavtest::Frame frame = kavtest::renderFrame(sample.symbol, b.options);
        const auto start = std::chrono::steady_clock::now();
        const std::string text = reader->recognize(frame.pixels, frame.width, frame.height);
        const auto stop = std::chrono::steady_clock::now();
        result.milliseconds += std::chrono::duration<double, std::milli>(stop - start).count();
        result.read += text == sample.payload ? 1 : 0;
        ++result.frames;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::vector<Sample> samples = corpus();
    std::printf("%d frames per step; baseline 640x480, 4 px modules, random turn, blur 0.5, "
                "noise 3, levels 30/220\n\n",
                frames);
    std::printf("%-12s %-14s %8s %10s\n", "axis", "step", "read %", "ms/frame");
    for (const Axis& axis : axes()) {
        for (const Step& step : axis.steps) {
            const Result r = runStep(step, samples, frames);
            std::printf("%-12s %-14s %8.1f %10.3f\n", axis.name.c_str(), step.label.c_str(),
                        100.0 * r.read / r.frames, r.milliseconds / r.frames);
            std::fflush(stdout);
        }
    }
    return 0;
}
