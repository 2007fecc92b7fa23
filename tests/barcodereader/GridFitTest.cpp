// The reference grid of full-range symbols: crossings measured by phase filters that
// keep to the symbol, and one perspective mapping fitted to all of them with the
// misplaced ones set aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "barcodereader/LocatedReading.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/CrossingFit.h"
#include "core/barcode/ModuleSampler.h"
#include "core/barcode/ReferenceGrid.h"
#include "core/image/GrayBuf.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::CrossingFit;
using AztecCore::Math::PointF;
using AztecCore::Math::Transformation;

// A perspective view of module space: about 3 px per module, leaning.
Transformation leaningView() {
    Transformation t;
    t.c0 = 3.1;
    t.c1 = 0.4;
    t.c2 = 640.0;
    t.c3 = -0.3;
    t.c4 = 2.9;
    t.c5 = 360.0;
    t.c6 = 0.0011;
    t.c7 = -0.0007;
    return t;
}

PointF through(const Transformation& t, double u, double v) {
    const PointF p(u, v);
    PointF out;
    t.transform(&p, &out);
    return out;
}

// The crossings (16 i, 16 j) of a 5 × 5 block, |i|, |j| <= 2, but the centre.
std::vector<PointF> blockCrossings() {
    std::vector<PointF> all;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i)
            if (i != 0 || j != 0) all.emplace_back(16.0 * i, 16.0 * j);
    return all;
}

TEST(CrossingFit, RecoversThePerspectiveOfTheCrossings) {
    const Transformation view = leaningView();
    CrossingFit fit;
    for (const PointF& m : blockCrossings()) fit.add(m, through(view, m.x, m.y));
    const auto mapping = fit.fit(0.45);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(fit.inliers(), 24u);
    for (double u : {-48.0, 0.0, 48.0})
        for (double v : {-48.0, 0.0, 48.0}) {
            const PointF want = through(view, u, v);
            const PointF got = through(*mapping, u, v);
            EXPECT_NEAR(got.x, want.x, 1e-6) << u << ", " << v;
            EXPECT_NEAR(got.y, want.y, 1e-6) << u << ", " << v;
        }
}

// Two crossings a module and a half off (a filter misled by a data column, say) and
// every other one within a tenth of a module: the two are set aside and the rest fix
// the mapping, out to the ring beyond the block.
TEST(CrossingFit, SetsAsideMisplacedCrossings) {
    const Transformation view = leaningView();
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> jitter(-0.1, 0.1);
    CrossingFit fit;
    for (const PointF& m : blockCrossings()) {
        double u = m.x + jitter(engine);
        double v = m.y + jitter(engine);
        if (m.x == 32.0 && m.y == -16.0) u += 1.5;
        if (m.x == -16.0 && m.y == 32.0) v -= 1.5;
        fit.add(m, through(view, u, v));
    }
    const auto mapping = fit.fit(0.45);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(fit.inliers(), 22u);
    for (const CrossingFit::Crossing& c : fit.crossings()) {
        const bool misplaced = (c.module.x == 32.0 && c.module.y == -16.0) || (c.module.x == -16.0 && c.module.y == 32.0);
        EXPECT_EQ(c.inlier, !misplaced) << c.module.x << ", " << c.module.y;
    }
    // Three px per module: a tenth of a module is 0.3 px.
    for (const PointF& m : {PointF(48, 48), PointF(-48, 16), PointF(0, -48)}) {
        const PointF want = through(view, m.x, m.y);
        const PointF got = through(*mapping, m.x, m.y);
        EXPECT_NEAR(got.x, want.x, 0.5);
        EXPECT_NEAR(got.y, want.y, 0.5);
    }
}

// Glare over one side of a small grid: three neighbouring crossings of the eight
// around the centre misplaced alike. Fitted with all of them, the mapping bends
// towards the three, so that none lies far from it; each lies far from the fit of
// the others, which sets them aside. The bull's-eye's corners count a quarter and
// stay.
TEST(CrossingFit, SetsAsideAClusterOfMisplacedCrossings) {
    const Transformation view = leaningView();
    CrossingFit fit;
    for (const PointF& corner : {PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5)})
        fit.addAnchor(corner, through(view, corner.x, corner.y), 0.25);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            const bool misplaced = (i == 1 && j <= 0) || (i == 0 && j == -1);
            fit.add(PointF(16 * i, 16 * j), through(view, 16 * i - (misplaced ? 0.4 : 0.0), 16 * j - (misplaced ? 1.7 : 0.0)));
        }
    const auto mapping = fit.fit(0.45);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(fit.inliers(), 9u);
    for (const PointF& m : {PointF(32, -32), PointF(-32, 32), PointF(32, 32)}) {
        const PointF want = through(view, m.x, m.y);
        const PointF got = through(*mapping, m.x, m.y);
        EXPECT_NEAR(got.x, want.x, 0.5) << m.x << ", " << m.y;
        EXPECT_NEAR(got.y, want.y, 0.5) << m.x << ", " << m.y;
    }
}

