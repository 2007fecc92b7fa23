// Thresholds that follow the light: binarised modules under a shadow edge and a glare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/barcode/ByteScan.h"
#include "core/barcode/LocalThresholds.h"
#include "core/image/GrayView.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::ByteScan;
using AztecCore::Barcode::LocalThresholds;
using AztecCore::Image::GrayView;

struct LightCase {
    const char* name;
    double shadowFactor;
    double glareRadius;  // modules
    bool inverted;
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

// Where the glare is centred, in modules from the central module.
constexpr double kGlareU = 4.0;
constexpr double kGlareV = -5.0;

// An upright symbol of 6-pixel modules centred in a 320 x 240 frame, sharp and nearly
// noiseless but for the light.
kavtest::Frame litSymbol(const kavtest::ZintSymbol& symbol, const LightCase& c) {
    kavtest::FrameOptions o;
    o.width = 320;
    o.height = 240;
    o.moduleSize = 6.0;
    o.noise = 2.0;
    o.inverted = c.inverted;
    o.shadowFactor = c.shadowFactor;
    o.shadowAngle = 30.0;
    o.shadowOffset = 1.0;
    o.glareU = kGlareU;
    o.glareV = kGlareV;
    o.glareRadius = c.glareRadius;
    return kavtest::renderFrame(symbol, o);
}

// Share of the symbol's modules outside the glare's disc whose centre pixel binarised to
// the module's colour (light modules of an inverted rendering count as dark).
double modulesRight(const kavtest::ZintSymbol& symbol, const std::vector<std::uint8_t>& mono, const LightCase& c) {
    const double half = symbol.size * 6.0 / 2.0;
    int right = 0;
    int counted = 0;
    for (int my = 0; my < symbol.size; ++my)
        for (int mx = 0; mx < symbol.size; ++mx) {
            const double du = mx - symbol.size / 2 - kGlareU;
            const double dv = my - symbol.size / 2 - kGlareV;
            if (c.glareRadius > 0 && std::hypot(du, dv) < 1.5 * c.glareRadius + 1.0) continue;
            const int x = static_cast<int>(160 - half + 6.0 * mx + 3.0);
            const int y = static_cast<int>(120 - half + 6.0 * my + 3.0);
            const bool dark = mono[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)] < 128;
            ++counted;
            right += dark == symbol.dark(mx, my) ? 1 : 0;
        }
    return static_cast<double>(right) / counted;
}

class LitModules : public testing::TestWithParam<LightCase> {};

// Under a shadow that halves or thirds the light beyond its edge, and beside a saturated
// glare, every module away from the glare binarises to its colour; a light-on-dark
// rendering read inverted does the same.
TEST_P(LitModules, BinariseToTheirColour) {
    const LightCase& c = GetParam();
    kavtest::AztecOptions options;
    options.size = 3;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("local thresholds"), options);
    ASSERT_TRUE(symbol.ok());
    const kavtest::Frame frame = litSymbol(symbol, c);
    std::vector<std::uint8_t> mono(frame.pixels.size(), 128);
    LocalThresholds local;
    ASSERT_TRUE(local.binarise(GrayView(frame.pixels.data(), frame.width, frame.height, frame.width), 40, 20, 280,
                               220, c.inverted, mono.data()));
    EXPECT_EQ(modulesRight(symbol, mono, c), 1.0);
    if (c.shadowFactor < 1.0 && !c.inverted) {
        // One threshold for the window, half way between its extremes, does not.
        const GrayView view(frame.pixels.data(), frame.width, frame.height, frame.width);
        const ByteScan::GreyRange range = ByteScan::greyRange(view, 40, 20, 279, 219);
        const std::uint32_t mid = (range.minimum + range.maximum) / 2u;
        std::vector<std::uint8_t> plain(frame.pixels.size(), 128);
        ByteScan::quantise(view, 40, 20, 280, 220, {mid, mid, mid}, plain.data());
        EXPECT_LT(modulesRight(symbol, plain, c), 0.95);
    }
    // Outside the window nothing is written.
    EXPECT_EQ(mono[0], 128);
    EXPECT_EQ(mono[static_cast<std::size_t>(220) * 320 + 280], 128);
}

const LightCase kLight[] = {
    {"EvenLight", 1.0, 0.0, false},      {"HalfInShadow", 0.5, 0.0, false}, {"ThirdInShadow", 0.35, 0.0, false},
    {"Glare", 1.0, 2.5, false},          {"ShadowAndGlare", 0.5, 2.5, false}, {"InvertedInShadow", 0.5, 0.0, true},
};

INSTANTIATE_TEST_SUITE_P(Light, LitModules, testing::ValuesIn(kLight),
                         [](const auto& info) { return std::string(info.param.name); });

