// The end-to-end tests are only as good as the frames they read: these pin
// down where the synthesiser puts each module.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::Frame;
using kavtest::FrameOptions;

// The symbol is encoded on the first call and then shared by reference, so the tests that use it
// all see the same modules. It is const because a change made in one test would show in the
// others.
const kavtest::ZintSymbol& helloSymbol() {
    static const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("synthesiser"));
    return symbol;
}

// Fixes the two grey levels so that tests can compare pixels exactly with 30 and 220, or split
// them at 125, the midpoint. The other options keep their defaults until a test sets them.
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
    // The frame centre is the middle of the central module, so whole offsets land on module
    // centres. In a frame 640 wide at 5 px a module, du = -3 gives 320 - 15 = 305, inside the
    // module that spans 302.5 to 307.5. Nothing is clamped, so the offset has to stay within the
    // frame.
    const int x = static_cast<int>(std::floor(frame.width / 2.0 + du * moduleSize));
    const int y = static_cast<int>(std::floor(frame.height / 2.0 + dv * moduleSize));
    return frame.at(x, y);
}

TEST(FrameSynthesizer, ModulesLandOnTheirPixels) {
    const kavtest::ZintSymbol& s = helloSymbol();
    ASSERT_TRUE(s.ok());
    const Frame frame = kavtest::renderFrame(s, sharp(5.0));
    // Aztec symbols have an odd side, so size / 2 is the index of the central module and col - h
    // runs evenly from -h to h. For 15 modules h is 7 and the offsets go from -7 to 7.
    const int h = s.size / 2;
    for (int row = 0; row < s.size; ++row)
        for (int col = 0; col < s.size; ++col)
            ASSERT_EQ(levelAtOffset(frame, 5.0, col - h, row - h), s.dark(col, row) ? 30 : 220)
                << col << "," << row;
    // Quiet zone and beyond are light.
    EXPECT_EQ(levelAtOffset(frame, 5.0, -h - 2, 0), 220);
    // The image corner lies far outside the symbol, so this checks the background rather than the
    // quiet zone probed just above.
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
            // Image y grows downwards, so a clockwise quarter turn maps (u, v) to (-v, u): the
            // module at (3, 0), right of the centre, is looked up at (0, 3), below it. The level
            // expected always comes from the unturned symbol.
            const int u = col - h, v = row - h;
            const int level = s.dark(col, row) ? 30 : 220;
            // A clockwise quarter turn takes the symbol's right side (+u) down.
            ASSERT_EQ(levelAtOffset(t, 5.0, -v, u), level) << col << "," << row;
            // Mirroring negates u alone; a frame that was turned by half a circle instead would
            // also have v negated and fail here.
            ASSERT_EQ(levelAtOffset(m, 5.0, -u, v), level) << col << "," << row;
        }
    }
}

TEST(FrameSynthesizer, TiltShrinksTheFarSide) {
    FrameOptions o = sharp(4.0);
    o.tiltX = 40.0;  // top edge leans away from the camera
    // Filled by hand instead of being encoded: size and modules have to agree, 21 × 21 = 441
    // entries, all dark, so that light gaps inside the symbol cannot be mistaken for its outline.
    kavtest::ZintSymbol square;  // an all-dark square shows the outline alone
    square.size = 21;
    square.modules.assign(21 * 21, true);
    const Frame frame = kavtest::renderFrame(square, o);
    // Width of the dark square along a row.
    auto darkSpan = [&](int y) {
        // Both ends start at -1, so a row without dark pixels gives a span of 0, the same as a row
        // with a single one.
        int first = -1, last = -1;
        for (int x = 0; x < frame.width; ++x)
            if (frame.at(x, y) < 125) {
                // The first dark pixel is kept once found while the last one moves on, so light
                // pixels in between would not shorten the span.
                if (first < 0) first = x;
                last = x;
            }
        return last - first;
    };
    // The two scans close in from the image's top and bottom until they meet a row with at least
    // two dark pixels. The bounds end them even when no such row exists.
    int top = 0, bottom = frame.height - 1;
    while (top < frame.height && darkSpan(top) <= 0) ++top;
    while (bottom > 0 && darkSpan(bottom) <= 0) --bottom;
    // Without any dark row top would end at the frame height and bottom at 0, so this stops the
    // test before rows outside the frame are measured.
    ASSERT_LT(top, bottom);
    // Measured one row further in than the outermost dark rows, which the outline may cover only
    // in part.
    EXPECT_LT(darkSpan(top + 1), darkSpan(bottom - 1));
}

