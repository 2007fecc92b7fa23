// The bull's-eye's corners fitted to its rings' grey values. With modules of two
// pixels or a steep tilt the ring fill's corners are a pixel or more off, and the mode
// ring beyond them then misses its modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/barcode/BullsEyeFit.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "core/math/LinearAlgebra.h"
#include "core/math/Transformation.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::BullsEyeFit;
using AztecCore::Image::GrayView;
using AztecCore::Math::PointF;

kavtest::ZintSymbol symbolOfSize(int zintSize) {
    kavtest::AztecOptions options;
    options.size = zintSize;
    return kavtest::encodeAztec("FIT " + std::to_string(zintSize), options);
}

GrayView viewOf(const kavtest::Frame& f) {
    return GrayView(f.pixels.data(), f.width, f.height, static_cast<std::size_t>(f.width));
}

// Where the corners of the bull's-eye's outer light ring's corner modules lie, in the
// reader's pixel coordinates (pixel centres at whole numbers), in the symbol's own
// corner order, which the ring pattern does not tell apart from any other turn.
BullsEyeFit::Corners trueCorners(const kavtest::ZintSymbol& symbol, const kavtest::Frame& frame) {
    const double s = symbol.size;
    const auto& c = frame.symbolCorners;
    const auto mapping = AztecCore::Math::LinearAlgebra::calc4PointsTransformation(
        PointF(0, 0), PointF(s, 0), PointF(s, s), PointF(0, s), PointF(c[0].x, c[0].y), PointF(c[1].x, c[1].y),
        PointF(c[2].x, c[2].y), PointF(c[3].x, c[3].y));
    const double k = symbol.compact ? 3.0 : 5.0;
    const PointF modules[4] = {PointF(s / 2 - k, s / 2 - k), PointF(s / 2 + k, s / 2 - k),
                               PointF(s / 2 + k, s / 2 + k), PointF(s / 2 - k, s / 2 + k)};
    BullsEyeFit::Corners corners;
    for (std::size_t i = 0; i < 4; ++i) {
        mapping.transform(&modules[i], &corners[i]);
        corners[i] = PointF(corners[i].x - 0.5, corners[i].y - 0.5);
    }
    return corners;
}

struct Setting {
    const char* name;
    int zintSize;
    double moduleSize;
    double rotation;
    double tiltX;
    double tiltY;
    double blur;
    bool inverted;
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

const Setting kSettings[] = {
    {"compact_2px", 2, 2.0, 21.7, 0.0, 0.0, 0.5, false},
    {"compact_2px_inverted", 3, 2.0, 293.7, 0.0, 0.0, 0.5, true},
    {"compact_tilted", 4, 4.0, 94.0, 46.6, -18.0, 0.5, false},
    {"fullrange_3px_blurred", 7, 3.0, 136.6, 0.0, 0.0, 1.5, false},
    {"fullrange_large_modules", 6, 8.0, 10.0, 20.0, 0.0, 0.5, false},
};

class FittedCorners : public ::testing::TestWithParam<Setting> {};

// Corners a pixel off in different directions come back to within a fifth of a module.
TEST_P(FittedCorners, ComeBackToTheRings) {
    const Setting& s = GetParam();
    const kavtest::ZintSymbol symbol = symbolOfSize(s.zintSize);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    kavtest::FrameOptions o;
    o.moduleSize = s.moduleSize;
    o.rotation = s.rotation;
    o.tiltX = s.tiltX;
    o.tiltY = s.tiltY;
    o.blur = s.blur;
    o.noise = 3.0;
    o.inverted = s.inverted;
    const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
    const BullsEyeFit::Corners truth = trueCorners(symbol, frame);
    BullsEyeFit::Corners corners = truth;
    const double off = std::max(1.0, 0.3 * s.moduleSize);
    const double shifts[4][2] = {{off, 0.0}, {-off, off}, {0.0, -off}, {off, off}};
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] = PointF(corners[i].x + shifts[i][0], corners[i].y + shifts[i][1]);

    ASSERT_TRUE(BullsEyeFit::fit(viewOf(frame), s.inverted, !symbol.compact, corners));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, truth[i].x, 0.2 * s.moduleSize) << "corner " << i;
        EXPECT_NEAR(corners[i].y, truth[i].y, 0.2 * s.moduleSize) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, FittedCorners, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// Without rings there is nothing to fit to: the corners stay where they were.