// A glare over the bull's-eye washes out part of its rings; mirrored through the centre,
// the binarised rings are whole again, and a glare elsewhere (or none) changes nothing.
TEST(LitModules, RingsUnderAGlareAreMirrored) {
    kavtest::AztecOptions options;
    options.size = 2;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("mirror"), options);
    ASSERT_TRUE(symbol.ok());
    kavtest::FrameOptions o;
    o.width = 320;
    o.height = 240;
    o.moduleSize = 6.0;
    o.noise = 2.0;
    o.glareU = 2.0;
    o.glareV = -2.0;
    o.glareRadius = 1.8;
    const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
    const GrayView view(frame.pixels.data(), frame.width, frame.height, frame.width);
    std::vector<std::uint8_t> mono(frame.pixels.size(), 128);
    LocalThresholds local;
    ASSERT_TRUE(local.binarise(view, 40, 20, 280, 220, false, mono.data()));
    ASSERT_TRUE(local.sawGlare());
    // The bull's-eye: modules up to four from the central one, whose centre is at (159.5, 119.5).
    auto ringsRight = [&] {
        int right = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = 160 + 6 * dx - 1;
                const int y = 120 + 6 * dy - 1;
                const bool dark = mono[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)] < 128;
                right += dark == symbol.darkAtCentre(dx, dy) ? 1 : 0;
            }
        return right;
    };
    EXPECT_LT(ringsRight(), 81);
    // A centre far off or not a number mirrors nothing (and is no overflow).
    const std::vector<std::uint8_t> before = mono;
    for (double c : {std::nan(""), 1e300, -1e300, 4e9}) {
        local.mirrorOverGlare(view, c, c, mono.data());
        EXPECT_EQ(before, mono) << c;
    }
    local.mirrorOverGlare(view, 159.5, 119.5, mono.data());
    EXPECT_EQ(ringsRight(), 81);
}

// A window without the contrast of a symbol is left alone.
TEST(LitModules, FlatWindowIsLeftAlone) {
    kavtest::Frame frame = kavtest::uniformFrame(64, 48, 120);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 7) frame.pixels[i] = 130;
    std::vector<std::uint8_t> mono(frame.pixels.size(), 128);
    LocalThresholds local;
    EXPECT_FALSE(local.binarise(GrayView(frame.pixels.data(), 64, 48, 64), 0, 0, 64, 48, false, mono.data()));
    EXPECT_EQ(std::vector<std::uint8_t>(mono.size(), 128), mono);
}

}  // namespace

namespace {

// The thresholds computed the plain way, pixel by pixel: each block's neighbourhood
// scanned afresh from the frame, no vectors, no shared passes. The fast binarisation
// must write exactly what this writes.
struct PlainLevels {
    int low = 255;
    int high = 0;  // lightest unsaturated pixel, 0 when none
    int highSaturated = 0;
    int saturatedCount = 0;
};

PlainLevels plainLevelsOf(const GrayView& frame, int x0, int y0, int x1, int y1) {
    PlainLevels levels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int v = frame.at(x, y);
            levels.low = std::min(levels.low, v);
            levels.highSaturated = std::max(levels.highSaturated, v);
            if (v < LocalThresholds::saturated) levels.high = std::max(levels.high, v);
            else ++levels.saturatedCount;
        }
    return levels;
}

int plainLightest(const PlainLevels& l, int contrast) { return l.high - l.low >= contrast ? l.high : l.highSaturated; }

struct PlainResult {
    bool binarised = false;
    bool glare = false;
};

PlainResult plainBinarise(const GrayView& frame, int x0, int y0, int x1, int y1, bool inverted, std::uint8_t* mono) {
    PlainResult result;
    if (x1 <= x0 || y1 <= y0) return result;
    constexpr int b = LocalThresholds::blockSize;
    const auto blockLeft = [&](int bx) { return x0 + bx * b; };
    const auto blockTop = [&](int by) { return y0 + by * b; };
    const int bw = (x1 - x0 + b - 1) / b;
    const int bh = (y1 - y0 + b - 1) / b;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const PlainLevels own = plainLevelsOf(frame, blockLeft(bx), blockTop(by), std::min(blockLeft(bx + 1), x1),
                                                  std::min(blockTop(by + 1), y1));
            result.glare = result.glare || own.saturatedCount >= 48;
        }
    const PlainLevels window = plainLevelsOf(frame, x0, y0, x1, y1);
    const int windowLight = plainLightest(window, 16);
    if (windowLight - window.low < LocalThresholds::minimumContrast) return result;
    result.binarised = true;
    const int blockContrast = std::max(16, (windowLight - window.low) / 4);
    const int windowThreshold = window.low + (windowLight - window.low) / 4;
    const std::uint8_t lightLevel = inverted ? 0 : 255;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const PlainLevels n = plainLevelsOf(frame, blockLeft(std::max(0, bx - 1)), blockTop(std::max(0, by - 1)),
                                                std::min(blockLeft(bx + 2), x1), std::min(blockTop(by + 2), y1));
            const int light = plainLightest(n, blockContrast);
            const int t = light - n.low >= blockContrast ? n.low + (light - n.low) / 4 : windowThreshold;
            for (int y = blockTop(by); y < std::min(blockTop(by + 1), y1); ++y)
                for (int x = blockLeft(bx); x < std::min(blockLeft(bx + 1), x1); ++x)
                    mono[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width()) + static_cast<std::size_t>(x)] =
                        frame.at(x, y) > t ? lightLevel : static_cast<std::uint8_t>(255 - lightLevel);
        }
    return result;
}