TEST(FrameSynthesizer, NamesWhereTheUprightCornersLanded) {
    const kavtest::ZintSymbol& s = helloSymbol();
    // Half the symbol's side in pixels, kept as a fraction because corners are edges of modules
    // and not pixel centres. A side of 15 modules gives 37.5, which puts the top-left corner at
    // (282.5, 202.5) in a 640 × 480 frame.
    const double h = 5.0 * s.size / 2.0;
    const Frame upright = kavtest::renderFrame(s, sharp(5.0));
    // The corners are numbered clockwise from the symbol's own top-left: 0 top-left, 1 top-right,
    // 2 bottom-right, 3 bottom-left.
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
    // The numbering stays with the symbol and not with the image, so index 0 is still the symbol's
    // top-left after the turn. The tolerance takes up the rounding of the sine and cosine of 90
    // degrees, which the upright comparison above does not need.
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
    // The mean of the four corners lies inside the quadrilateral whatever the perspective, so the
    // direction from a corner towards it leads into the dark square and the opposite direction
    // leads out.
    double cx = 0.0, cy = 0.0;
    for (const auto& c : frame.symbolCorners) {
        cx += c.x / 4.0;
        cy += c.y / 4.0;
    }
    for (const auto& c : frame.symbolCorners) {
        const double dx = cx - c.x, dy = cy - c.y;
        const double length = std::hypot(dx, dy);
        // A positive distance steps inwards, a negative one outwards. With a corner at (100, 100)
        // and the mean at (130, 140) the length is 50, so 2.0 reaches (101.2, 101.6), pixel (101,
        // 101), and -2.0 reaches (98.8, 98.4), pixel (98, 98).
        auto levelAt = [&](double along) {
            return frame.at(static_cast<int>(std::floor(c.x + dx / length * along)),
                            static_cast<int>(std::floor(c.y + dy / length * along)));
        };
        // The limits leave 50 levels above the dark grey and 20 below the light one, for pixels
        // that the slanted edges cut.
        EXPECT_LT(levelAt(2.0), 80) << c.x << "," << c.y;
        EXPECT_GT(levelAt(-2.0), 200) << c.x << "," << c.y;
    }
}

// Noise, blur, gradient and rotation are all switched on, so a step that depended on anything but
// the options and the seed would break the equality.
TEST(FrameSynthesizer, SameSeedSameFrame) {
    FrameOptions o = sharp(4.0);
    o.rotation = 33.0;
    o.blur = 1.2;
    o.noise = 8.0;
    o.gradient = 0.4;
    const Frame a = kavtest::renderFrame(helloSymbol(), o);
    const Frame b = kavtest::renderFrame(helloSymbol(), o);
    EXPECT_EQ(a.pixels, b.pixels);
    // Only the seed changes here. The noise is what lets it show in the pixels, and the default
    // seed has to be something other than 2.
    o.seed = 2;
    EXPECT_NE(kavtest::renderFrame(helloSymbol(), o).pixels, a.pixels);
    EXPECT_EQ(kavtest::noiseFrame(64, 48, 5).pixels, kavtest::noiseFrame(64, 48, 5).pixels);
}

