#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "core/barcode/BullsEyeRings.h"
#include "core/math/LeastSquares.h"
#include "core/math/LinearAlgebra.h"
#include "core/math/StraightLine.h"

#include "barcodereader/ReaderFixtures.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

// The pixels of the binarised image that hold a fill's mark, and the sums of their coordinates.
struct Marks {
    std::int64_t count = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
};

// Scans the whole image, not just one fill's window. A fill's centroid is sumX / count and sumY /
// count, so a caller must know that count is not zero before dividing.
Marks marksOf(const AztecCore::Image::GrayBuf& mono, std::uint32_t mark) {
    Marks m;
    for (int y = 0; y < mono.getHeight(); ++y)
        for (int x = 0; x < mono.getWidth(); ++x)
            if (mono.get(x, y) == mark) {
                ++m.count;
                m.sumX += x;
                m.sumY += y;
            }
    return m;
}

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Math::PointF;
using AztecCore::Math::PointI;
using kavtest::Canvas;

TEST(StartPoints, FollowTheTwoSquareRings) {
    // Point 0 is the given centre, points 1…8 form the inner ring at a step of 24 pixels and
    // points 9…24 the outer one at 48. The first inner point is therefore (296, 216).
    const auto points = BarCodeReader::cameraStartPoints(PointI(320, 240));
    EXPECT_EQ(points[0].x, 320);
    EXPECT_EQ(points[0].y, 240);
    const std::pair<int, int> ring1[] = {{-1, -1}, {0, -1}, {1, 1}, {0, 1}, {-1, 0}, {-1, 1}, {1, 0}, {1, -1}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(points[1 + k].x, 320 + 24 * ring1[k].first) << k;
        EXPECT_EQ(points[1 + k].y, 240 + 24 * ring1[k].second) << k;
    }
    const std::pair<int, int> ring2Start[] = {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, 2}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(points[9 + k].x, 320 + 24 * ring2Start[k].first) << k;
        EXPECT_EQ(points[9 + k].y, 240 + 24 * ring2Start[k].second) << k;
    }
    // Points 14…20 are not compared with fixed positions. The pairwise check below covers them
    // only in that no position repeats.
    const std::pair<int, int> ring2End[] = {{2, 1}, {2, 0}, {2, -1}, {2, -2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(points[21 + k].x, 320 + 24 * ring2End[k].first) << k;
        EXPECT_EQ(points[21 + k].y, 240 + 24 * ring2End[k].second) << k;
    }
    // Every position of the two rings exactly once.
    for (int a = 0; a < 25; ++a)
        for (int b = a + 1; b < 25; ++b)
            EXPECT_FALSE(points[a].x == points[b].x && points[a].y == points[b].y) << a << " " << b;
}

TEST(CentreSearch, UniformFrameGivesTheWindowsInterior) {
    Canvas canvas(640, 480, 128);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    const PointF centre = reader.findSymbolCenter(&record, PointI(320, 240));
    // Window 241…399 x 161…319, filled without its border.
    EXPECT_EQ(marksOf(*reader.getMono(), BarCodeReader::lightMark).count, 157 * 157);
    // The filled columns 242…398 and rows 162…318 average to the start point itself. A featureless
    // frame thus yields a plausible centre, and it takes readBullsEye to reject it.
    EXPECT_DOUBLE_EQ(centre.x, 320.0);
    EXPECT_DOUBLE_EQ(centre.y, 240.0);
    EXPECT_EQ(reader.getMono()->get(241, 240), 255u);
    EXPECT_EQ(reader.getMono()->get(240, 240), 0u);  // beyond the window: never written
}