// Frames the thresholds meet: a symbol under a shadow and a glare, noise of every level,
// blurred noise, noise with saturated patches of a glare's size and smaller, and a frame
// of two flat levels whose blocks' thresholds leave no pixel in doubt.
enum class Scene { LitSymbol, Noise, BlurredNoise, SaturatedPatches, TwoLevels };

kavtest::Frame sceneFrame(Scene scene, int width, int height) {
    switch (scene) {
        case Scene::LitSymbol: {
            kavtest::AztecOptions options;
            options.size = 3;
            const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("plain thresholds"), options);
            kavtest::FrameOptions o;
            o.width = width;
            o.height = height;
            o.moduleSize = 5.0;
            o.noise = 3.0;
            o.blur = 0.8;
            o.shadowFactor = 0.4;
            o.shadowAngle = 20.0;
            o.glareU = 3.0;
            o.glareV = -4.0;
            o.glareRadius = 2.5;
            return kavtest::renderFrame(symbol, o);
        }
        case Scene::Noise: return kavtest::noiseFrame(width, height, 7);
        case Scene::BlurredNoise: return kavtest::blurredNoiseFrame(width, height, 3.0, 11);
        case Scene::SaturatedPatches: {
            kavtest::Frame frame = kavtest::noiseFrame(width, height, 5);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool patch = (x / 11 + y / 13) % 3 == 0;
                    std::uint8_t& p = frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                   static_cast<std::size_t>(x)];
                    if (patch) p = static_cast<std::uint8_t>(LocalThresholds::saturated + (x + y) % 6);
                    else p = static_cast<std::uint8_t>(p / 2 + 60);
                }
            return frame;
        }
        case Scene::TwoLevels: {
            kavtest::Frame frame = kavtest::uniformFrame(width, height, 40);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((x / 19 + y / 23) % 2 == 0)
                        frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 200;
            return frame;
        }
    }
    return kavtest::uniformFrame(width, height, 0);
}

struct WindowCase {
    const char* name;
    Scene scene;
    int x0, y0, x1, y1;
    bool inverted;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class PlainThresholds : public testing::TestWithParam<WindowCase> {};

// Every pixel of the window comes out as the plain computation has it, nothing outside
// the window is written, and the refusal and the glare are the plain ones, in windows
// of whole blocks and of part blocks, narrower than a vector and at the frame's edges.
TEST_P(PlainThresholds, BinariseLikeThePlainComputation) {
    const WindowCase& c = GetParam();
    constexpr int width = 240;
    constexpr int height = 180;
    const kavtest::Frame frame = sceneFrame(c.scene, width, height);
    // Rows of the view padded beyond its width, which the binarisation must not read as pixels.
    constexpr int stride = width + 13;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * height, LocalThresholds::saturated + 3);
    for (int y = 0; y < height; ++y)
        std::copy_n(frame.pixels.data() + static_cast<std::size_t>(y) * width, width,
                    padded.data() + static_cast<std::size_t>(y) * stride);
    const GrayView view(padded.data(), width, height, stride);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) * height, 128);
    std::vector<std::uint8_t> mono = expected;
    const PlainResult plain = plainBinarise(view, c.x0, c.y0, c.x1, c.y1, c.inverted, expected.data());
    LocalThresholds local;
    EXPECT_EQ(local.binarise(view, c.x0, c.y0, c.x1, c.y1, c.inverted, mono.data()), plain.binarised);
    EXPECT_EQ(local.sawGlare(), plain.glare);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            ASSERT_EQ(static_cast<int>(mono[i]), static_cast<int>(expected[i])) << "at " << x << ", " << y;
        }
    // A second window through the same object leaves nothing of the first behind.
    std::vector<std::uint8_t> again(expected.size(), 128);
    std::vector<std::uint8_t> fresh(expected.size(), 128);
    plainBinarise(view, 0, 0, width, height, !c.inverted, fresh.data());
    local.binarise(view, 0, 0, width, height, !c.inverted, again.data());
    EXPECT_EQ(again, fresh);
}

