// Thresholds that follow the light: binarised modules under a shadow edge and a glare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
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
