// Module decisions under uneven light: the edge of a shadow or the rim of a highlight
// across a module's window. The sampled greys are decided once more by the window's
// ratios when the first reading needed corrections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "barcodereader/LocatedReading.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ModuleSampler.h"
#include "core/image/GrayBuf.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::ModuleSampler;
using Grey = ModuleSampler::GreyGrid;

// A 32 × 32 grid of random dark and light modules (levels 30 and 220), and the
// light that falls on module [x][y] of it.
struct Lit {
    std::string name;
    // Lit module grey from its plain level: the shadow's factor from column 16 on, or
    // a highlight's rim that draws the levels towards white by `lift` more in every
    // column from column 16 on and saturates them from column 23 on.
    double shadow;
    double lift;
};

void PrintTo(const Lit& l, std::ostream* os) { *os << l.name; }

std::vector<std::vector<bool>> randomModules() {
    std::mt19937 engine(3);
    std::vector<std::vector<bool>> dark(32, std::vector<bool>(32));
    for (auto& column : dark)
        for (std::size_t y = 0; y < column.size(); ++y) column[y] = (engine() & 1u) != 0;
    return dark;
}

Grey lit(const std::vector<std::vector<bool>>& dark, const Lit& l) {
    Grey grey(32, std::vector<std::uint32_t>(32));
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            double v = dark[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] ? 30.0 : 220.0;
            if (x >= 16) {
                v *= l.shadow;
                v += std::min(1.0, l.lift * (x - 15)) * (255.0 - v);
            }
            if (x >= 23 && l.lift > 0.0) v = 255.0;
            grey[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(v + 0.5);
        }
    return grey;
}

class UnevenLight : public ::testing::TestWithParam<Lit> {};

// Under a shadow every module is decided right by the ratios, and under a highlight
// every one whose window reaches into the saturated part (a window spans columns
// a - 2 … a + 1, so column 22 here);
// the middle of the extremes gets modules there wrong, which is what the ratios are
// for. (Further out on a highlight's rim, with nothing saturated in reach, the
// ratios are no help: there the first decision stands.)
TEST_P(UnevenLight, RatiosDecideTheModulesBesideTheEdge) {
    const Lit& l = GetParam();
    const auto dark = randomModules();
    const Grey grey = lit(dark, l);
    int byRatio = 0;
    int byExtremes = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            if (grey[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] >= ModuleSampler::saturatedLevel) {
                EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(grey, x, y));
                continue;
            }
            if (l.lift > 0.0 && x + 1 < 23) continue;
            const bool truth = dark[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (ModuleSampler::isModuleDarkInRatio(grey, x, y) != truth) ++byRatio;
            if (ModuleSampler::isModuleDark(grey, x, y) != truth) ++byExtremes;
        }
    EXPECT_EQ(byRatio, 0);
    EXPECT_GE(byExtremes, 5);
}

INSTANTIATE_TEST_SUITE_P(Edges, UnevenLight,
                         ::testing::Values(Lit{"shadow_half", 0.5, 0.0}, Lit{"shadow_third", 0.35, 0.0},
                                           Lit{"highlight_rim", 1.0, 0.12}),
                         [](const ::testing::TestParamInfo<Lit>& info) { return info.param.name; });

TEST(UnevenLight, FlatAndSaturatedWindowsAreLight) {
    Grey flat(8, std::vector<std::uint32_t>(8, 90));
    EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(flat, 3, 3));
    flat[3][3] = 0;  // a black module among grey ones
    EXPECT_TRUE(ModuleSampler::isModuleDarkInRatio(flat, 3, 3));
    Grey white(8, std::vector<std::uint32_t>(8, 255));
    EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(white, 3, 3));
    white[3][3] = 200;  // the only unsaturated value of its window
    EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(white, 3, 3));
    Grey empty;
    EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(empty, 0, 0));
    EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(flat, 8, 0));
    EXPECT_FALSE(ModuleSampler::isModuleDarkInRatio(flat, -1, 2));
}

// --- Shadows over real symbols --------------------------------------------------------

struct ShadowScene {
    std::string name;
    int zintSize;
    double rotation;
    double angle;   // of the shadow's edge
    double offset;  // modules from the centre
    double factor;
    std::uint32_t seed;
};

void PrintTo(const ShadowScene& s, std::ostream* os) { *os << s.name; }

class ShadowOverTheSymbol : public ::testing::TestWithParam<ShadowScene> {};

