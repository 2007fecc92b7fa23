// The symbol's outer edges, found from a mapping that is off by a module or two.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/barcode/SampleMapping.h"
#include "core/barcode/SymbolOutline.h"
#include "core/image/GrayView.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::SampleMapping;
using AztecCore::Barcode::SymbolOutline;
using AztecCore::Image::GrayView;
using AztecCore::Math::PointF;
using AztecCore::Math::Transformation;

GrayView viewOf(const kavtest::Frame& f) {
    return GrayView(f.pixels.data(), f.width, f.height, static_cast<std::size_t>(f.width));
}

// The mapping that puts the symbol's outer corners at (±h, ±h).
Transformation trueMapping(const kavtest::Frame& f, int side) {
    const double h = side / 2.0;
    const auto& c = f.symbolCorners;
    SampleMapping m;
    m.set(PointF(-h, -h), PointF(h, -h), PointF(h, h), PointF(-h, h), PointF(c[0].x, c[0].y), PointF(c[1].x, c[1].y),
          PointF(c[2].x, c[2].y), PointF(c[3].x, c[3].y));
    return m.mapping;
}

// The true mapping after a turn, a scale and a shift in module space: p ↦ true(A p + t).
Transformation misplaced(const Transformation& truth, int side, double turnDegrees, double scale, double du,
                         double dv) {
    const double h = side / 2.0;
    const double a = scale * std::cos(turnDegrees * M_PI / 180.0);
    const double b = scale * std::sin(turnDegrees * M_PI / 180.0);
    const std::array<PointF, 4> p = {PointF(-h, -h), PointF(h, -h), PointF(h, h), PointF(-h, h)};
    std::array<PointF, 4> q;
    for (std::size_t k = 0; k < 4; ++k) {
        const PointF moved(a * p[k].x - b * p[k].y + du, b * p[k].x + a * p[k].y + dv);
        truth.transform(&moved, &q[k]);
    }
    SampleMapping m;
    m.set(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
    return m.mapping;
}

struct OutlineCase {
    const char* name;
    int zintSize;
    double rotation;
    double turn, scale, du, dv;  // how far off the mapping is
    double glareShare;           // of the symbol, over its centre
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OffMapping : public ::testing::TestWithParam<OutlineCase> {};

// Whatever the mapping got wrong by up to two modules, 3° and 8 %, the corners come
// within three quarters of a pixel (a fifth of a module) of the symbol's own, glare over
// the bull's-eye or not.
TEST_P(OffMapping, CornersComeToTheSymbolsOwn) {
    const OutlineCase& c = GetParam();
    kavtest::AztecOptions options;
    options.size = c.zintSize;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec("OUTLINE " + std::to_string(c.zintSize), options);
    ASSERT_TRUE(symbol.ok());
    kavtest::FrameOptions o;
    o.rotation = c.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 9;
    o.glareRadius = kavtest::glareRadiusFor(symbol, c.glareShare);
    const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
    const Transformation off = misplaced(trueMapping(frame, symbol.size), symbol.size, c.turn, c.scale, c.du, c.dv);
    const std::optional<std::array<PointF, 4>> corners = SymbolOutline::corners(viewOf(frame), off, symbol.size);
    ASSERT_TRUE(corners.has_value());
    for (std::size_t k = 0; k < 4; ++k) {
        const PointF truth(frame.symbolCorners[k].x, frame.symbolCorners[k].y);
        EXPECT_LE((*corners)[k].dist(truth), 0.75) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, OffMapping,
    ::testing::Values(OutlineCase{"CompactTwoLayersShifted", 2, 20.0, 0.0, 1.0, 1.5, -1.0, 0.0},
                      OutlineCase{"CompactThreeLayersTurnedAndScaled", 3, 110.0, 3.0, 1.08, -0.5, 2.0, 0.0},
                      OutlineCase{"CompactFourLayersUnderGlare", 4, 200.0, -2.0, 0.94, 2.0, 1.0, 0.15},
                      OutlineCase{"FullRangeThreeLayersUnderGlare", 7, 35.0, 2.0, 1.05, -1.5, -1.5, 0.12}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

// A side far from the symbol's finds no outline: a mode message that names a much
// larger or smaller symbol leaves it alone.
TEST(SymbolOutlineSize, AnotherSideFindsNothing) {
    kavtest::AztecOptions options;
    options.size = 3;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec("OUTLINE 3", options);
    ASSERT_TRUE(symbol.ok());
    kavtest::FrameOptions o;
    o.rotation = 30.0;
    o.blur = 0.5;
    o.noise = 3.0;
    const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
    const Transformation truth = trueMapping(frame, symbol.size);
    EXPECT_TRUE(SymbolOutline::corners(viewOf(frame), truth, symbol.size).has_value());
    for (const int other : {symbol.size - 8, symbol.size + 8}) {
        // The same module size and centre, as a mode message of the other size would give.
        const double scale = static_cast<double>(other) / symbol.size;
        const Transformation sameModules = misplaced(truth, symbol.size, 0.0, 1.0, 0.0, 0.0);
        SampleMapping m;
        const double h = other / 2.0;
        PointF q[4];
        const PointF p[4] = {PointF(-h, -h), PointF(h, -h), PointF(h, h), PointF(-h, h)};
        for (int k = 0; k < 4; ++k) sameModules.transform(&p[k], &q[k]);
        m.set(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
        EXPECT_FALSE(SymbolOutline::corners(viewOf(frame), m.mapping, other).has_value()) << other << " " << scale;
    }
}

// Where a ray's last dark run ends, between two samples; nothing from a ray that ends
// dark, is saturated beyond that run or has no contrast.
TEST(LastDarkEnd, EndsWhereTheLastDarkRunCrossesTheMiddle) {
    struct Case {
        std::vector<int> samples;
        std::optional<double> end;
    };
    const Case cases[] = {
        {{30, 30, 200, 200, 30, 200, 200, 200}, 4.5},
        {{30, 30, 30, 115, 200, 200}, 3.0},
        {{200, 200, 30, 30, 30}, std::nullopt},
        {{30, 30, 250, 200, 200}, std::nullopt},
        {{255, 30, 200, 200}, 1.5},
        {{120, 130, 125, 140, 128}, std::nullopt},
        {{200, 200, 200}, std::nullopt},
        {{30}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> end = SymbolOutline::lastDarkEnd(c.samples);
        ASSERT_EQ(end.has_value(), c.end.has_value()) << ::testing::PrintToString(c.samples);
        if (end) {
            EXPECT_NEAR(*end, *c.end, 1e-9) << ::testing::PrintToString(c.samples);
        }
    }
}

// The outermost ends make the edge; the ends of light outer modules a module inside and a
// speck of clutter beyond do not move it.
TEST(OuterEdge, FollowsTheOutermostEnds) {
    std::vector<SymbolOutline::End> ends;
    for (int m = -8; m <= 8; ++m) {
        const double edge = 8.5 + 0.1 * m;
        ends.push_back({static_cast<double>(m), m % 3 == 0 ? edge - 1.0 : edge + 0.02 * (m % 2)});
    }
    ends.push_back({2.5, 8.5 + 0.25 + 2.0});
    const std::optional<SymbolOutline::Edge> edge = SymbolOutline::outerEdge(ends, 4);
    ASSERT_TRUE(edge.has_value());
    EXPECT_NEAR(edge->offset, 8.5, 0.02);
    EXPECT_NEAR(edge->slope, 0.1, 0.005);
    // Too few ends agree.
    EXPECT_FALSE(SymbolOutline::outerEdge(ends, 40).has_value());
    EXPECT_FALSE(SymbolOutline::outerEdge({}, 3).has_value());
    // An edge that leans too far against the mapping is none.
    std::vector<SymbolOutline::End> leaning;
    for (int m = -8; m <= 8; ++m) leaning.push_back({static_cast<double>(m), 8.5 + 0.6 * m});
    EXPECT_FALSE(SymbolOutline::outerEdge(leaning, 4).has_value());
}

// Nothing to fit: an empty frame, a mapping that is no number, a white frame, a tiny side.
TEST(SymbolOutlineInput, BadInputGivesNothing) {
    const std::vector<std::uint8_t> white(200 * 200, 220);
    const GrayView view(white.data(), 200, 200, 200);
    SampleMapping m;
    m.set(PointF(-7.5, -7.5), PointF(7.5, -7.5), PointF(7.5, 7.5), PointF(-7.5, 7.5), PointF(40, 40), PointF(100, 40),
          PointF(100, 100), PointF(40, 100));
    EXPECT_FALSE(SymbolOutline::corners(GrayView(), m.mapping, 15).has_value());
    EXPECT_FALSE(SymbolOutline::corners(view, m.mapping, 15).has_value());
    EXPECT_FALSE(SymbolOutline::corners(view, m.mapping, 3).has_value());
    Transformation nan = m.mapping;
    nan.c0 = NAN;
    EXPECT_FALSE(SymbolOutline::corners(view, nan, 15).has_value());
    Transformation huge = m.mapping;
    huge.c2 = 1e300;
    EXPECT_FALSE(SymbolOutline::corners(view, huge, 15).has_value());
}

}  // namespace
