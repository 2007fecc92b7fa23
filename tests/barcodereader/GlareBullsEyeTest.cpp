// A bull's-eye partly washed out by a glare, located by the greys the glare left of its
// rings; and the tests that keep that search off frames without a glare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "barcodereader/GlareFrames.h"
#include "core/barcode/GlareBullsEye.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::GlareBullsEye;
using AztecCore::Image::GrayView;
using AztecCore::Math::PointF;

kavtest::ZintSymbol symbolOfSize(int zintSize) {
    kavtest::AztecOptions options;
    options.size = zintSize;
    return kavtest::encodeAztec("GLARE " + std::to_string(zintSize), options);
}

GrayView viewOf(const kavtest::Frame& f) {
    return GrayView(f.pixels.data(), f.width, f.height, static_cast<std::size_t>(f.width));
}

// The central module's centre in the reader's pixel coordinates (pixel centres at whole
// numbers).
PointF trueCentre(const kavtest::Frame& f) {
    const auto& c = f.symbolCorners;
    return PointF((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0 - 0.5, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0 - 0.5);
}

PointF centreOf(const GlareBullsEye::Corners& c) {
    return PointF((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0);
}

struct GlareSetting {
    const char* name;
    int zintSize;
    double rotation;
    double u;  // glare centre, modules from the central module
    double v;
    double share;  // of the symbol's area
};

void PrintTo(const GlareSetting& s, std::ostream* os) { *os << s.name; }

kavtest::Frame glareFrame(const GlareSetting& s, const kavtest::ZintSymbol& symbol) {
    kavtest::FrameOptions o;
    o.rotation = s.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 4;
    o.glareU = s.u;
    o.glareV = s.v;
    o.glareRadius = kavtest::glareRadiusFor(symbol, s.share);
    return kavtest::renderFrame(symbol, o);
}

class UnderGlare : public ::testing::TestWithParam<GlareSetting> {};

// From a seed a few modules off, one of the places lies on the central module, and its
// fit puts the corners' centre within a third of a module and their size within 4 %:
// close enough for the mode ring beyond them. A plain fit of the rings' greys is pulled
// into the glare, whose pixels read lighter than any light ring.
TEST_P(UnderGlare, PlacesFindTheCentralModule) {
    const GlareSetting& s = GetParam();
    const kavtest::ZintSymbol symbol = symbolOfSize(s.zintSize);
    const kavtest::Frame frame = glareFrame(s, symbol);
    const GrayView view = viewOf(frame);
    const PointF truth = trueCentre(frame);
    const PointF seed(truth.x + 7.0, truth.y - 5.0);
    ASSERT_TRUE(GlareBullsEye::glareNear(view, seed, 40.0));
    const double module = GlareBullsEye::runModuleSize(view, seed, 80);
    ASSERT_GE(module, 3.0);
    ASSERT_LE(module, 5.0);
    bool found = false;
    for (const GlareBullsEye::Place& place : GlareBullsEye::places(view, false, seed, module)) {
        const GlareBullsEye::Corners corners = GlareBullsEye::fitted(view, false, place, !symbol.compact, true);
        const double side = corners[0].dist(corners[1]) / (symbol.compact ? 6.0 : 10.0);
        if (centreOf(corners).dist(truth) <= 4.0 / 3.0 && std::fabs(side - 4.0) <= 0.16) found = true;
    }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Discs, UnderGlare,
                         ::testing::Values(GlareSetting{"CompactTwoLayersCore", 2, 25.0, 2.1, -2.1, 0.10},
                                           GlareSetting{"CompactThreeLayersRim", 3, 140.0, 3.5, -3.6, 0.10},
                                           GlareSetting{"FullRangeThreeLayersCore", 7, 30.0, -3.0, 3.5, 0.10}),
                         [](const ::testing::TestParamInfo<GlareSetting>& info) { return info.param.name; });

// The symbol's module size in pixels and the turn of its rows, within a quarter turn.
struct SymbolAxes {
    PointF along;  // one module along the rows, in pixels
    double module;
    double turn;
};

SymbolAxes axesOf(const kavtest::Frame& f, const kavtest::ZintSymbol& symbol) {
    const auto& c = f.symbolCorners;
    const double dx = c[1].x - c[0].x, dy = c[1].y - c[0].y;
    const double module = std::hypot(dx, dy) / symbol.size;
    const double quarter = M_PI / 2.0;
    const double turn = std::fmod(std::fmod(std::atan2(dy, dx), quarter) + quarter, quarter);
    return {PointF(dx / symbol.size, dy / symbol.size), module, turn};
}

// A glare over one side of a full-range bull's-eye's centre leaves its inner rings alike
// two modules further from the glare: from a place there, the place two modules back
// towards the glare is offered, within a module of the true centre. In even light the
// true centre's rings show best where they are, and nothing is offered.
TEST(HiddenCentres, TheCentreTwoModulesUnderTheGlare) {
    const kavtest::ZintSymbol symbol = symbolOfSize(7);
    for (double rotation : {0.0, 20.0, 200.0}) {
        GlareSetting s{"", 7, rotation, -4.0, 0.0, 0.08};
        const kavtest::Frame glared = glareFrame(s, symbol);
        const SymbolAxes axes = axesOf(glared, symbol);
        const PointF truth = trueCentre(glared);
        const GlareBullsEye::Place off{PointF(truth.x + 2.0 * axes.along.x, truth.y + 2.0 * axes.along.y), axes.turn,
                                       axes.module, 0.0};
        const std::vector<GlareBullsEye::Place> hidden = GlareBullsEye::hiddenCentres(viewOf(glared), false, off);
        ASSERT_EQ(hidden.size(), 1u) << rotation;
        EXPECT_LE(hidden[0].centre.dist(truth), axes.module) << rotation;

        s.share = 0.0;
        const kavtest::Frame plain = glareFrame(s, symbol);
        const GlareBullsEye::Place atCentre{trueCentre(plain), axes.turn, axes.module, 0.0};
        EXPECT_TRUE(GlareBullsEye::hiddenCentres(viewOf(plain), false, atCentre).empty()) << rotation;
    }
}

using kavtest::GlareFrame;

class GlareOverCentre : public ::testing::TestWithParam<GlareFrame> {};

// Each of these full-range symbols failed before: the glare over the bull's-eye's centre
// left the search's places two modules off it, where the mode message read as a compact
// one or not at all.
TEST_P(GlareOverCentre, CameraFrameReads) {
    EXPECT_TRUE(kavtest::readsItsPayload(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Discs, GlareOverCentre,
    ::testing::Values(GlareFrame{"FullRangeOneLayer", 5, 20.0, 0.20, 90.0, 0.15},
                      GlareFrame{"FullRangeThreeLayers", 7, 200.0, 0.15, 315.0, 0.15},
                      GlareFrame{"FullRangeSixLayers", 10, 20.0, 0.15, 0.0, 0.25}),
    [](const ::testing::TestParamInfo<GlareFrame>& info) { return info.param.name; });

// Scattered saturated pixels (noise, specks of texture) and a symbol in even light are
// no glare: the search never runs there.
TEST(GlareNear, OnlyASaturatedPatchCounts) {
    const kavtest::ZintSymbol symbol = symbolOfSize(3);
    kavtest::FrameOptions o;
    o.noise = 3.0;
    const kavtest::Frame plain = kavtest::renderFrame(symbol, o);
    const PointF centre(plain.width / 2.0, plain.height / 2.0);
    EXPECT_FALSE(GlareBullsEye::glareNear(viewOf(plain), centre, 80.0));

    kavtest::Frame noise = plain;
    std::mt19937 engine(5);
    for (std::uint8_t& p : noise.pixels) p = static_cast<std::uint8_t>(engine() & 0xffu);
    EXPECT_FALSE(GlareBullsEye::glareNear(viewOf(noise), centre, 80.0));

    const kavtest::Frame glare = glareFrame({"", 3, 0.0, 3.0, 3.0, 0.05}, symbol);
    EXPECT_TRUE(GlareBullsEye::glareNear(viewOf(glare), centre, 80.0));
    // Farther than the disc's reach from the point, it is not near.
    EXPECT_FALSE(GlareBullsEye::glareNear(viewOf(glare), PointF(centre.x - 120.0, centre.y - 120.0), 40.0));
}

TEST(RunModuleSize, IsAboutAModuleOnASymbol) {
    const kavtest::ZintSymbol symbol = symbolOfSize(9);
    for (double moduleSize : {3.0, 4.0, 6.0}) {
        kavtest::FrameOptions o;
        o.moduleSize = moduleSize;
        o.rotation = 10.0;
        o.blur = 0.5;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
        const double m = GlareBullsEye::runModuleSize(viewOf(frame), trueCentre(frame), 80);
        EXPECT_GE(m, moduleSize - 1.0) << moduleSize;
        EXPECT_LE(m, moduleSize + 1.0) << moduleSize;
    }
}

// Nothing to search in: an empty frame, a seed or module size that is no number.
TEST(GlareBullsEyeInput, BadInputGivesNothing) {
    const GrayView empty;
    EXPECT_TRUE(GlareBullsEye::places(empty, false, PointF(10, 10), 4.0).empty());
    EXPECT_FALSE(GlareBullsEye::glareNear(empty, PointF(10, 10), 20.0));
    EXPECT_EQ(GlareBullsEye::runModuleSize(empty, PointF(10, 10), 20), 0.0);
    const std::vector<std::uint8_t> pixels(64 * 64, 255);
    const GrayView white(pixels.data(), 64, 64, 64);
    EXPECT_TRUE(GlareBullsEye::places(white, false, PointF(NAN, 10), 4.0).empty());
    EXPECT_TRUE(GlareBullsEye::places(white, false, PointF(10, 10), NAN).empty());
    EXPECT_TRUE(GlareBullsEye::places(white, false, PointF(10, 10), 1e9).empty());
    // All saturated: no ring shows anywhere.
    EXPECT_TRUE(GlareBullsEye::places(white, false, PointF(32, 32), 4.0).empty());
    EXPECT_FALSE(GlareBullsEye::glareNear(white, PointF(1e300, 10), 20.0));
    EXPECT_EQ(GlareBullsEye::runModuleSize(white, PointF(-1e300, 10), 20), 0.0);
    EXPECT_TRUE(GlareBullsEye::hiddenCentres(empty, false, {PointF(10, 10), 0.0, 4.0, 0.0}).empty());
    EXPECT_TRUE(GlareBullsEye::hiddenCentres(white, false, {PointF(NAN, 10), 0.0, 4.0, 0.0}).empty());
    EXPECT_TRUE(GlareBullsEye::hiddenCentres(white, false, {PointF(10, 10), NAN, 4.0, 0.0}).empty());
    EXPECT_TRUE(GlareBullsEye::hiddenCentres(white, false, {PointF(10, 10), 0.0, 1e9, 0.0}).empty());
    EXPECT_TRUE(GlareBullsEye::hiddenCentres(white, false, {PointF(1e300, -1e300), 0.0, 4.0, 0.0}).empty());
}

}  // namespace