TEST(FittedCorners, LeaveCornersAloneWithoutRings) {
    const kavtest::Frame flat = kavtest::uniformFrame(200, 200, 128);
    const kavtest::Frame noise = kavtest::noiseFrame(200, 200, 7);
    for (const kavtest::Frame* f : {&flat, &noise}) {
        BullsEyeFit::Corners corners = {PointF(90, 90), PointF(110, 90), PointF(110, 110), PointF(90, 110)};
        const BullsEyeFit::Corners before = corners;
        EXPECT_FALSE(BullsEyeFit::fit(viewOf(*f), false, false, corners));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(corners[i].x, before[i].x);
            EXPECT_EQ(corners[i].y, before[i].y);
        }
    }
}

// A target of squares has rings but no message around them: it is not fitted, where
// the same rings with a mode message around them are.
TEST(FittedCorners, SkipRingsWithAPlainRingAround) {
    kavtest::FrameOptions o;
    o.moduleSize = 3.0;
    o.rotation = 20.0;
    o.blur = 0.5;
    o.noise = 3.0;
    const kavtest::ZintSymbol target = kavtest::concentricSquares(7);
    const kavtest::Frame plain = kavtest::renderFrame(target, o);
    BullsEyeFit::Corners corners = trueCorners(target, plain);
    EXPECT_FALSE(BullsEyeFit::fit(viewOf(plain), false, true, corners));

    const kavtest::ZintSymbol symbol = symbolOfSize(6);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    const kavtest::Frame real = kavtest::renderFrame(symbol, o);
    corners = trueCorners(symbol, real);
    EXPECT_TRUE(BullsEyeFit::fit(viewOf(real), false, true, corners));
}

// Degenerate corners (non-finite, off the frame) are refused without a read past the frame.
TEST(FittedCorners, RefuseDegenerateCorners) {
    const kavtest::Frame flat = kavtest::uniformFrame(50, 50, 40);
    const double nan = std::nan("");
    BullsEyeFit::Corners corners = {PointF(nan, 0), PointF(10, 0), PointF(10, 10), PointF(0, 10)};
    EXPECT_FALSE(BullsEyeFit::fit(viewOf(flat), false, true, corners));
    BullsEyeFit::Corners far = {PointF(1e9, 1e9), PointF(1e9 + 10, 1e9), PointF(1e9 + 10, 1e9 + 10),
                                PointF(1e9, 1e9 + 10)};
    EXPECT_FALSE(BullsEyeFit::fit(viewOf(flat), false, true, far));
}

// Camera frames whose ring-fill corners were too far off for the mode ring (compact
// symbols of two-pixel modules), or for the outer layers of a compact symbol of four
// layers, whose data is then sampled once more through the fitted corners.
TEST(FittedCorners, LetTheCameraPathReadSmallModules) {
    struct Case {
        int zintSize;
        double moduleSize, rotation, tiltX, tiltY;
    };
    for (const Case& c : {Case{1, 2.0, 293.7, 0.0, 0.0}, Case{3, 2.0, 21.7, 0.0, 0.0}, Case{4, 2.0, 1.8, 0.0, 0.0},
                          Case{4, 2.0, 310.0, 0.0, 0.0}, Case{4, 4.0, 310.0, 38.4, -11.3}}) {
        const kavtest::ZintSymbol symbol = symbolOfSize(c.zintSize);
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        kavtest::FrameOptions o;
        o.moduleSize = c.moduleSize;
        o.rotation = c.rotation;
        o.tiltX = c.tiltX;
        o.tiltY = c.tiltY;
        o.blur = 0.5;
        o.noise = 3.0;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
        auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
        AztecCore::Barcode::ImageProcessor processor;
        std::string status;
        EXPECT_EQ(processor.readAztecCamera(std::move(image), status), 2) << c.zintSize << ": " << status;
        EXPECT_EQ(processor.getMessageString(), "FIT " + std::to_string(c.zintSize));
    }
}

// Blurred with sigma 2, the centre module of a symbol of four-pixel modules reads lighter
// than the rings round it, so that no ring fill finds the corners: the whole-frame
// candidate's centre and module size seed the fit.
TEST(FittedCorners, SeededFromTheFrameScanReadBlurredSymbols) {
    struct Case {
        int zintSize;
        double rotation;
    };
    for (const Case& c : {Case{1, 12.0}, Case{3, 160.0}, Case{4, 47.5}, Case{5, 301.0}, Case{7, 88.0}}) {
        const kavtest::ZintSymbol symbol = symbolOfSize(c.zintSize);
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        kavtest::FrameOptions o;
        o.moduleSize = 4.0;
        o.rotation = c.rotation;
        o.blur = 2.0;
        o.noise = 3.0;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
        auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
        AztecCore::Barcode::ImageProcessor processor;
        std::string status;
        EXPECT_EQ(processor.readAztecCamera(std::move(image), status), 2) << c.zintSize << ": " << status;
        EXPECT_EQ(processor.getMessageString(), "FIT " + std::to_string(c.zintSize));
    }
}

}  // namespace