// A hard shadow edge through the symbol, read from the bull's-eye found on the same
// frame in even light: these needed 11–26 check words before the ratios, and need at
// most one now.
TEST_P(ShadowOverTheSymbol, ReadsWithAtMostOneCorrection) {
    const ShadowScene& s = GetParam();
    kavtest::AztecOptions zint;
    zint.size = s.zintSize;
    const std::string payload = "rate " + std::to_string(s.zintSize);
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
    ASSERT_TRUE(symbol.ok());
    kavtest::FrameOptions o;
    o.rotation = s.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = s.seed;
    const kavtest::Frame twin = kavtest::renderFrame(symbol, o);
    o.shadowFactor = s.factor;
    o.shadowAngle = s.angle;
    o.shadowOffset = s.offset;
    const kavtest::LocatedReading r = kavtest::readFromTwin(twin, kavtest::renderFrame(symbol, o));
    ASSERT_TRUE(r.located);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.payload, payload);
    EXPECT_LE(r.corrections, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ShadowOverTheSymbol,
    ::testing::Values(ShadowScene{"compact27_third", 4, 93.971, 298.414, -6.706, 0.35, 14},
                      ShadowScene{"fullrange37_third", 9, 200.695, 211.669, 4.933, 0.35, 18},
                      ShadowScene{"fullrange45_half", 11, 20.387, 129.664, -8.146, 0.5, 19},
                      ShadowScene{"fullrange57_third", 14, 78.391, 245.372, 10.703, 0.35, 20}),
    [](const ::testing::TestParamInfo<ShadowScene>& info) { return info.param.name; });

// --- The grid under a shadow ----------------------------------------------------------

class ShadowOverTheGrid : public ::testing::TestWithParam<ShadowScene> {};

std::shared_ptr<const AztecCore::Image::GrayBuf> imageOf(const kavtest::Frame& frame) {
    return std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
}

// The crossings tracked under a hard shadow's edge lie where they lie on the same
// frame in even light, to within a third of a module (four pixels a module): the
// reference lines' filters follow the light along each line. Measured against the
// middle of each line's extremes, the lines' shadowed halves read all dark and the
// crossings there came out up to a module off.
TEST_P(ShadowOverTheGrid, CrossingsStayWhereTheyAreInEvenLight) {
    const ShadowScene& s = GetParam();
    kavtest::AztecOptions zint;
    zint.size = s.zintSize;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec("rate " + std::to_string(s.zintSize), zint);
    ASSERT_TRUE(symbol.ok());
    kavtest::FrameOptions o;
    o.rotation = s.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = s.seed;
    const auto even = imageOf(kavtest::renderFrame(symbol, o));
    o.shadowFactor = s.factor;
    o.shadowAngle = s.angle;
    o.shadowOffset = s.offset;
    const auto shadowed = imageOf(kavtest::renderFrame(symbol, o));

    AztecCore::Barcode::BarCodeReader locator;
    locator.setGray(even);
    auto records = locator.findBarcodeSimple();
    const AztecCore::Barcode::BarCode located = *(*records)[0];
    AztecCore::Barcode::BarCode record = located;
    ASSERT_TRUE(locator.readBullsEye(&record));
    auto track = [&](const std::shared_ptr<const AztecCore::Image::GrayBuf>& image) {
        AztecCore::Barcode::BarCode r = record;
        AztecCore::Barcode::BarCodeReader reader;
        reader.setGray(image);
        const auto& c = r.corners;
        using AztecCore::Math::PointF;
        reader.setTransform(PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5), c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(reader.findReferenceGridFullrange(&r));
        return r.referenceGrid;
    };
    const auto inEvenLight = track(even);
    const auto underShadow = track(shadowed);
    const int e = (record.refLines() - 1) / 2 + 1;
    for (int i = 10 - e; i <= 10 + e; ++i)
        for (int j = 10 - e; j <= 10 + e; ++j) {
            const auto& a = inEvenLight[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const auto& b = underShadow[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 4.0 / 3.0) << "crossing [" << i << "][" << j << "]";
        }
}

INSTANTIATE_TEST_SUITE_P(Edges, ShadowOverTheGrid,
                         ::testing::Values(ShadowScene{"fullrange37_across", 9, 200.695, 211.669, 4.933, 0.35, 18},
                                           ShadowScene{"fullrange37_corner", 9, 318.593, 43.256, -3.899, 0.35, 28},
                                           ShadowScene{"fullrange57", 14, 41.449, 337.711, 6.160, 0.35, 10}),
                         [](const ::testing::TestParamInfo<ShadowScene>& info) { return info.param.name; });

}  // namespace