TEST(FrameSynthesizer, PgmRoundTrip) {
    // Width and height differ and are both odd, so swapped dimensions or rows padded to an even
    // length would not survive the round trip.
    const Frame frame = kavtest::noiseFrame(37, 23, 4);
    const std::string path = testing::TempDir() + "synth_roundtrip.pgm";
    ASSERT_TRUE(kavtest::writePgm(path, frame));
    Frame back;
    ASSERT_TRUE(kavtest::readPgm(path, back));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 23);
    EXPECT_EQ(back.pixels, frame.pixels);
    // Removing the file cleans up and also sets up the last check: reading a path that no longer
    // exists has to be reported as false.
    std::remove(path.c_str());
    EXPECT_FALSE(kavtest::readPgm(path, back));
}

// --- Distortions, crops and scenes ---------------------------------------------

// Module-space point at the centre of pixel (x, y) of an upright, untilted frame.
double moduleU(const Frame& frame, const FrameOptions& o, int x) {
    // The inverse of levelAtOffset, with the options' offset taken into account. At 5 px a module
    // in a frame 640 wide without offset, pixel 327 has its centre at 327.5 and gives 7.5 / 5 =
    // 1.5 modules right of the centre.
    return (x + 0.5 - frame.width / 2.0 - o.offsetX) / o.moduleSize;
}
double moduleV(const Frame& frame, const FrameOptions& o, int y) {
    return (y + 0.5 - frame.height / 2.0 - o.offsetY) / o.moduleSize;
}

TEST(FrameSynthesizerDistortions, InvertedSwapsTheLevels) {
    const kavtest::ZintSymbol& s = helloSymbol();
    FrameOptions o = sharp(5.0);
    o.inverted = true;
    const Frame frame = kavtest::renderFrame(s, o);
    kavtest::dumpFrameIfAsked(frame, "synth_inverted");
    const int h = s.size / 2;
    for (int row = 0; row < s.size; ++row)
        for (int col = 0; col < s.size; ++col)
            ASSERT_EQ(levelAtOffset(frame, 5.0, col - h, row - h), s.dark(col, row) ? 220 : 30)
                << col << "," << row;
    // The quiet zone and the background beyond it are dark.
    EXPECT_EQ(levelAtOffset(frame, 5.0, -h - 2, 0), 30);
    EXPECT_EQ(frame.at(0, 0), 30);
}

// The plain and the glared frame share seed, noise and blur, so they can be compared pixel by
// pixel. The test splits the frame by distance from the glare's centre: saturated up to the
// radius, untouched from 1.5 radii on, and never darker in the ring between.
TEST(FrameSynthesizerDistortions, GlareSaturatesTheDiscAndSparesTheRest) {
    const kavtest::ZintSymbol& s = helloSymbol();
    FrameOptions o = sharp(5.0);
    o.noise = 8.0;
    o.blur = 0.7;
    const Frame plain = kavtest::renderFrame(s, o);
    o.glareU = 3.0;
    o.glareV = -2.0;
    // The radius is in modules, like the distances from moduleU and moduleV. A tenth of a
    // 15-module symbol is 22.5 square modules, a radius of about 2.68.
    o.glareRadius = kavtest::glareRadiusFor(s, 0.10);
    const Frame glared = kavtest::renderFrame(s, o);
    kavtest::dumpFrameIfAsked(glared, "synth_glare");
    int inside = 0;
    for (int y = 0; y < glared.height; ++y) {
        for (int x = 0; x < glared.width; ++x) {
            const double d = std::hypot(moduleU(glared, o, x) - o.glareU, moduleV(glared, o, y) - o.glareV);
            if (d <= o.glareRadius) {
                ASSERT_EQ(glared.at(x, y), 255) << x << "," << y;
                ++inside;
            } else if (d >= 1.5 * o.glareRadius) {
                ASSERT_EQ(glared.at(x, y), plain.at(x, y)) << x << "," << y;
            } else {
                ASSERT_GE(glared.at(x, y), plain.at(x, y)) << x << "," << y;
            }
        }
    }
    // The saturated disc covers the share of the symbol asked for.
    const double symbolPixels = s.size * s.size * o.moduleSize * o.moduleSize;
    // The share is relative to the symbol's area and not the frame's. At 15 modules of 5 px that
    // is 5625 pixels, so roughly 534 to 590 saturated ones pass; the slack is for pixels on the
    // rim.
    EXPECT_NEAR(inside / symbolPixels, 0.10, 0.005);
}

