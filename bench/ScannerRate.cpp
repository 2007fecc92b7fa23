// How often the whole-frame bull's-eye scan finds the symbol, axis by axis, over a seeded
// corpus of zint symbols rendered by the test synthesiser:
//   build/bench/scanner_rate [frames per axis, default 100]
// A frame counts as found when a candidate lies within half a module of the symbol's
// centre; "form" counts the found ones whose form hint is right, missing and wrong, and
// "centre error" is their mean distance from the centre in modules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/barcode/BullsEyeScanner.h"
#include "scanner/ScannerFrames.h"

namespace {

using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::BullsEyeCandidate;
using AztecCore::Barcode::BullsEyeScanner;
using kavtest::Frame;
using kavtest::FrameOptions;

struct Draw {
    std::mt19937 engine;
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(engine);
    }
};

struct Axis {
    const char* name;
    // Changes the base conditions of one frame; sets `invert` for a light-on-dark symbol.
    std::function<void(FrameOptions&, Draw&, bool& invert)> apply;
};

const std::vector<Axis>& axes() {
    static const std::vector<Axis> list = {
        {"base", [](FrameOptions&, Draw&, bool&) {}},
        {"modules 2 px",
         [](FrameOptions& o, Draw&, bool&) {
             o.moduleSize = 2.0;
             o.blur = 0.4;
         }},
        {"modules 2.5 px",
         [](FrameOptions& o, Draw&, bool&) {
             o.moduleSize = 2.5;
             o.blur = 0.5;
         }},
        {"modules 8 px", [](FrameOptions& o, Draw&, bool&) { o.moduleSize = 8.0; }},
        {"tilt 50",
         [](FrameOptions& o, Draw& d, bool&) {
             const double a = d.uniform(0.0, 6.2832);
             o.tiltX = 50.0 * std::cos(a);
             o.tiltY = 50.0 * std::sin(a);
         }},
        {"blur 1.5 (4-6 px)",
         [](FrameOptions& o, Draw&, bool&) {
             o.blur = 1.5;
             o.moduleSize = std::max(o.moduleSize, 4.0);
         }},
        {"blur 1.5 (3 px)",
         [](FrameOptions& o, Draw&, bool&) {
             o.blur = 1.5;
             o.moduleSize = 3.0;
         }},
        {"blur 2.0 (5-6 px)",
         [](FrameOptions& o, Draw&, bool&) {
             o.blur = 2.0;
             o.moduleSize = std::max(o.moduleSize, 5.0);
         }},
        {"noise 20", [](FrameOptions& o, Draw&, bool&) { o.noise = 20.0; }},
        {"contrast 30",
         [](FrameOptions& o, Draw&, bool&) {
             o.dark = 100.0;
             o.light = 130.0;
             o.noise = 2.0;
         }},
        {"inverted", [](FrameOptions&, Draw&, bool& invert) { invert = true; }},
        {"lighting gradient",
         [](FrameOptions& o, Draw& d, bool&) {
             o.gradient = 0.6;
             o.gradientAngle = d.uniform(0.0, 360.0);
         }},
        {"1920x1080",
         [](FrameOptions& o, Draw& d, bool&) {
             o.width = 1920;
             o.height = 1080;
             o.offsetX = d.uniform(-0.4, 0.4) * o.width;
             o.offsetY = d.uniform(-0.4, 0.4) * o.height;
         }},
    };
    return list;
}

// Base conditions: compact 1–4 layers or full-range up to 57 modules, anywhere within 40 %
// of the frame's size from its centre, any turn, tilt up to 25°, mild blur and noise.
FrameOptions baseOptions(Draw& d) {
    FrameOptions o;
    o.moduleSize = d.uniform(2.5, 6.0);
    o.offsetX = d.uniform(-0.4, 0.4) * o.width;
    o.offsetY = d.uniform(-0.4, 0.4) * o.height;
    o.rotation = d.uniform(0.0, 360.0);
    const double a = d.uniform(0.0, 6.2832), tilt = d.uniform(0.0, 25.0);
    o.tiltX = tilt * std::cos(a);
    o.tiltY = tilt * std::sin(a);
    o.blur = d.uniform(0.3, 0.8);
    o.noise = d.uniform(1.0, 5.0);
    o.seed = static_cast<std::uint32_t>(d.engine());
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int sizes[] = {1, 2, 3, 4, 5, 6, 8, 10, 14};
    BullsEyeScanner scanner;
    std::printf("%-20s %9s %11s %14s %11s\n", "axis", "found", "form", "centre error",
                "candidates");
    for (const Axis& axis : axes()) {
        Draw draw{std::mt19937(12345)};
        int found = 0, formRight = 0, formNone = 0;
        double error = 0.0, candidates = 0.0;
        for (int i = 0; i < frames; ++i) {
            const int size = sizes[draw.engine() % 9];
            const kavtest::ZintSymbol symbol = kavtest::filledSymbol(size, std::to_string(i));
            FrameOptions o = baseOptions(draw);
            bool invert = false;
            axis.apply(o, draw, invert);
            Frame frame = kavtest::renderFrame(symbol, o);
            if (invert) frame = kavtest::inverted(frame);
            const std::vector<BullsEyeCandidate> list =
                scanner.scan(frame.pixels.data(), frame.width, frame.height, frame.width);
            candidates += static_cast<double>(list.size());
            const double x = kavtest::symbolCentreX(o), y = kavtest::symbolCentreY(o);
            const BullsEyeCandidate* best = nullptr;
            double nearest = 0.0;
            for (const BullsEyeCandidate& c : list) {
                const double d = std::hypot(c.centre.x - x, c.centre.y - y) / o.moduleSize;
                if (best == nullptr || d < nearest) {
                    best = &c;
                    nearest = d;
                }
            }
            if (best == nullptr || nearest >= 0.5) continue;
            ++found;
            error += nearest;
            const AztecSubtype form =
                symbol.compact ? AztecSubtype::Compact : AztecSubtype::FullRange;
            formRight += best->form == form ? 1 : 0;
            formNone += best->form == AztecSubtype::None ? 1 : 0;
        }
        std::printf("%-20s %4d/%-4d %3d/%d/%-3d %10.3f mod %11.2f\n", axis.name, found, frames,
                    formRight, formNone, found - formRight - formNone,
                    found > 0 ? error / found : 0.0, candidates / frames);
    }
    return 0;
}