TEST(CentreSearch, TellsWhichPointsItsFillTook) {
    // A light field split by a dark bar over columns 350…355.
    Canvas canvas(640, 480, 200);
    canvas.fill(350, 100, 355, 400, 20);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    const PointI seed(320, 240);
    reader.findSymbolCenter(&record, seed);
    // This is the seed's first inner start point, one step of 24 pixels up and left, and the
    // seed's fill has already covered it.
    EXPECT_TRUE(reader.centreFillTook(seed, PointI(296, 216)));
    EXPECT_TRUE(reader.centreFillTook(seed, PointI(242, 162)));
    EXPECT_FALSE(reader.centreFillTook(seed, PointI(352, 240)));  // the bar
    // This pixel is as light as the seed, so being connected to it decides, not the grey level.
    EXPECT_FALSE(reader.centreFillTook(seed, PointI(370, 240)));  // beyond it
    // Window 241…399 x 161…319: its last row and column hold no fresh pixels.
    EXPECT_FALSE(reader.centreFillTook(seed, PointI(240, 240)));
    EXPECT_FALSE(reader.centreFillTook(seed, PointI(300, 319)));
    EXPECT_FALSE(reader.centreFillTook(seed, PointI(-5, 240)));
    EXPECT_FALSE(reader.centreFillTook(PointI(352, 240), PointI(296, 216)));  // not the latest seed's fill
    const auto a = reader.centreSearchThresholds(PointI(296, 216));
    const auto b = reader.centreSearchThresholds(seed);
    EXPECT_EQ(a.mid, b.mid);
    EXPECT_NE(reader.centreSearchThresholds(PointI(352, 240)).low, b.low);  // the bar darkens its window
}

TEST(CentreSearch, UniformFrameHasNoBullsEye) {
    Canvas canvas(640, 480, 128);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    EXPECT_FALSE(reader.readBullsEye(&record));
    // The subtype reads Compact although the search failed, so only the return value tells
    // success.
    EXPECT_EQ(record.subtype, AztecCore::Barcode::Compact);
}

TEST(CentreSearch, DarkModuleGivesItsCentroid) {
    Canvas canvas(200, 200, 220);
    canvas.fill(90, 95, 99, 104, 20);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // The start point is off the middle on purpose. The dark square covers columns 90…99 and rows
    // 95…104, whose mean is (94.5, 99.5) wherever in it the fill starts. The record may be null
    // here.
    const PointF centre = reader.findSymbolCenter(nullptr, PointI(92, 100));
    EXPECT_DOUBLE_EQ(centre.x, 94.5);
    EXPECT_DOUBLE_EQ(centre.y, 99.5);
}

TEST(CentreSearch, NoFrame) {
    BarCodeReader reader;
    BarCode record;
    // Without a frame the result is (0, 0), which is also a valid pixel position, so the centre
    // alone does not show the failure.
    const PointF centre = reader.findSymbolCenter(&record, PointI(3, 3));
    EXPECT_EQ(centre.x, 0.0);
    EXPECT_EQ(centre.y, 0.0);
    EXPECT_FALSE(reader.readBullsEye(&record));
    EXPECT_FALSE(reader.readBullsEye(&record, PointI(0, 0)));
    reader.setGray(nullptr);
    EXPECT_FALSE(reader.readBullsEye(&record));
}

// An upright compact bull's-eye of 10-pixel modules; the central module covers
// pixels 195…204 in both directions.
Canvas compactBullsEye() {
    Canvas canvas(400, 400, 220);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            // Adding 1000 keeps the dividend positive, so the division rounds down on both sides
            // of the centre. Column 194 gives 999 / 10 - 100 = -1; a plain (194 - 195) / 10 would
            // round to 0 and widen the central module.
            const int mx = (x - 195 + 1000) / 10 - 100;
            const int my = (y - 195 + 1000) / 10 - 100;
            // The larger of the two distances makes the rings square: 0, 2 and 4 are dark, 1 and 3
            // are light.
            const int d = std::max(std::abs(mx), std::abs(my));
            if (d == 0 || d == 2 || d == 4) canvas.set(x, y, 20);
        }
    return canvas;
}

