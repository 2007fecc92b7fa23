// The end-to-end tests are only as good as the frames they read: these pin
// down where the synthesiser puts each module.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::Frame;
using kavtest::FrameOptions;

const kavtest::ZintSymbol& helloSymbol() {
    static const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("synthesiser"));
    return symbol;
}

FrameOptions sharp(double moduleSize) {
    FrameOptions o;
    o.moduleSize = moduleSize;
    o.dark = 30.0;
    o.light = 220.0;
    return o;
}

// Grey level at the centre of the pixel that holds module-space offset (du, dv)
// from the central module, for an upright symbol at the frame centre.
int levelAtOffset(const Frame& frame, double moduleSize, double du, double dv) {
    const int x = static_cast<int>(std::floor(frame.width / 2.0 + du * moduleSize));
    const int y = static_cast<int>(std::floor(frame.height / 2.0 + dv * moduleSize));
    return frame.at(x, y);
}

TEST(FrameSynthesizer, ModulesLandOnTheirPixels) {
    const kavtest::ZintSymbol& s = helloSymbol();
    ASSERT_TRUE(s.ok());
    const Frame frame = kavtest::renderFrame(s, sharp(5.0));
    const int h = s.size / 2;
    for (int row = 0; row < s.size; ++row)
        for (int col = 0; col < s.size; ++col)
            ASSERT_EQ(levelAtOffset(frame, 5.0, col - h, row - h), s.dark(col, row) ? 30 : 220)
                << col << "," << row;
    // Quiet zone and beyond are light.
    EXPECT_EQ(levelAtOffset(frame, 5.0, -h - 2, 0), 220);
    EXPECT_EQ(frame.at(0, 0), 220);
}

TEST(FrameSynthesizer, TurnsClockwiseAndMirrorsLeftToRight) {
    const kavtest::ZintSymbol& s = helloSymbol();
    FrameOptions turned = sharp(5.0);
    turned.rotation = 90.0;
    FrameOptions mirrored = sharp(5.0);
    mirrored.mirrored = true;
    const Frame t = kavtest::renderFrame(s, turned);
    const Frame m = kavtest::renderFrame(s, mirrored);
    const int h = s.size / 2;
    for (int row = 0; row < s.size; ++row) {
        for (int col = 0; col < s.size; ++col) {
            const int u = col - h, v = row - h;
            const int level = s.dark(col, row) ? 30 : 220;
            // A clockwise quarter turn takes the symbol's right side (+u) down.
            ASSERT_EQ(levelAtOffset(t, 5.0, -v, u), level) << col << "," << row;
            ASSERT_EQ(levelAtOffset(m, 5.0, -u, v), level) << col << "," << row;
        }
    }
}

TEST(FrameSynthesizer, TiltShrinksTheFarSide) {
    FrameOptions o = sharp(4.0);
    o.tiltX = 40.0;  // top edge leans away from the camera
    kavtest::ZintSymbol square;  // an all-dark square shows the outline alone
    square.size = 21;
    square.modules.assign(21 * 21, true);
    const Frame frame = kavtest::renderFrame(square, o);
    // Width of the dark square along a row.
    auto darkSpan = [&](int y) {
        int first = -1, last = -1;
        for (int x = 0; x < frame.width; ++x)
            if (frame.at(x, y) < 125) {
                if (first < 0) first = x;
                last = x;
            }
        return last - first;
    };
    int top = 0, bottom = frame.height - 1;
    while (top < frame.height && darkSpan(top) <= 0) ++top;
    while (bottom > 0 && darkSpan(bottom) <= 0) --bottom;
    ASSERT_LT(top, bottom);
    EXPECT_LT(darkSpan(top + 1), darkSpan(bottom - 1));
}