const WindowCase kWindows[] = {
    {"SymbolWholeFrame", Scene::LitSymbol, 0, 0, 240, 180, false},
    {"SymbolInverted", Scene::LitSymbol, 0, 0, 240, 180, true},
    {"SymbolOddWindow", Scene::LitSymbol, 21, 9, 220, 170, false},
    {"SymbolNarrowerThanAVector", Scene::LitSymbol, 100, 40, 113, 150, false},
    {"SymbolOnePartBlock", Scene::LitSymbol, 117, 83, 122, 86, false},
    {"NoiseWholeFrame", Scene::Noise, 0, 0, 240, 180, false},
    {"NoiseToTheFrameEdges", Scene::Noise, 3, 5, 240, 180, true},
    {"NoiseOneColumn", Scene::Noise, 239, 0, 240, 180, false},
    {"NoiseOneRow", Scene::Noise, 0, 179, 240, 180, false},
    {"NoiseOnePixel", Scene::Noise, 120, 90, 121, 91, false},
    {"NoiseSeventeenWide", Scene::Noise, 50, 50, 67, 99, false},
    {"NoiseOddSizes", Scene::Noise, 1, 2, 238, 177, false},
    {"BlurredNoise", Scene::BlurredNoise, 0, 0, 240, 180, false},
    {"BlurredNoiseOdd", Scene::BlurredNoise, 13, 7, 226, 179, true},
    {"SaturatedPatches", Scene::SaturatedPatches, 0, 0, 240, 180, false},
    {"SaturatedPatchesOdd", Scene::SaturatedPatches, 5, 3, 197, 151, true},
    {"TwoLevels", Scene::TwoLevels, 0, 0, 240, 180, false},
    {"TwoLevelsOdd", Scene::TwoLevels, 9, 4, 231, 175, true},
    {"FlatCornerOfTwoLevels", Scene::TwoLevels, 0, 0, 19, 23, false},
    {"EmptyWindow", Scene::Noise, 30, 30, 30, 60, false},
};

INSTANTIATE_TEST_SUITE_P(Windows, PlainThresholds, testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using Fold = LocalThresholds::Fold;

struct FoldCase {
    const char* name;
    Fold fold;
    int seed;
    int largest;  // the columns' levels lie in [0, largest]
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

class ColumnFolds : public testing::TestWithParam<FoldCase> {};

// Every twin folds each block's eight columns, in order, into the block's lowest,
// highest or sum, as a plain loop over the columns does.
TEST_P(ColumnFolds, EveryTwinFoldsLikeAPlainLoop) {
    const FoldCase& c = GetParam();
    std::uint32_t state = static_cast<std::uint32_t>(c.seed) * 2654435761u + 1u;
    std::uint8_t pairs[8 * 16];
    for (std::uint8_t& p : pairs) {
        state = state * 1664525u + 1013904223u;
        p = static_cast<std::uint8_t>((state >> 24) % static_cast<std::uint32_t>(c.largest + 1));
    }
    std::uint8_t expected[16];
    for (int b = 0; b < 16; ++b) {
        const std::uint8_t* columns = pairs + 16 * (b / 2) + 8 * (b % 2);
        int folded = columns[0];
        for (int i = 1; i < 8; ++i) {
            if (c.fold == Fold::Lowest) folded = std::min(folded, static_cast<int>(columns[i]));
            else if (c.fold == Fold::Highest) folded = std::max(folded, static_cast<int>(columns[i]));
            else folded += columns[i];
        }
        expected[b] = static_cast<std::uint8_t>(folded);
    }
    using Twin = void (*)(const std::uint8_t*, Fold, std::uint8_t*);
    std::vector<std::pair<const char*, Twin>> twins = {{"chosen", &LocalThresholds::foldColumns},
                                                      {"portable", &LocalThresholds::foldColumnsPortable}};
#if defined(__SSE2__)
    twins.emplace_back("sse2", &LocalThresholds::foldColumnsSse2);
#endif
    for (const auto& twin : twins) {
        std::uint8_t out[16] = {};
        twin.second(pairs, c.fold, out);
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(static_cast<int>(out[b]), static_cast<int>(expected[b])) << twin.first << ", block " << b;
    }
}

const FoldCase kFolds[] = {
    {"LowestOfAnyLevels", Fold::Lowest, 1, 255},    {"LowestOfFewLevels", Fold::Lowest, 2, 3},
    {"HighestOfAnyLevels", Fold::Highest, 3, 255},  {"HighestOfFewLevels", Fold::Highest, 4, 3},
    {"SumOfCounts", Fold::Sum, 5, 8},               {"SumUpToAByte", Fold::Sum, 6, 31},
    {"LowestOfNone", Fold::Lowest, 7, 0},           {"HighestOfNone", Fold::Highest, 8, 0},
};

INSTANTIATE_TEST_SUITE_P(Folds, ColumnFolds, testing::ValuesIn(kFolds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