// A start point on the paper around a dark bar fills most of its window: with start-point
// fills limited, the fill stops at a sixth of the window and finds no centre. A start
// point on a bull's-eye's centre module or ring fills far less, and finds its centre as
// without the limit.
TEST(CentreSearch, StartPointFillsStopAtASixthOfTheirWindow) {
    Canvas paper(640, 480, 200);
    paper.fill(350, 100, 355, 400, 20);
    auto paperImage = paper.image();
    Canvas rings = compactBullsEye();
    auto ringsImage = rings.image();
    struct Case {
        AztecCore::Image::GrayBuf* image;
        PointI start;
        bool stops;
    };
    for (const Case& c : {Case{paperImage.get(), PointI(320, 240), true}, Case{ringsImage.get(), PointI(199, 199), false},
                          Case{ringsImage.get(), PointI(212, 199), false}, Case{ringsImage.get(), PointI(199, 226), false}}) {
        BarCodeReader reader;
        reader.setGray(c.image);
        BarCode record;
        const PointF unlimited = reader.findSymbolCenter(&record, c.start);
        reader.limitStartFills(true);
        const PointF limited = reader.findSymbolCenter(&record, c.start);
        EXPECT_GE(unlimited.x, 0.0) << c.start.x << "," << c.start.y;
        if (c.stops) {
            EXPECT_EQ(limited.x, -1.0);
            EXPECT_EQ(limited.y, -1.0);
        } else {
            EXPECT_EQ(limited.x, unlimited.x) << c.start.x << "," << c.start.y;
            EXPECT_EQ(limited.y, unlimited.y) << c.start.x << "," << c.start.y;
        }
    }
}