TEST(FrameSynthesizer, NamesWhereTheUprightCornersLanded) {
    const kavtest::ZintSymbol& s = helloSymbol();
    const double h = 5.0 * s.size / 2.0;
    const Frame upright = kavtest::renderFrame(s, sharp(5.0));
    const double expected[4][2] = {{320 - h, 240 - h}, {320 + h, 240 - h}, {320 + h, 240 + h}, {320 - h, 240 + h}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(upright.symbolCorners[k].x, expected[k][0]) << k;
        EXPECT_DOUBLE_EQ(upright.symbolCorners[k].y, expected[k][1]) << k;
    }
    // A quarter turn takes the top-left corner to the image's top-right; a mirror
    // takes it there as well, and the top-right corner to the image's top-left.
    FrameOptions turned = sharp(5.0);
    turned.rotation = 90.0;
    FrameOptions mirrored = sharp(5.0);
    mirrored.mirrored = true;
    const Frame t = kavtest::renderFrame(s, turned);
    const Frame m = kavtest::renderFrame(s, mirrored);
    EXPECT_NEAR(t.symbolCorners[0].x, 320 + h, 1e-9);
    EXPECT_NEAR(t.symbolCorners[0].y, 240 - h, 1e-9);
    EXPECT_NEAR(m.symbolCorners[0].x, 320 + h, 1e-9);
    EXPECT_NEAR(m.symbolCorners[1].x, 320 - h, 1e-9);
    EXPECT_NEAR(m.symbolCorners[1].y, 240 - h, 1e-9);
}

// Under perspective the named corners are the dark square's own: dark just
// inside each, light just outside.
TEST(FrameSynthesizer, CornersFollowThePerspective) {
    FrameOptions o = sharp(6.0);
    o.rotation = 30.0;
    o.tiltX = 25.0;
    o.tiltY = -20.0;
    kavtest::ZintSymbol square;
    square.size = 21;
    square.modules.assign(21 * 21, true);
    const Frame frame = kavtest::renderFrame(square, o);
    double cx = 0.0, cy = 0.0;
    for (const auto& c : frame.symbolCorners) {
        cx += c.x / 4.0;
        cy += c.y / 4.0;
    }
    for (const auto& c : frame.symbolCorners) {
        const double dx = cx - c.x, dy = cy - c.y;
        const double length = std::hypot(dx, dy);
        auto levelAt = [&](double along) {
            return frame.at(static_cast<int>(std::floor(c.x + dx / length * along)),
                            static_cast<int>(std::floor(c.y + dy / length * along)));
        };
        EXPECT_LT(levelAt(2.0), 80) << c.x << "," << c.y;
        EXPECT_GT(levelAt(-2.0), 200) << c.x << "," << c.y;
    }
}

TEST(FrameSynthesizer, SameSeedSameFrame) {
    FrameOptions o = sharp(4.0);
    o.rotation = 33.0;
    o.blur = 1.2;
    o.noise = 8.0;
    o.gradient = 0.4;
    const Frame a = kavtest::renderFrame(helloSymbol(), o);
    const Frame b = kavtest::renderFrame(helloSymbol(), o);
    EXPECT_EQ(a.pixels, b.pixels);
    o.seed = 2;
    EXPECT_NE(kavtest::renderFrame(helloSymbol(), o).pixels, a.pixels);
    EXPECT_EQ(kavtest::noiseFrame(64, 48, 5).pixels, kavtest::noiseFrame(64, 48, 5).pixels);
}

TEST(FrameSynthesizer, PgmRoundTrip) {
    const Frame frame = kavtest::noiseFrame(37, 23, 4);
    const std::string path = testing::TempDir() + "synth_roundtrip.pgm";
    ASSERT_TRUE(kavtest::writePgm(path, frame));
    Frame back;
    ASSERT_TRUE(kavtest::readPgm(path, back));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 23);
    EXPECT_EQ(back.pixels, frame.pixels);
    std::remove(path.c_str());
    EXPECT_FALSE(kavtest::readPgm(path, back));
}

}  // namespace