TEST(FrameSynthesizerDistortions, ShadowDarkensOneSideOfItsEdge) {
    const kavtest::ZintSymbol& s = helloSymbol();
    FrameOptions o = sharp(5.0);
    const Frame plain = kavtest::renderFrame(s, o);
    o.shadowFactor = 0.5;
    o.shadowAngle = 90.0;  // the edge runs across the symbol; the shadow lies below it
    o.shadowOffset = 1.5;
    const Frame shaded = kavtest::renderFrame(s, o);
    kavtest::dumpFrameIfAsked(shaded, "synth_shadow");
    int darkened = 0;
    for (int y = 0; y < shaded.height; ++y) {
        const double v = moduleV(shaded, o, y);
        // At 5 px a module, 0.3 modules are 1.5 px. The edge at 1.5 modules runs through the
        // middle of row 247, so rows 246 to 248 are skipped; row 245 has to be unchanged and row
        // 249 halved.
        if (std::abs(v - o.shadowOffset) < 0.3) continue;  // pixels cut by the edge
        for (int x = 0; x < shaded.width; ++x) {
            if (v < o.shadowOffset) {
                ASSERT_EQ(shaded.at(x, y), plain.at(x, y)) << x << "," << y;
            } else {
                // Halving an odd level leaves half a level to round either way, hence a tolerance
                // just above 0.5.
                ASSERT_NEAR(shaded.at(x, y), plain.at(x, y) * 0.5, 0.51) << x << "," << y;
                ++darkened;
            }
        }
    }
    // Proves that the shaded branch ran, since the loops would also pass with no row below the
    // edge.
    EXPECT_GT(darkened, 0);
}

// The margin counts modules and moduleSize pixels. moduleSize has to be a whole number because the
// test casts it to int to work out the frame's side and to find the module of a pixel.
struct CropCase {
    int sizeOption;
    int margin;
    double moduleSize;
};

class FlushCrop : public testing::TestWithParam<CropCase> {};

TEST_P(FlushCrop, FrameIsTheSymbolAndItsMargin) {
    const CropCase c = GetParam();
    kavtest::AztecOptions zint;
    zint.size = c.sizeOption;
    const kavtest::ZintSymbol s = kavtest::encodeAztec(std::string("crop"), zint);
    ASSERT_TRUE(s.ok());
    FrameOptions base = sharp(c.moduleSize);
    const FrameOptions o = kavtest::flushCrop(s, base, c.margin);
    const Frame frame = kavtest::renderFrame(s, o);
    // With 15 modules, a margin of 1 and 3 px a module the side is (15 + 2) × 3 = 51 pixels.
    const int side = (s.size + 2 * c.margin) * static_cast<int>(c.moduleSize);
    ASSERT_EQ(frame.width, side);
    ASSERT_EQ(frame.height, side);
    const int m = static_cast<int>(c.moduleSize);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Pixels map to modules by whole division: at 3 px and a margin of 1, x = 0 to 2 gives
            // column -1 and x = 3 gives column 0. The margin thus asks dark() about places outside
            // the symbol, which have to count as light.
            const int col = x / m - c.margin, row = y / m - c.margin;
            ASSERT_EQ(frame.at(x, y), s.dark(col, row) ? 30 : 220) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MarginsAndSizes, FlushCrop,
                         testing::Values(CropCase{1, 0, 4.0}, CropCase{1, 1, 3.0}, CropCase{1, 2, 4.0},
                                         CropCase{6, 0, 3.0}, CropCase{14, 1, 2.0}, CropCase{14, 2, 1.0}));

