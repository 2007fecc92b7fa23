// The camera search on frames its start points alone do not read: rings that the
// search window cuts off, symbols anywhere in the frame, light symbols on dark, a
// shadow's edge or a glare across the bull's-eye, steeply tilted symbols.
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "reader/KavBarcodeReader.h"
#include "reader/ReadResult.h"
#include "support/FrameSynthesizer.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::GrayBuf;
using kavtest::Frame;
using kavtest::FrameOptions;

struct Read {
    int stage;
    std::string status;
    std::string message;
};

Read readCamera(const Frame& frame) {
    ImageProcessor processor;
    std::string status;
    const int stage = processor.readAztecCamera(std::make_shared<const GrayBuf>(frame.pixels, frame.width, frame.height),
                                                status);
    return {stage, status, processor.getMessageString()};
}

struct SceneCase {
    const char* name;
    int sizeOption;
    int width;  // 0: cropped to the symbol and `margin` modules
    int height;
    double moduleSize;
    double rotation;
    int margin;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

Frame sceneOf(const SceneCase& c, const kavtest::ZintSymbol& symbol) {
    FrameOptions o;
    o.width = c.width;
    o.height = c.height;
    o.moduleSize = c.moduleSize;
    o.rotation = c.rotation;
    o.blur = 0.5;
    o.noise = 2.0;
    o.seed = 3;
    if (c.width == 0) o = kavtest::flushCrop(symbol, o, c.margin);
    return kavtest::renderFrame(symbol, o);
}

class CutOffRings : public testing::TestWithParam<SceneCase> {};

// The full-range ring reaches beyond the window of the start point: a large bull's-eye
// in a small frame, or a frame cropped close to the symbol. The windows grow around the
// centre until the rings fit.
TEST_P(CutOffRings, AreReadInGrownWindows) {
    const SceneCase& c = GetParam();
    const std::string payload = "grown " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    const Read read = readCamera(sceneOf(c, symbol));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

const SceneCase kCutOff[] = {
    {"SmallFrameEightPixelModules", 5, 320, 240, 8.0, 30.0, 0},
    {"SixteenPixelModulesTurned", 5, 640, 480, 16.0, 45.0, 0},
    {"CropTwoModulesOfMargin", 5, 0, 0, 4.0, 0.0, 2},
    {"CropThreeModulesOfMargin", 6, 0, 0, 5.0, 0.0, 3},
};

INSTANTIATE_TEST_SUITE_P(Scenes, CutOffRings, testing::ValuesIn(kCutOff),
                         [](const auto& info) { return std::string(info.param.name); });

// Textured frames have changes all around but nothing ring-like: no window grows there.
TEST(CutOffRings, TexturedFramesGrowNoWindow) {
    const Frame frames[] = {kavtest::blurredNoiseFrame(640, 480, 3.0, 1), kavtest::blurredNoiseFrame(640, 480, 1.5, 2),
                            kavtest::officeScene(640, 480, 1), kavtest::noiseFrame(640, 480, 4)};
    for (const Frame& frame : frames) {
        BarCodeReader reader;
        reader.setGray(std::make_shared<const GrayBuf>(frame.pixels, frame.width, frame.height));
        BarCode record;
        for (const auto& start : BarCodeReader::cameraStartPoints({frame.width / 2, frame.height / 2})) {
            record.center = reader.findSymbolCenter(&record, start);
            if (reader.readBullsEyeAtCentre(record)) continue;
            EXPECT_FALSE(reader.windowCutOffRings(record)) << start.x << ", " << start.y;
        }
    }
}

// --- Anywhere in the frame -----------------------------------------------------------------

struct PlacementCase {
    const char* name;
    int sizeOption;
    int width;
    int height;
    double across;  // share of the frame's width and height from the centre
    double down;
    double rotation;
    bool inverted;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Anywhere : public testing::TestWithParam<PlacementCase> {};

// Far beyond the start points' reach the whole frame's candidates find the bull's-eye.
TEST_P(Anywhere, OffCentreSymbolsAreRead) {
    const PlacementCase& c = GetParam();
    const std::string payload = "anywhere " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    FrameOptions o;
    o.width = c.width;
    o.height = c.height;
    o.offsetX = c.across * c.width;
    o.offsetY = c.down * c.height;
    o.rotation = c.rotation;
    o.inverted = c.inverted;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 4;
    const Read read = readCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

const PlacementCase kPlacements[] = {
    {"CompactRightOfCentre", 2, 640, 480, 0.3, 0.0, 20.0, false},
    {"CompactTopLeft", 1, 640, 480, -0.38, -0.36, 75.0, false},
    {"FullRangeBelow", 6, 640, 480, 0.05, 0.3, 200.0, false},
    {"FullRangeLargeFrameCorner", 9, 1280, 720, 0.35, -0.32, 310.0, false},
    {"InvertedLeft", 3, 640, 480, -0.3, 0.1, 140.0, true},
};

INSTANTIATE_TEST_SUITE_P(Frames, Anywhere, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

// With one symbol at the centre and another far off, the start points read the centre's,
// as they always did.
TEST(Anywhere, TheCentreComesFirst) {
    const kavtest::ZintSymbol centre = kavtest::encodeForced("at the centre", 2);
    const kavtest::ZintSymbol aside = kavtest::encodeForced("far off", 2);
    FrameOptions o;
    o.quietZone = 2;
    const Frame first = kavtest::renderFrame(centre, o);
    o.offsetX = 200.0;
    o.offsetY = -150.0;
    const Read read = readCamera(kavtest::renderFrameOver(aside, o, first));
    EXPECT_EQ(read.stage, 2);
    EXPECT_EQ(read.message, "at the centre");
}

// --- Light on dark -----------------------------------------------------------------------

struct InvertedCase {
    const char* name;
    int sizeOption;
    double rotation;
    bool mirrored;
    double tilt;
    int margin;  // -1: a whole 640 x 480 frame, else cropped to the symbol and this margin
};

void PrintTo(const InvertedCase& c, std::ostream* os) { *os << c.name; }

Frame invertedScene(const InvertedCase& c, const kavtest::ZintSymbol& symbol) {
    FrameOptions o;
    o.inverted = true;
    o.rotation = c.rotation;
    o.mirrored = c.mirrored;
    o.tiltX = c.tilt;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 5;
    if (c.margin >= 0) o = kavtest::flushCrop(symbol, o, c.margin);
    return kavtest::renderFrame(symbol, o);
}

class LightOnDark : public testing::TestWithParam<InvertedCase> {};

// A dark-mode screen: nothing reads the normal way, the reversed reading does, and the
// result says it was reversed.
TEST_P(LightOnDark, IsReadReversed) {
    const InvertedCase& c = GetParam();
    const std::string payload = "inverted " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    const Frame frame = invertedScene(c, symbol);
    const Read read = readCamera(frame);
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
    const auto result =
        KAVBarcodeReader::KavBarcodeReader::create()->read(frame.pixels.data(), frame.width, frame.height, frame.width);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->inverted);
    EXPECT_EQ(result->mirrored, c.mirrored);
}

const InvertedCase kInverted[] = {
    {"CompactUpright", 1, 0.0, false, 0.0, -1},
    {"CompactTurnedMirrored", 3, 33.0, true, 0.0, -1},
    {"FullRangeTurned", 6, 120.0, false, 0.0, -1},
    {"FullRangeTilted", 9, 200.0, false, 25.0, -1},
    {"CompactCroppedToTwoModules", 2, 90.0, false, 0.0, 2},
};

INSTANTIATE_TEST_SUITE_P(Symbols, LightOnDark, testing::ValuesIn(kInverted),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A shadow's edge -------------------------------------------------------------------

struct ShadowCase {
    const char* name;
    int sizeOption;
    double factor;
    double angle;
    double offset;  // modules from the central module to the edge
    bool inverted;
};

void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class ShadowEdge : public testing::TestWithParam<ShadowCase> {};

// The light beyond the edge is a half or a third of the rest: one threshold per window
// turns the shadowed light modules dark; thresholds that follow the light do not.
TEST_P(ShadowEdge, AcrossTheBullsEyeIsRead) {
    const ShadowCase& c = GetParam();
    const std::string payload = "shadow " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    FrameOptions o;
    o.rotation = 17.0;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 9;
    o.inverted = c.inverted;
    o.shadowFactor = c.factor;
    o.shadowAngle = c.angle;
    o.shadowOffset = c.offset;
    const Read read = readCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

const ShadowCase kShadows[] = {
    {"CompactThirdLight", 1, 0.35, 250.0, -0.5, false},
    {"FullRangeHalfLight", 7, 0.5, 120.0, 2.0, false},
    {"InvertedHalfLight", 3, 0.5, 300.0, 0.5, true},
};

INSTANTIATE_TEST_SUITE_P(Edges, ShadowEdge, testing::ValuesIn(kShadows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A glare on the bull's-eye ------------------------------------------------------------

struct GlareCase {
    const char* name;
    int sizeOption;
    double u;  // glare centre, modules from the central module
    double v;
    double share;  // of the symbol's area
    double rotation;
};

void PrintTo(const GlareCase& c, std::ostream* os) { *os << c.name; }

class GlareOnBullsEye : public testing::TestWithParam<GlareCase> {};

// A saturated disc over part of the rings: mirrored through the centre, the rings it
// washed out are whole again.
TEST_P(GlareOnBullsEye, IsRead) {
    const GlareCase& c = GetParam();
    const std::string payload = "glare " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    FrameOptions o;
    o.rotation = c.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 6;
    o.glareU = c.u;
    o.glareV = c.v;
    o.glareRadius = kavtest::glareRadiusFor(symbol, c.share);
    const Read read = readCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

const GlareCase kGlares[] = {
    {"CompactOneLayer", 1, 3.0, -3.0, 0.05, 10.0},
    {"CompactTwoLayers", 2, -3.0, 2.5, 0.05, 80.0},
    {"CompactThreeLayers", 3, -3.0, 2.5, 0.05, 80.0},
    {"FullRangeTwoLayers", 6, 3.0, -3.0, 0.05, 10.0},
};

INSTANTIATE_TEST_SUITE_P(Discs, GlareOnBullsEye, testing::ValuesIn(kGlares),
                         [](const auto& info) { return std::string(info.param.name); });

// A disc over an arc of the mode-message ring: what it washed out is solved from the
// message's check words.
const GlareCase kRingGlares[] = {
    {"CompactOneLayerRight", 1, 5.0, 0.0, 0.10, 20.0},
    {"CompactTwoLayersTop", 2, 0.5, -5.0, 0.10, 35.0},
    {"CompactThreeLayersTop", 3, 1.0, -5.5, 0.08, 35.0},
    {"CompactFourLayersCorner", 4, 4.5, 4.5, 0.05, 200.0},
    {"FullRangeTwoLayersRight", 6, 7.0, -1.0, 0.10, 10.0},
    {"FullRangeSevenLayersCorner", 11, -7.0, -7.0, 0.05, 250.0},
};

INSTANTIATE_TEST_SUITE_P(RingArcs, GlareOnBullsEye, testing::ValuesIn(kRingGlares),
                         [](const auto& info) { return std::string(info.param.name); });

// A disc of 15–20 % of the symbol over a wide arc of the mode-message ring: more words
// washed out than two check words to spare allow, or one of them beside the arc read
// wrong, which erasures and wrong words solved together repair.
const GlareCase kWideRingGlares[] = {
    {"CompactOneLayer", 1, -3.32, 1.75, 0.15, 10.0},
    {"CompactTwoLayers", 2, 4.54, 1.40, 0.20, 10.0},
    {"CompactThreeLayers", 3, 2.68, 5.09, 0.15, 100.0},
    {"CompactFourLayers", 4, -1.99, 6.45, 0.20, 10.0},
    {"FullRangeTwoLayers", 6, 2.68, 5.09, 0.20, 100.0},
    {"FullRangeThreeLayers", 7, 3.15, 5.97, 0.20, 10.0},
    {"FullRangeFiveLayers", 9, -4.32, -8.18, 0.15, 100.0},
};

INSTANTIATE_TEST_SUITE_P(WideRingArcs, GlareOnBullsEye, testing::ValuesIn(kWideRingGlares),
                         [](const auto& info) { return std::string(info.param.name); });

// A disc beside the rings, not over their centre, pulls the ring fill on its side out of
// place and with it the corners there: the mode ring is read through the corners that
// the rings' square restores about the central module.
struct CornerGlareCase {
    const char* name;
    int sizeOption;
    double rotation;
    double u;  // glare centre, modules from the central module
    double v;
    double share;  // of the symbol's area
    std::uint32_t seed;
};

void PrintTo(const CornerGlareCase& c, std::ostream* os) { *os << c.name; }

class GlareBesideRings : public testing::TestWithParam<CornerGlareCase> {};

TEST_P(GlareBesideRings, IsRead) {
    const CornerGlareCase& c = GetParam();
    const std::string payload = "rate " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    FrameOptions o;
    o.width = 640;
    o.height = 480;
    o.moduleSize = 4.0;
    o.rotation = c.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = c.seed;
    o.glareU = c.u;
    o.glareV = c.v;
    o.glareRadius = kavtest::glareRadiusFor(symbol, c.share);
    const Read read = readCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

const CornerGlareCase kBesideRings[] = {
    {"CompactTwoLayers", 2, 61.9, -1.48, -4.98, 0.05, 12},
    {"CompactOneLayer", 1, 206.2, -5.64, -1.04, 0.05, 21},
    {"CompactOneLayerWider", 1, 206.2, -5.64, -1.04, 0.10, 21},
    {"FullRangeTenLayers", 14, 78.4, -8.04, -17.53, 0.10, 20},
};

INSTANTIATE_TEST_SUITE_P(Discs, GlareBesideRings, testing::ValuesIn(kBesideRings),
                         [](const auto& info) { return std::string(info.param.name); });

struct SteepTiltCase {
    const char* name;
    int sizeOption;
    double rotation;
    double tiltX;
    double tiltY;
};

void PrintTo(const SteepTiltCase& c, std::ostream* os) { *os << c.name; }

class SteepTilt : public testing::TestWithParam<SteepTiltCase> {};

// Tilted by 50 to 60 degrees, the rings come out as sheared parallelograms, thin on the
// foreshortened side: the ring fill covers them only in part and its corners fail the
// square test. The corners seeded from the rings' changes along rays are fitted instead.
TEST_P(SteepTilt, IsRead) {
    const SteepTiltCase& c = GetParam();
    const std::string payload = "tilt " + std::to_string(c.sizeOption);
    kavtest::AztecOptions zint;
    zint.size = c.sizeOption;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    FrameOptions o;
    o.moduleSize = 4.0;
    o.rotation = c.rotation;
    o.tiltX = c.tiltX;
    o.tiltY = c.tiltY;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 5;
    const Read read = readCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

const SteepTiltCase kSteepTilts[] = {
    {"FullRangeThreeLayers50", 7, 113.8, -19.5, 46.0},
    {"FullRangeTenLayers60", 14, 41.4, -13.7, 58.4},
    {"CompactOneLayer60", 1, 294.3, -17.6, -57.4},
    {"CompactTwoLayers60", 2, 136.6, -56.9, -19.0},
    {"CompactThreeLayers60", 3, 65.2, 47.1, 37.1},
    {"CompactFourLayers60", 4, 1.8, -18.8, -57.0},
};

INSTANTIATE_TEST_SUITE_P(Frames, SteepTilt, testing::ValuesIn(kSteepTilts),
                         [](const auto& info) { return std::string(info.param.name); });

// A disc over the central module, or with its fading rim over it: no fill finds the
// centre, and the rings are located by the greys that the glare left of them. No ring
// fill, mirror repair or seeded fit reads any of these cases.
struct CentreGlareCase {
    const char* name;
    int sizeOption;
    double rotation;
    double u;  // glare centre, modules from the central module
    double v;
    double share;  // of the symbol's area
};

void PrintTo(const CentreGlareCase& c, std::ostream* os) { *os << c.name; }

class GlareOverCentre : public testing::TestWithParam<CentreGlareCase> {};

TEST_P(GlareOverCentre, IsRead) {
    const CentreGlareCase& c = GetParam();
    const std::string payload = "centre glare " + std::to_string(c.sizeOption);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    FrameOptions o;
    o.rotation = c.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 9;
    o.glareU = c.u;
    o.glareV = c.v;
    o.glareRadius = kavtest::glareRadiusFor(symbol, c.share);
    const Read read = readCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(read.stage, 2) << read.status;
    EXPECT_EQ(read.message, payload);
}

// The central module within the saturated disc (core) or under its fading rim.
const CentreGlareCase kCentreGlares[] = {
    {"CompactOneLayerCoreEdge", 1, 10.0, 2.2, 1.4, 0.10},
    {"CompactTwoLayersCore", 2, 25.0, 2.1, -2.1, 0.10},
    {"CompactTwoLayersRim", 2, 125.0, -3.5, -1.1, 0.10},
    {"CompactThreeLayersRim", 3, 140.0, 3.5, -3.6, 0.10},
    {"CompactFourLayersCore", 4, 240.0, -4.0, 2.0, 0.10},
    {"FullRangeThreeLayersCore", 7, 30.0, -3.0, 3.5, 0.10},
    {"FullRangeSevenLayersCore", 11, 70.0, -5.0, -4.8, 0.10},
};

INSTANTIATE_TEST_SUITE_P(Discs, GlareOverCentre, testing::ValuesIn(kCentreGlares),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LightOnDark, NormalSymbolsSayTheyAreNot) {
    const kavtest::ZintSymbol symbol = kavtest::encodeForced("dark on light", 2);
    const Frame frame = kavtest::renderFrame(symbol, FrameOptions{});
    const auto result =
        KAVBarcodeReader::KavBarcodeReader::create()->read(frame.pixels.data(), frame.width, frame.height, frame.width);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->inverted);
}

}  // namespace