TEST(CrossingFit, TooFewOrCollinearCrossingsFixNoMapping) {
    const Transformation view = leaningView();
    CrossingFit few;
    for (double u : {-16.0, 16.0, 0.0}) few.add(PointF(u, 16), through(view, u, 16));
    EXPECT_FALSE(few.fit(0.45));
    CrossingFit line;
    for (double u : {-32.0, -16.0, 16.0, 32.0, 48.0}) line.add(PointF(u, u), through(view, u, u));
    EXPECT_FALSE(line.fit(0.45));
    CrossingFit same;
    for (int k = 0; k < 6; ++k) same.add(PointF(16, 16), PointF(100, 100));
    EXPECT_FALSE(same.fit(0.45));
    CrossingFit garbage;
    for (const PointF& m : blockCrossings()) garbage.add(m, PointF(NAN, INFINITY));
    const auto none = garbage.fit(0.45);
    EXPECT_FALSE(none);
}

// A filter line cut to the symbol counts its alternation errors as the whole-line
// count does over the same samples.
TEST(ClippedFilterLine, CountsLikeTheWholeLineCount) {
    std::mt19937 engine(11);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int count : {81, 80, 52, 26, 6, 5, 1}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<std::int16_t> line(81);
            std::vector<std::int32_t> whole(static_cast<std::size_t>(count));
            for (int i = 0; i < 81; ++i) {
                // Runs of five with some noise, so that the counts are small and large.
                const int base = ((i + trial) / 5) % 2 ? 200 : 40;
                line[static_cast<std::size_t>(i)] =
                    static_cast<std::int16_t>(trial % 3 == 0 ? grey(engine) : std::clamp(base + grey(engine) / 3 - 40, 0, 255));
            }
            const int first = 81 - count;
            for (int i = 0; i < count; ++i) whole[static_cast<std::size_t>(i)] = line[static_cast<std::size_t>(first + i)];
            EXPECT_EQ(AztecCore::Barcode::ModuleSampler::alternationErrors(line.data() + first, count),
                      AztecCore::Barcode::ReferenceGrid::processPhaseFilter2(&whole, 5))
                << count << " samples, trial " << trial;
        }
    }
}

// A reference line's samples, alternating every module (five samples) between 30 and
// 220, with the light of its second half scaled by `shadow` and drawn towards white by
// `lift`, samples from `saturatedFrom` on at 255.
std::vector<std::int16_t> litLine(double shadow, double lift, int saturatedFrom) {
    std::vector<std::int16_t> line(81);
    for (int i = 0; i < 81; ++i) {
        double v = (i / 5) % 2 ? 220.0 : 30.0;
        if (i >= 40) v = v * shadow + lift * (255.0 - v * shadow);
        if (i >= saturatedFrom) v = 255.0;
        line[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v + 0.5);
    }
    return line;
}

// Across a shadow's edge or into a highlight, the middle of the line's extremes puts
// the far side's samples all on one side; against the light around each sample the
// line alternates as it does in even light. In even light both counts agree.
TEST(LitFilterLine, FollowsTheLightAlongTheLine) {
    using AztecCore::Barcode::ModuleSampler;
    const std::vector<std::int16_t> even = litLine(1.0, 0.0, 81);
    EXPECT_EQ(ModuleSampler::litAlternationErrors(even.data(), 81), 0);
    EXPECT_EQ(ModuleSampler::alternationErrors(even.data(), 81), 0);
    // The saturated samples at the end of the third line read light, which costs a
    // dark module's error there.
    for (const auto& line : {litLine(0.35, 0.0, 81), litLine(1.0, 0.6, 81), litLine(1.0, 0.6, 72)}) {
        EXPECT_LE(ModuleSampler::litAlternationErrors(line.data(), 81), 1);
        EXPECT_GE(ModuleSampler::alternationErrors(line.data(), 81), 3);
    }
    // Off the line, over modules of data, the count stays high.
    std::mt19937 engine(2);
    std::vector<std::int16_t> data(81);
    for (int m = 0; m < 17; ++m) {
        const std::int16_t v = (engine() & 1u) ? 220 : 30;
        for (int i = 5 * m; i < std::min(81, 5 * m + 5); ++i)
            data[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i >= 40 ? v * 0.35 : v);
    }
    EXPECT_GE(ModuleSampler::litAlternationErrors(data.data(), 81), 4);
}

// --- Large symbols on a busy page -------------------------------------------------

struct LargeScene {
    std::string name;
    int layers;
    int width, height;
    double rotation, tiltX, tiltY;
    int quietZone;
    double blur, noise;
    std::uint32_t seed;
};

void PrintTo(const LargeScene& s, std::ostream* os) { *os << s.name; }