TEST(Corners, CompactBullsEyeWithTenPixelModules) {
    BarCodeReader reader;
    kavtest::binariseWhole(reader, compactBullsEye());
    BarCode record;
    record.center = PointF(199.5, 199.5);
    ASSERT_TRUE(reader.findBullsEyeCorners(&record, false));
    const Marks ring = marksOf(*reader.getMono(), BarCodeReader::ringMark);
    // The light ring at distance 3 has 7 * 7 - 5 * 5 = 24 modules of 100 pixels each. It spans
    // pixels 165…234, which are the corner coordinates expected below.
    EXPECT_EQ(ring.count, 2400);
    EXPECT_DOUBLE_EQ(static_cast<double>(ring.sumX) / 2400.0, 199.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(ring.sumY) / 2400.0, 199.5);
    const PointF expected[] = {{165, 165}, {234, 165}, {234, 234}, {165, 234}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(record.corners[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(record.corners[i].y, expected[i].y) << i;
    }
    // The ring fill's window is 199 +- 45.
    EXPECT_EQ(reader.getMono()->get(169, 199), BarCodeReader::ringMark);

    reader.finetuneBullsEyeCorners(&record);
    // The fit moves the corners from the ring's outer edge towards its middle. Each side is cut
    // off by the diagonals, so its pixel rows shrink from about 70 pixels outside to about 52
    // inside. The longer outer rows pull the mean from 169.5 to about 169.2, and on the far side
    // from 229.5 to 229.8.
    const PointF tuned[] = {{169.2, 169.2}, {229.8, 169.2}, {229.8, 229.8}, {169.2, 229.8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(record.corners[i].x, tuned[i].x, 0.15) << i;
        EXPECT_NEAR(record.corners[i].y, tuned[i].y, 0.15) << i;
    }
}

// Dark squares of 10 pixels at every other module of a light field, one of them over
// pixels 195…204: along the row and the column through it the changes come one module
// apart, as a bull's-eye's do, but the light between the squares is one connected area,
// as in thresholded texture.
Canvas dottedField() {
    Canvas canvas(400, 400, 220);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const int mx = (x - 195 + 1000) / 10 - 100;
            const int my = (y - 195 + 1000) / 10 - 100;
            // Odd modules left of or above the centre give a remainder of -1, so the test has to
            // be against 0 and not against 1.
            if (mx % 2 == 0 && my % 2 == 0) canvas.set(x, y, 20);
        }
    return canvas;
}

// The ring point lies 30 (compact) or 50 pixels out, the box 1.5 times that around the
// centre; its light area is three quarters of it. The fill stops short of half the box
// at the latest, and here long before: the light area runs past the centre dot, inside
// the rings a light ring would enclose.
TEST(Corners, LightAreaFloodingTheRingsBoxIsNoRing) {
    for (bool fullRange : {false, true}) {
        BarCodeReader reader;
        kavtest::binariseWhole(reader, dottedField());
        BarCode record;
        record.center = PointF(199.5, 199.5);
        EXPECT_FALSE(reader.findBullsEyeCorners(&record, fullRange)) << fullRange;
        const int side = fullRange ? 150 : 90;
        const Marks ring = marksOf(*reader.getMono(), BarCodeReader::ringMark);
        EXPECT_GT(ring.count, 0) << fullRange;
        EXPECT_LE(ring.count, side * side * 9 / 20) << fullRange;
        EXPECT_LT(ring.count, side * side / 10) << fullRange;  // stopped in the core
    }
}

// Thresholded texture as a centre search finds it: a dark blob whose light speckles lie
// beside the centre pixel, a light band around the blob and a dark one around that. Along
// the row and the column the changes come at 1, 2, 12 and 18 pixels, as a compact
// bull's-eye's would with a speckle taken for its inner light ring; with `channel`, a light
// run leads from the band's corner in to two pixels off the centre, where a bull's-eye has
// its central module and inner rings.
Canvas speckledBlob(bool channel) {
    Canvas canvas(240, 240, 20);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            const int dx = x - 120;
            const int dy = y - 120;
            const int r = std::max(std::abs(dx), std::abs(dy));
            const bool speckle = std::abs(dx) + std::abs(dy) == 1;
            const bool run = channel && (dx - dy == 0 || dx - dy == 1) && r >= 2 && r <= 11 && dx < 0;
            if ((r >= 12 && r <= 17) || speckle || run) canvas.set(x, y, 220);
        }
    return canvas;
}

// The speckle beside the centre leaves no core worth the name by the inner ring's change
// (radius 1): the band's inner edge, twelve pixels out, keeps it at a third of that, and a
// fill that runs in there is no ring. Without the run in, the band is the ring.
TEST(Corners, FillRunningInBesideASpeckledCentreIsNoRing) {
    for (bool channel : {false, true}) {
        BarCodeReader reader;
        kavtest::binariseWhole(reader, speckledBlob(channel));
        BarCode record;
        record.center = PointF(120, 120);
        EXPECT_EQ(reader.findBullsEyeCorners(&record, false), !channel) << channel;
        const Marks ring = marksOf(*reader.getMono(), BarCodeReader::ringMark);
        // Without the run the whole band; with it the fill stopped in the core.
        if (channel) {
            EXPECT_LT(ring.count, 35 * 35 - 23 * 23);
        } else {
            EXPECT_EQ(ring.count, 35 * 35 - 23 * 23);
        }
    }
}

// Real symbols at the steepest tilts and blur the reader reads, turned half-way between
// the axes where the rings' sides slant most across the scan: their ring fills keep clear
// of the core, and the mode message is read from the located rings.
TEST(Corners, TiltedAndBlurredSymbolsKeepClearOfTheCore) {
    struct Case {
        const char* name;
        int size;
        double moduleSize, rotation, tiltX, tiltY, blur;
    };
    const Case cases[] = {
        {"compact_tilt_45", 2, 5.0, 45.0, 45.0, 0.0, 0.5},
        {"compact_tilt_diagonal", 2, 5.0, 30.0, 35.0, 35.0, 0.8},
        {"compact_blur", 2, 4.0, 45.0, 20.0, -20.0, 1.5},
        {"full_range_tilt_45", 12, 4.0, 45.0, 0.0, 45.0, 0.5},
        {"full_range_tilt_diagonal", 12, 4.0, 60.0, -35.0, 35.0, 0.8},
        {"full_range_blur", 12, 4.0, 45.0, 20.0, 20.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kavtest::AztecOptions zint;
        zint.size = c.size;
        const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("ring-core-") + c.name, zint);
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        kavtest::FrameOptions o;
        o.moduleSize = c.moduleSize;
        o.rotation = c.rotation;
        o.tiltX = c.tiltX;
        o.tiltY = c.tiltY;
        o.blur = c.blur;
        o.noise = 3.0;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
        AztecCore::Image::GrayBuf image(frame.pixels, frame.width, frame.height);
        BarCodeReader reader;
        reader.setGray(&image);
        BarCode record;
        ASSERT_TRUE(reader.readBullsEye(&record, PointI(frame.width / 2, frame.height / 2)));
        EXPECT_EQ(record.subtype, symbol.compact ? AztecCore::Barcode::Compact : AztecCore::Barcode::FullRange);
    }
}

TEST(Corners, FailedSearchLeavesCornersAtMinusOne) {
    Canvas canvas(100, 100, 20);  // the ring point falls on a dark pixel
    BarCodeReader reader;
    kavtest::binariseWhole(reader, canvas);
    BarCode record;
    record.center = PointF(50, 50);
    EXPECT_FALSE(reader.findBullsEyeCorners(&record, true));
    for (const PointF& corner : record.corners) {
        EXPECT_EQ(corner.x, -1.0);
        EXPECT_EQ(corner.y, -1.0);
    }
}

TEST(Corners, NonFiniteCentreIsHarmless) {
    BarCodeReader reader;
    kavtest::binariseWhole(reader, compactBullsEye());
    BarCode record;
    // 1e300 is finite but far beyond the range of int, so a check for NaN and infinity alone would
    // not make a conversion to pixel coordinates valid. Each value is tried in x and in y.
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300}) {
        record.center = PointF(bad, 199.5);
        EXPECT_FALSE(reader.findBullsEyeCorners(&record, false));
        record.center = PointF(199.5, bad);
        EXPECT_FALSE(reader.findBullsEyeCorners(&record, true));
    }
}