TEST(FrameSynthesizerDistortions, TurnedFlushCropHoldsTheWholeSymbolAndLittleElse) {
    const kavtest::ZintSymbol& s = helloSymbol();
    FrameOptions base = sharp(3.0);
    base.rotation = 30.0;
    const FrameOptions o = kavtest::flushCrop(s, base, 1);
    const Frame frame = kavtest::renderFrame(s, o);
    // About the turned square's bounding box, and no dark pixel is lost
    // against a roomier frame: the crop is tight but cuts nothing off.
    const double side = (s.size + 2.0) * 3.0 * (std::cos(0.5236) + std::sin(0.5236));
    // A square turned by an angle needs a box of its side times cosine plus sine, and 0.5236 is 30
    // degrees in radians. For 15 modules that is 17 × 3 × 1.366, about 69.7 px, so widths from 56
    // to 83 pass.
    EXPECT_LE(frame.width, side * 1.2);
    EXPECT_GE(frame.width, side * 0.8);
    int darkPixels = 0;
    for (std::uint8_t p : frame.pixels) darkPixels += p < 125 ? 1 : 0;
    // An even 40 px moves the frame centre by exactly 20 px, so the symbol meets the pixel grid in
    // the same way and the two counts can be compared exactly. An odd number would shift it by
    // half a pixel and change the pixels on its edges.
    const Frame roomy = kavtest::renderFrame(s, [&] {
        FrameOptions wide = o;
        wide.width += 40;
        wide.height += 40;
        return wide;
    }());
    int roomyDark = 0;
    for (std::uint8_t p : roomy.pixels) roomyDark += p < 125 ? 1 : 0;
    EXPECT_EQ(darkPixels, roomyDark);  // nothing of the symbol was cut off
}

TEST(FrameSynthesizerDistortions, TinyPictureIsOnePixelPerModule) {
    kavtest::AztecOptions zint;
    zint.size = 1;
    const kavtest::ZintSymbol s = kavtest::encodeAztec(std::string("tiny"), zint);
    ASSERT_EQ(s.size, 15);
    // With one pixel a module and no margin, pixel and module coordinates are the same, so the
    // loop below needs no offset from the centre.
    const Frame frame = kavtest::renderFrame(s, kavtest::tinyPicture(s));
    ASSERT_EQ(frame.width, 15);
    ASSERT_EQ(frame.height, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) ASSERT_EQ(frame.at(x, y), s.dark(x, y) ? 30 : 220) << x << "," << y;
}