// Varied text filling two thirds of what the symbol holds, so that every layer
// carries data.
std::string largePayload(int layers) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 abcdefghijklmnopqrstuvwxyz.-/";
    std::mt19937 engine(static_cast<std::uint32_t>(layers));
    std::string text;
    while (text.size() < 4000) text += alphabet[engine() % alphabet.size()];
    kavtest::AztecOptions zint;
    zint.size = layers + 4;
    std::size_t lo = 1, hi = text.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (kavtest::encodeAztec(text.substr(0, mid), zint).ok())
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.substr(0, lo * 2 / 3);
}

class LargeSymbolOnAPage : public ::testing::TestWithParam<LargeScene> {};

// 105–147-module symbols at 3 px per module, leaning, with no or one module of quiet
// zone among text and ruled tables: the outermost crossings' filters would reach
// into the page, and crossings chained from cell to cell carry each misplacement
// outwards. Such frames needed 7–26 % of the check words; they now need almost none.
TEST_P(LargeSymbolOnAPage, ReadsWithFewCorrections) {
    const LargeScene& s = GetParam();
    const std::string payload = largePayload(s.layers);
    kavtest::AztecOptions zint;
    zint.size = s.layers + 4;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    kavtest::FrameOptions o;
    o.width = s.width;
    o.height = s.height;
    o.moduleSize = 3.0;
    o.rotation = s.rotation;
    o.tiltX = s.tiltX;
    o.tiltY = s.tiltY;
    o.quietZone = s.quietZone;
    o.blur = s.blur;
    o.noise = s.noise;
    o.seed = s.seed;
    const kavtest::Frame frame =
        kavtest::renderFrameOver(symbol, o, kavtest::officeScene(o.width, o.height, o.seed));
    const auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
    BarCodeReader reader;
    reader.setGray(image);
    auto records = reader.findBarcodeSimple();
    BarCode* record = (*records)[0].get();
    ASSERT_TRUE(reader.readBullsEye(record));
    const auto bytes = reader.readModules(record);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), payload);
    EXPECT_LE(AztecDecoder::bugCounter, record->K() / 20) << "of " << record->K() << " check words";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LargeSymbolOnAPage,
    ::testing::Values(LargeScene{"layers21_no_margin", 21, 1280, 720, -7.8, 15.0, -8.0, 0, 1.0, 6.0, 3},
                      LargeScene{"layers27_one_module", 27, 1280, 720, -3.2, 2.0, 2.0, 1, 1.0, 6.0, 5},
                      LargeScene{"layers31_no_margin_turned", 31, 1280, 720, 266.5, -10.0, 13.0, 0, 1.0, 6.0, 7},
                      LargeScene{"layers28_full_hd", 28, 1920, 1080, 176.0, 9.0, -12.0, 1, 1.0, 6.0, 9},
                      LargeScene{"layers22_sharp", 22, 1280, 720, 94.6, -14.0, -9.0, 0, 0.5, 3.0, 11}),
    [](const ::testing::TestParamInfo<LargeScene>& info) { return info.param.name; });

// --- Glare over the grid ------------------------------------------------------------

struct GlareScene {
    std::string name;
    double rotation;
    double glareU, glareV;  // modules from the centre
    double share;           // of the symbol's area
    std::uint32_t seed;
};

void PrintTo(const GlareScene& s, std::ostream* os) { *os << s.name; }

class GlareOverTheGrid : public ::testing::TestWithParam<GlareScene> {};

// A saturated disc over a tenth or a fifth of a 57-module symbol: the reference lines'
// crossings under it cannot be measured or are misplaced; the fit over the others
// still places the grid, and the data read from the bull's-eye found on the same
// frame without the glare decode.
TEST_P(GlareOverTheGrid, DataDecodeFromALocatedBullsEye) {
    const GlareScene& s = GetParam();
    kavtest::AztecOptions zint;
    zint.size = 14;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("rate 14"), zint);
    ASSERT_TRUE(symbol.ok());
    kavtest::FrameOptions o;
    o.rotation = s.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = s.seed;
    const kavtest::Frame twin = kavtest::renderFrame(symbol, o);
    o.glareU = s.glareU;
    o.glareV = s.glareV;
    o.glareRadius = kavtest::glareRadiusFor(symbol, s.share);
    const kavtest::Frame glare = kavtest::renderFrame(symbol, o);
    const kavtest::LocatedReading r = kavtest::readFromTwin(twin, glare);
    ASSERT_TRUE(r.located);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.payload, "rate 14");
}

INSTANTIATE_TEST_SUITE_P(Discs, GlareOverTheGrid,
                         ::testing::Values(GlareScene{"tenth_above", 78.391, -8.037, -17.532, 0.10, 20},
                                           GlareScene{"tenth_below_left", 36.337, -13.761, 13.136, 0.10, 30},
                                           GlareScene{"fifth_right", 41.449, 19.36, -7.935, 0.20, 10}),
                         [](const ::testing::TestParamInfo<GlareScene>& info) { return info.param.name; });

}  // namespace