TEST(Corners, BoundingBoxWidensByFourElevenths) {
    BarCodeReader reader;
    BarCode record;
    record.corners = {PointF(100, 100), PointF(210, 100), PointF(210, 210), PointF(100, 210)};
    reader.calcBullsEyeBB(&record);
    // The corners are 110 apart, and 110 * 4 / 11 = 40 is added on each side: 100 - 40 = 60 and
    // 210 + 40 = 250. No frame is needed, as the box comes from the corners alone.
    EXPECT_EQ(record.bullsEyeBox[0], 60);
    EXPECT_EQ(record.bullsEyeBox[1], 250);
    EXPECT_EQ(record.bullsEyeBox[2], 60);
    EXPECT_EQ(record.bullsEyeBox[3], 250);

    record.corners = {PointF(NAN, 1), PointF(INFINITY, 1), PointF(5, NAN), PointF(1, -INFINITY)};
    reader.calcBullsEyeBB(&record);  // must not be undefined behaviour
    EXPECT_LT(record.bullsEyeBox[0], 0);
}

}  // namespace

namespace {

// The fine-tuning against a literal pixel-by-pixel transcription, on random ring marks
// and corners (turned, skewed, on pixel centres so that points fall on the diagonals).
TEST(Corners, FineTuningMatchesThePixelByPixelFit) {
    using AztecCore::Barcode::BullsEyeRings;
    using AztecCore::Barcode::RegionFill;
    using AztecCore::Math::LeastSquares;
    using AztecCore::Math::StraightLine;
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 random(17);
    for (int trial = 0; trial < 300; ++trial) {
        const int w = 8 + static_cast<int>(random() % 90);
        const int h = 8 + static_cast<int>(random() % 90);
        AztecCore::Image::GrayBuf mono = kavtest::binarised(kavtest::Canvas(w, h, 0));
        const unsigned density = random() % 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mono.set(x, y, random() % 4 <= density ? RegionFill::ringMark : (random() % 2 ? 255u : 0u));
        auto coordinate = [&](int size) {
            // Coordinates are multiples of a quarter pixel, and about a third of them are rounded
            // down to a pixel centre.
            const double v = static_cast<double>(random() % static_cast<unsigned>(4 * size)) / 4.0;
            return random() % 3 == 0 ? std::floor(v) : v;
        };
        std::array<PointF, 4> corners;
        for (PointF& c : corners) c = PointF(coordinate(w), coordinate(h));
        RegionFill::Area ring;
        // The area may start up to 3 pixels outside the image and may end beyond it, so the
        // clipping to the image is tested too.
        ring.left = static_cast<int>(random() % w) - 3;
        ring.top = static_cast<int>(random() % h) - 3;
        ring.right = ring.left + static_cast<int>(random() % (w + 6));
        ring.bottom = ring.top + static_cast<int>(random() % (h + 6));

        // The two diagonals split the marks into four sides. A mark exactly on a diagonal counts
        // as not negative, so it always goes to one side only; the fast version must break these
        // ties in the same way.
        const StraightLine diagonalA(corners[0], corners[2]);
        const StraightLine diagonalB(corners[3], corners[1]);
        LeastSquares bottom, left, right, top;
        for (int y = std::max(ring.top, 0); y <= std::min(ring.bottom, h - 1); ++y)
            for (int x = std::max(ring.left, 0); x <= std::min(ring.right, w - 1); ++x) {
                if (mono.get(x, y) != RegionFill::ringMark) continue;
                const int a = AztecCore::Math::LinearAlgebra::sideOfLine(diagonalA, PointF(x, y));
                const int b = AztecCore::Math::LinearAlgebra::sideOfLine(diagonalB, PointF(x, y));
                (a < 0 ? (b < 0 ? bottom : left) : (b < 0 ? right : top)).addPoint(x, y);
            }
        // fitCorners overwrites the corners, while the choice of fit below depends on the old
        // ones.
        const std::array<PointF, 4> before = corners;
        BullsEyeRings::fitCorners(mono, ring, corners);
        auto fit = [](const LeastSquares& side, PointF from, PointF to) {
            // A side closer to vertical uses getLinev, any other, a tie included, getLine. Fitting
            // y over x breaks down where x hardly varies.
            return std::fabs(from.y - to.y) > std::fabs(from.x - to.x) ? side.getLinev() : side.getLine();
        };
        // Starting from the old corners means that one which intersect does not write is expected
        // to stay unchanged.
        std::array<PointF, 4> expected = before;
        const auto bottomLine = fit(bottom, before[3], before[2]);
        const auto leftLine = fit(left, before[0], before[3]);
        const auto rightLine = fit(right, before[1], before[2]);
        const auto topLine = fit(top, before[0], before[1]);
        StraightLine::intersect(*bottomLine, *leftLine, expected[3]);
        StraightLine::intersect(*bottomLine, *rightLine, expected[2]);
        StraightLine::intersect(*topLine, *leftLine, expected[0]);
        StraightLine::intersect(*topLine, *rightLine, expected[1]);
        SCOPED_TRACE("trial " + std::to_string(trial));
        for (std::size_t k = 0; k < 4; ++k) {
            // The results must be equal to the last bit, with no tolerance. NaN never equals
            // itself, so a degenerate fit needs its own check that both versions give NaN.
            const bool sameX = corners[k].x == expected[k].x || (std::isnan(corners[k].x) && std::isnan(expected[k].x));
            const bool sameY = corners[k].y == expected[k].y || (std::isnan(corners[k].y) && std::isnan(expected[k].y));
            ASSERT_TRUE(sameX && sameY) << k;
        }
    }
}

}  // namespace
