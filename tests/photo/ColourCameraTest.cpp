/*
 * Runs the camera entry point of ImageProcessor on colour frames and checks both the result and
 * what is painted into the frame. Rendered photos are loaded into an RGBBuf, read, and turned back
 * into a Photo so that single pixels can be inspected. Reading must match the grey pipeline on the
 * grey conversion of the same photo, whether or not the aiming guide is on. To know where the
 * overlay should be, recordOf repeats the search with a separate reader. The last tests call the
 * drawing functions directly with hand-made records.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::RGBBuf;
using AztecCore::Math::PointF;
using kavtest::Photo;
using kavtest::PhotoOptions;
using kavtest::ZintSymbol;

using Rgb = std::array<int, 3>;
// Expected overlay colours in channel order 0, 1, 2. They all differ, so a pixel tells which part
// of the overlay was painted there last.
const Rgb kGuideDark{64, 32, 8};
const Rgb kGuideLight{255, 160, 32};
const Rgb kCorners{0, 255, 0};
const Rgb kCentre{0, 0, 255};
const Rgb kGrid{0, 255, 128};

Rgb pixel(const Photo& photo, int x, int y) {
    return {photo.channel(x, y, 0), photo.channel(x, y, 1), photo.channel(x, y, 2)};
}

// Everything a read reports, bundled so that one comparison covers stage, status and message; the
// stream operator makes a failure show all three.
struct Outcome {
    int stage;
    std::string status;
    std::string message;
    bool operator==(const Outcome& o) const {
        return stage == o.stage && status == o.status && message == o.message;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << o.stage << " '" << o.status << "' '" << o.message << "'";
}

// The colour pipeline on the photo; `drawn` receives the frame afterwards.
Outcome readColour(const Photo& photo, bool guide, Photo& drawn) {
    RGBBuf frame;
    kavtest::loadPhoto(photo, frame);
    ImageProcessor processor;
    processor.drawAimingGuide = guide;
    // Starts non-empty on purpose. The grey path starts with an empty string, so a read that
    // failed to set the status would show up as a difference between the two.
    std::string status = "left over";
    const int stage = processor.readAztecCamera(&frame, status);
    // Taken after the read, because the overlay is painted into the frame itself.
    drawn = kavtest::photoOf(frame);
    return {stage, status, processor.getMessageString()};
}

// Goes through the same RGBBuf as the colour path, so both readings start from identical pixels.
GrayBuf greyOf(const Photo& photo) {
    RGBBuf frame;
    kavtest::loadPhoto(photo, frame);
    GrayBuf grey;
    grey.fromBuf(&frame);
    return grey;
}

Outcome readGrey(const Photo& photo) {
    GrayBuf grey = greyOf(photo);
    ImageProcessor processor;
    std::string status;
    const int stage = processor.readAztecCamera(&grey, status);
    return {stage, status, processor.getMessageString()};
}

// A frame the camera is aimed at: the symbol near the centre of a cluttered frame.
Photo aimedFrame(const ZintSymbol& symbol, double moduleSize, std::uint32_t seed) {
    // The symbol sits slightly off the frame's middle, which is (320, 240), and is turned a
    // little.
    PhotoOptions options;
    options.width = 640;
    options.height = 480;
    options.centreX = 322.5;
    options.centreY = 238.5;
    options.moduleSize = moduleSize;
    options.rotation = 7.0;
    options.seed = seed;
    return kavtest::renderPhoto(&symbol, options);
}

ZintSymbol symbolFor(const std::string& payload, int sizeOption) {
    kavtest::AztecOptions options;
    options.size = sizeOption;
    ZintSymbol symbol = kavtest::encodeAztec(payload, options);
    // A failed encoding is reported with its text, but the symbol is still returned and rendered.
    EXPECT_TRUE(symbol.ok()) << symbol.errorText;
    return symbol;
}

struct Scene {
    const char* name;
    Photo photo;
};

// Lets a failing parameterised test print the scene's name instead of the contents of the photo.
std::ostream& operator<<(std::ostream& out, const Scene& s) { return out << s.name; }

// The order matters: ExpectedStagesOfTheScenes picks scenes by index, so new ones belong at the
// end. The names also become test names, which may hold only letters, digits and underscores.
std::vector<Scene> scenes() {
    PhotoOptions clutterOnly;
    clutterOnly.width = 640;
    clutterOnly.height = 480;
    clutterOnly.seed = 4;
    return {
        {"compact", aimedFrame(symbolFor("Colour frame, compact", 2), 5.0, 1)},
        {"full_range", aimedFrame(symbolFor("Colour frame, full range", 7), 4.0, 2)},
        {"scrambled", aimedFrame(kavtest::scrambledBeyond(symbolFor("Scrambled colour frame", 3), 6, 5), 5.0, 3)},
        {"clutter", kavtest::renderPhoto(nullptr, clutterOnly)},
        {"uniform", kavtest::uniformPhoto(640, 480, 40, 160, 90)},
    };
}

class ColourScene : public ::testing::TestWithParam<Scene> {};

// Run once without and once with the guide, since painting the overlay must not influence what is
// read.
TEST_P(ColourScene, ResultsEqualTheGreyPipelineOnTheGreyConversion) {
    const Photo& photo = GetParam().photo;
    const Outcome grey = readGrey(photo);
    Photo untouched;
    EXPECT_EQ(readColour(photo, false, untouched), grey);
    Photo drawn;
    EXPECT_EQ(readColour(photo, true, drawn), grey);
}

// With the guide off nothing at all may be painted, neither the aiming box nor the marks for what
// was found, so the whole pixel data is compared.
TEST_P(ColourScene, WithoutTheGuideTheFrameIsLeftUnchanged) {
    const Photo& photo = GetParam().photo;
    Photo after;
    readColour(photo, false, after);
    EXPECT_TRUE(after.rgb == photo.rgb);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ColourScene, ::testing::ValuesIn(scenes()),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixes absolute results. The comparison with the grey pipeline alone would also pass if both
// pipelines failed in the same way.
TEST(ColourCamera, ExpectedStagesOfTheScenes) {
    const auto all = scenes();
    Photo drawn;
    EXPECT_EQ(readColour(all[0].photo, false, drawn).message, "Colour frame, compact");
    EXPECT_EQ(readColour(all[1].photo, false, drawn).message, "Colour frame, full range");
    EXPECT_EQ(readColour(all[2].photo, false, drawn).stage, 1);
    EXPECT_EQ(readColour(all[4].photo, false, drawn).status,
              "Aztec code detected. The image quality does not allow for reading the data. (C 0' L: 0 D: 0 ECC: 0%)");
}

// The record the processor's reader makes of the frame: a fresh reader, the same search.
BarCode recordOf(const Photo& photo, bool readData) {
    GrayBuf grey = greyOf(photo);
    BarCodeReader reader;
    reader.setGray(&grey);
    auto records = reader.findBarcodeSimple();
    // The record stays owned by records, which ends with this function, so the result is returned
    // as a copy.
    BarCode* b = records->front().get();
    // The modules are read only after the bull's eye was found. Without one, the record keeps what
    // the failed attempt left in it.
    if (reader.readBullsEye(b) && readData) reader.readModules(b);
    return *b;
}

TEST(ColourCamera, GuideOnA640x480Frame) {
    Photo drawn;
    // Here r = trunc(0.9 * 480 / 2) = 216 around (320, 240), which gives the inner box from 104 to
    // 536 and from 24 to 456; the outer box lies one pixel further out. The corners are checked as
    // well as one point on each side.
    readColour(kavtest::uniformPhoto(640, 480, 200, 200, 200), true, drawn);
    // Outer box (103, 23)-(537, 457), dark; inner box (104, 24)-(536, 456), light.
    for (const auto& [x, y] : {std::pair{103, 23}, std::pair{537, 23}, std::pair{537, 457}, std::pair{103, 457},
                               std::pair{300, 23}, std::pair{537, 100}, std::pair{200, 457}, std::pair{103, 400}})
        EXPECT_EQ(pixel(drawn, x, y), kGuideDark) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{104, 24}, std::pair{536, 24}, std::pair{536, 456}, std::pair{104, 456},
                               std::pair{300, 24}, std::pair{536, 100}, std::pair{200, 456}, std::pair{104, 400}})
        EXPECT_EQ(pixel(drawn, x, y), kGuideLight) << x << ", " << y;
    // One pixel outside the dark box and one inside the light box the frame keeps its grey, so
    // each box is a single pixel wide.
    EXPECT_EQ(pixel(drawn, 102, 22), (Rgb{200, 200, 200}));
    EXPECT_EQ(pixel(drawn, 105, 25), (Rgb{200, 200, 200}));
    // The cross: half-size 4.32, between the pixels (315, 235) and (324, 244) and
    // between (315, 244) and (324, 235). A diagonal steps sideways only once its
    // error exceeds the whole extent: each goes straight down one row first and ends
    // one column short at its lower end.
    for (const auto& [x, y] : {std::pair{315, 235}, std::pair{315, 236}, std::pair{316, 237}, std::pair{323, 244},
                               std::pair{324, 235}, std::pair{324, 236}, std::pair{323, 237}, std::pair{316, 244}})
        EXPECT_EQ(pixel(drawn, x, y), kGuideLight) << x << ", " << y;
    // The first two are the lower ends that the strokes stop short of; the other two lie
    // diagonally just beyond the cross.
    for (const auto& [x, y] : {std::pair{324, 244}, std::pair{315, 244}, std::pair{314, 234}, std::pair{325, 245}})
        EXPECT_EQ(pixel(drawn, x, y), (Rgb{200, 200, 200})) << x << ", " << y;
}

TEST(ColourCamera, GuideOnAnOddSizedFrame) {
    // r = trunc(0.9 * 301 / 2) = 135, centre (200, 150).
    Photo drawn;
    // 0.9 * 301 / 2 is 135.45, cut to 135. The inner box then runs from 65 to 335 and from 15 to
    // 285, and the dark one is a pixel larger on each side.
    readColour(kavtest::uniformPhoto(401, 301, 200, 200, 200), true, drawn);
    EXPECT_EQ(pixel(drawn, 64, 14), kGuideDark);
    EXPECT_EQ(pixel(drawn, 336, 286), kGuideDark);
    EXPECT_EQ(pixel(drawn, 65, 15), kGuideLight);
    EXPECT_EQ(pixel(drawn, 335, 285), kGuideLight);
}

// Cuts towards zero instead of rounding, as the guide's cross does: 320 - 4.32 = 315.68 lands in
// column 315.
int truncated(double v) { return static_cast<int>(v); }

// Lines may end a pixel short of their far end: look around the point.
bool colourNear(const Photo& photo, const PointF& p, const Rgb& colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = truncated(p.x) + dx;
            const int y = truncated(p.y) + dy;
            // The bounds come first, so that points near the border never ask for a pixel outside
            // the photo.
            if (x >= 0 && y >= 0 && x < photo.width && y < photo.height && pixel(photo, x, y) == colour)
                return true;
        }
    return false;
}

TEST(ColourCamera, DrawsTheBullsEyeAndTheGridFound) {
    const Photo photo = aimedFrame(symbolFor("Colour frame, full range", 7), 4.0, 2);
    // Taken from the untouched photo, as the frame that was read has the overlay in it.
    const BarCode b = recordOf(photo, true);
    Photo drawn;
    ASSERT_EQ(readColour(photo, true, drawn).stage, 2);
    // The grid is drawn last: every located crossing with a located neighbour is
    // a grid-coloured pixel.
    int gridPoints = 0;
    // Stops at 18 so that j + 1 and i + 1 reach index 19 at most.
    for (int i = 0; i < 19; ++i) {
        for (int j = 0; j < 19; ++j) {
            const PointF& g = b.referenceGrid[j][i];
            // An x of practically zero marks a crossing that was not located. Only links to the
            // next crossing in either direction are considered, so each point tested is the start
            // of a line, where the exact pixel can be demanded; the far end may be missed by one.
            const bool linked = std::fabs(g.x) > 1e-6 && (std::fabs(b.referenceGrid[j + 1][i].x) > 1e-6 ||
                                                          std::fabs(b.referenceGrid[j][i + 1].x) > 1e-6);
            if (!linked) continue;
            ++gridPoints;
            EXPECT_EQ(pixel(drawn, truncated(g.x), truncated(g.y)), kGrid) << j << ", " << i;
        }
    }
    // Without this the loop could skip every crossing and the test would pass having checked
    // nothing.
    EXPECT_GT(gridPoints, 0);
    // The corner lines join the corners; the X spans the centre +- 3.
    for (std::size_t i = 0; i < 4; ++i) {
        const PointF& from = b.corners[i];
        const PointF& to = b.corners[(i + 1) % 4];
        // The midpoint shows that a side was really drawn, not just marks at its two corners. The
        // modulo closes the outline from the last corner back to the first.
        const PointF mid((from.x + to.x) / 2, (from.y + to.y) / 2);
        EXPECT_TRUE(colourNear(drawn, from, kCorners)) << "corner " << i;
        EXPECT_TRUE(colourNear(drawn, mid, kCorners)) << "side " << i;
    }
    const PointF& c = b.center;
    for (const auto& [dx, dy] : {std::pair{-3, -3}, std::pair{3, 3}, std::pair{-3, 3}, std::pair{3, -3}, std::pair{0, 0}})
        EXPECT_TRUE(colourNear(drawn, PointF(c.x + dx, c.y + dy), kCentre)) << dx << ", " << dy;
}

TEST(ColourCamera, WithoutABullsEyeTheLastAttemptIsDrawnButNoGrid) {
    const Photo photo = kavtest::uniformPhoto(640, 480, 200, 200, 200);
    // The bull's eye search still fills in a centre and corners when it fails, and those are what
    // the overlay is expected to show.
    const BarCode b = recordOf(photo, false);
    Photo drawn;
    ASSERT_EQ(readColour(photo, true, drawn).stage, 0);
    const PointF& c = b.center;
    // The upper ends of the X's strokes are where drawing starts.
    EXPECT_EQ(pixel(drawn, truncated(c.x - 3), truncated(c.y - 3)), kCentre);
    EXPECT_EQ(pixel(drawn, truncated(c.x + 3), truncated(c.y - 3)), kCentre);
    for (const PointF& corner : b.corners) {
        // Corners of a failed attempt may lie outside the frame. Their marks are then expected at
        // the nearest border pixel, with 639 and 479 as the last column and row.
        const PointF clamped(std::clamp(corner.x, 0.0, 639.0), std::clamp(corner.y, 0.0, 479.0));
        EXPECT_TRUE(colourNear(drawn, clamped, kCorners)) << corner.x << ", " << corner.y;
    }
    // Searches the whole frame, since no record says where a stray grid line would be.
    bool anyGrid = false;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) anyGrid = anyGrid || pixel(drawn, x, y) == kGrid;
    EXPECT_FALSE(anyGrid);
}

TEST(ColourCamera, NullAndEmptyFramesReadLikeAnEmptyGreyFrame) {
    ImageProcessor processor;
    // Switched on so that the drawing code also meets a frame with nothing to paint on.
    processor.drawAimingGuide = true;
    GrayBuf emptyGrey;
    std::string greyStatus;
    const int greyStage = processor.readAztecCamera(&emptyGrey, greyStatus);
    std::string status;
    // The cast selects the colour overload; a bare nullptr would fit the grey one equally well.
    EXPECT_EQ(processor.readAztecCamera(static_cast<RGBBuf*>(nullptr), status), greyStage);
    EXPECT_EQ(status, greyStatus);
    RGBBuf empty;
    // Cleared so that the text from the null frame cannot satisfy the next comparison.
    status.clear();
    EXPECT_EQ(processor.readAztecCamera(&empty, status), greyStage);
    EXPECT_EQ(status, greyStatus);
}

// Drawing a degenerate record: points of non-finite coordinates are left out
// instead of turning into lines to the frame's corner or along its border.
TEST(ColourCamera, NonFinitePointsDrawNothing) {
    RGBBuf canvas;
    canvas.setSize(50, 40);
    BarCode b;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each corner has at least one non-finite coordinate, in x or in y, so no side has two usable
    // ends and nothing may be painted.
    b.corners = {PointF(nan, 10), PointF(inf, 10), PointF(30, -inf), PointF(10, nan)};
    b.center = PointF(nan, nan);
    ImageProcessor::_drawBullsEye(canvas, b);
    // A valid crossing whose two neighbours are both unusable. With no line left to draw, not even
    // its own pixel may be painted.
    b.referenceGrid[0][0] = PointF(20, 20);
    b.referenceGrid[1][0] = PointF(inf, 20);
    b.referenceGrid[0][1] = PointF(20, inf);
    ImageProcessor::_drawReferenceGrid(canvas, b);
    const Photo drawn = kavtest::photoOf(canvas);
    // The canvas has 50 * 40 * 3 = 6000 values; ASSERT stops at the first wrong one instead of
    // reporting each.
    for (std::uint8_t v : drawn.rgb) ASSERT_EQ(v, 0);
}

TEST(ColourCamera, GridLinksNeedBothEndsLocated) {
    RGBBuf canvas;
    canvas.setSize(50, 40);
    BarCode b;
    b.referenceGrid[0][0] = PointF(5, 5);
    b.referenceGrid[1][0] = PointF(25, 5);   // linked to [0][0]: a line along y = 5
    b.referenceGrid[0][1] = PointF(0, 30);   // x = 0: not located, no link
    b.referenceGrid[19][19] = PointF(45, 35);  // reached from nothing located
    ImageProcessor::_drawReferenceGrid(canvas, b);
    const Photo drawn = kavtest::photoOf(canvas);
    EXPECT_EQ(pixel(drawn, 5, 5), kGrid);
    // The far end is reached here because the line is horizontal and needs no step to another row.
    EXPECT_EQ(pixel(drawn, 25, 5), kGrid);
    EXPECT_EQ(pixel(drawn, 5, 20), (Rgb{0, 0, 0}));
    // Index 19 is the last in both directions, so this crossing has no next neighbour to link to,
    // and a located point without a link stays unpainted.
    EXPECT_EQ(pixel(drawn, 45, 35), (Rgb{0, 0, 0}));
}

}  // namespace