TEST(FrameSynthesizerDistortions, SymbolOverBackdropKeepsBothWhereTheyAre) {
    const kavtest::ZintSymbol& s = helloSymbol();
    const Frame backdrop = kavtest::officeScene(640, 480, 3);
    FrameOptions o = sharp(4.0);
    o.rotation = 20.0;
    const Frame alone = kavtest::renderFrame(s, o);
    const Frame over = kavtest::renderFrameOver(s, o, backdrop);
    kavtest::dumpFrameIfAsked(over, "synth_over_office");
    // Half the side of the square that the symbol and its quiet zone fill, in pixels. A circle of
    // this radius fits in the square at any rotation, while its corners lie 1.414 times as far
    // out. With a reach of 40 px, pixels within 38 have to be the symbol's and those beyond 60 the
    // backdrop's; the band between holds both and is left unchecked.
    const double reach = (s.size / 2.0 + o.quietZone) * o.moduleSize;
    for (int y = 0; y < over.height; ++y) {
        for (int x = 0; x < over.width; ++x) {
            const double r = std::hypot(x + 0.5 - 320.0, y + 0.5 - 240.0);
            if (r < reach - 2.0) {
                ASSERT_EQ(over.at(x, y), alone.at(x, y)) << x << "," << y;
            } else if (r > reach * 1.5) {
                ASSERT_EQ(over.at(x, y), backdrop.at(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(FrameSynthesizerScenes, SameSeedSameSceneOtherSeedOtherScene) {
    EXPECT_EQ(kavtest::blurredNoiseFrame(160, 120, 3.0, 4).pixels,
              kavtest::blurredNoiseFrame(160, 120, 3.0, 4).pixels);
    EXPECT_NE(kavtest::blurredNoiseFrame(160, 120, 3.0, 4).pixels,
              kavtest::blurredNoiseFrame(160, 120, 3.0, 5).pixels);
    EXPECT_EQ(kavtest::officeScene(320, 240, 4).pixels, kavtest::officeScene(320, 240, 4).pixels);
    EXPECT_NE(kavtest::officeScene(320, 240, 4).pixels, kavtest::officeScene(320, 240, 5).pixels);
}

TEST(FrameSynthesizerScenes, BlurredNoiseIsSmoothAndSpansTheRange) {
    const Frame frame = kavtest::blurredNoiseFrame(320, 240, 3.0, 11);
    kavtest::dumpFrameIfAsked(frame, "synth_blurred_noise");
    // minmax_element returns iterators, so the frame must not be empty when they are dereferenced.
    const auto [lo, hi] = std::minmax_element(frame.pixels.begin(), frame.pixels.end());
    EXPECT_EQ(*lo, 0);
    EXPECT_EQ(*hi, 255);
    // Neighbours differ far less than in raw noise (mean step about 85 levels).
    double step = 0.0;
    // Starts at x = 1 because each pixel is compared with its left neighbour. A row of 320 pixels
    // has 319 steps, which is why the mean below divides by width - 1.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 1; x < frame.width; ++x) step += std::abs(frame.at(x, y) - frame.at(x - 1, y));
    EXPECT_LT(step / (frame.height * (frame.width - 1)), 12.0);
}

TEST(FrameSynthesizerScenes, ConcentricSquaresHaveNoModeMessage) {
    const kavtest::ZintSymbol squares = kavtest::concentricSquares(12);
    ASSERT_EQ(squares.size, 25);
    // The larger of the two distances numbers the square ring a module lies on, and even rings are
    // dark: the centre (12, 12) is ring 0 and dark, (13, 12) ring 1 and light, the corner (0, 0)
    // ring 12 and dark.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ(squares.dark(x, y), std::max(std::abs(x - 12), std::abs(y - 12)) % 2 == 0);
    // The mode-message rings of both forms are plain light rings.
    for (int d : {-7, -5, 5, 7}) {
        // Walks a whole side of the ring, corners included; the two checks take t along the
        // vertical and then the horizontal side, and the sign of d picks which of the opposite
        // sides.
        for (int t = -std::abs(d); t <= std::abs(d); ++t) {
            EXPECT_FALSE(squares.darkAtCentre(d, t));
            EXPECT_FALSE(squares.darkAtCentre(t, d));
        }
    }
}

TEST(FrameSynthesizerScenes, OfficeSceneIsPaperWithInk) {
    const Frame frame = kavtest::officeScene(640, 480, 2);
    kavtest::dumpFrameIfAsked(frame, "synth_office");
    int ink = 0, paper = 0;
    for (std::uint8_t p : frame.pixels) {
        // Greys from 110 to 180 count as neither ink nor paper, so the two shares need not add up
        // to one.
        ink += p < 110 ? 1 : 0;
        paper += p > 180 ? 1 : 0;
    }
    // A double, so that the shares below are not cut to 0 by integer division. Of 307200 pixels
    // more than 9216 have to be ink and more than half paper.
    const double n = static_cast<double>(frame.pixels.size());
    EXPECT_GT(ink / n, 0.03);
    EXPECT_GT(paper / n, 0.5);
}

}  // namespace
