#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::GrayBuf;
using kavtest::Frame;
using kavtest::FrameOptions;

const std::string kPoorQuality =
    "Aztec code detected. The image quality does not allow for reading the data. ";

struct Outcome {
    int stage;
    std::string status;
    std::string message;
};

Outcome runCamera(ImageProcessor& processor, const Frame& frame) {
    GrayBuf image(frame.pixels, frame.width, frame.height);
    std::string status = "left over from an earlier run";
    const int stage = processor.readAztecCamera(&image, status);
    return {stage, status, processor.getMessageString()};
}

Outcome runCamera(const Frame& frame) {
    ImageProcessor processor;
    return runCamera(processor, frame);
}

Frame frontalFrame(const kavtest::ZintSymbol& symbol, double moduleSize = 5.0) {
    FrameOptions options;
    options.moduleSize = moduleSize;
    return kavtest::renderFrame(symbol, options);
}

TEST(CameraPipeline, UniformFrameRecordsAFailedCompactSearch) {
    const Outcome out = runCamera(kavtest::uniformFrame(640, 480, 128));
    EXPECT_EQ(out.stage, 0);
    EXPECT_EQ(out.status, kPoorQuality + "(C 0' L: 0 D: 0 ECC: 0%)");
    EXPECT_EQ(out.message, "");
}

// No bull's-eye form is tried on a frame without pixels: the record's form stays
// undetermined, which the status says word for word.
TEST(CameraPipeline, FrameWithoutPixelsIsNotAztec) {
    ImageProcessor processor;
    GrayBuf empty;
    std::string status = "left over from an earlier run";
    EXPECT_EQ(processor.readAztecCamera(&empty, status), 0);
    EXPECT_EQ(status, "Code has been detected, but this is not Aztec");
    EXPECT_EQ(processor.getMessageString(), "");
    EXPECT_TRUE(processor.getReads().empty());
    status = "left over from an earlier run";
    EXPECT_EQ(processor.readAztecCamera(static_cast<AztecCore::Image::RGBBuf*>(nullptr), status), 0);
    EXPECT_EQ(status, "Code has been detected, but this is not Aztec");
}

TEST(CameraPipeline, PatternWithoutFinderIsStageZero) {
    const Outcome out = runCamera(frontalFrame(kavtest::randomModules(41, 7)));
    EXPECT_EQ(out.stage, 0);
    // The bull's-eye stage always records a form it tried, so the second text
    // of stage 0 is the one that shows; both are accepted here.
    const bool stageZeroText = out.status == "Code has been detected, but this is not Aztec" ||
                               out.status.rfind(kPoorQuality + "(", 0) == 0;
    EXPECT_TRUE(stageZeroText) << out.status;
    EXPECT_EQ(out.message, "");
}

TEST(CameraPipeline, ScrambledDataStopsAtTheBullsEye) {
    const kavtest::ZintSymbol symbol = kavtest::encodeForced("Scrambled beyond repair", 3);
    ASSERT_EQ(symbol.dataCodewords, 15);
    const Outcome out = runCamera(frontalFrame(kavtest::withScrambledData(symbol, 11)));
    EXPECT_EQ(out.stage, 1);
    EXPECT_EQ(out.status, "Detected barcode area (C 0' L: 3 D: 120 ECC: 70%)");
    EXPECT_EQ(out.message, "");
}

TEST(CameraPipeline, ScrambledFullRangeDataStopsAtTheBullsEye) {
    const kavtest::ZintSymbol symbol = kavtest::encodeForced("Full range, seen mirrored", 9);
    ASSERT_EQ(symbol.dataCodewords, 17);
    const Outcome out = runCamera(frontalFrame(kavtest::withScrambledData(symbol, 5)));
    EXPECT_EQ(out.stage, 1);
    EXPECT_EQ(out.status, "Detected barcode area (F 0' L: 5 D: 136 ECC: 85%)");
}

// What a reading leaves in the reader and its record.
struct ReaderState {
    std::vector<double> crossings;  // x and y of every reference-grid crossing, then of the centre
    int layers;
    int dataCodewords;
    std::vector<std::uint32_t> modules;
    std::array<double, 8> mapping;
    std::array<double, 4> samplePoints;
    int gridCalls;
    std::int32_t corrections;
};

ReaderState stateOf(const BarCodeReader& reader, const BarCode& record) {
    ReaderState s;
    for (const auto& column : record.referenceGrid) {
        for (const AztecCore::Math::PointF& p : column) {
            s.crossings.push_back(p.x);
            s.crossings.push_back(p.y);
        }
    }
    s.crossings.push_back(record.center.x);
    s.crossings.push_back(record.center.y);
    s.layers = record.getL();
    s.dataCodewords = record.dataCodewords;
    const GrayBuf& image = *reader.getModuleImage();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) s.modules.push_back(image.get(x, y));
    const AztecCore::Math::Transformation& t = reader.getSampling().mapping;
    s.mapping = {t.c0, t.c1, t.c2, t.c3, t.c4, t.c5, t.c6, t.c7};
    s.samplePoints = {reader.getSampling().samplePoint.x, reader.getSampling().samplePoint.y, reader.getSampling().sampleImagePoint.x,
                      reader.getSampling().sampleImagePoint.y};
    s.gridCalls = reader.getGridCalls();
    s.corrections = AztecDecoder::bugCounter;
    return s;
}

void expectSameState(const ReaderState& a, const ReaderState& b) {
    EXPECT_EQ(a.crossings, b.crossings);
    EXPECT_EQ(a.layers, b.layers);
    EXPECT_EQ(a.dataCodewords, b.dataCodewords);
    EXPECT_EQ(a.modules, b.modules);
    EXPECT_EQ(a.mapping, b.mapping);
    EXPECT_EQ(a.samplePoints, b.samplePoints);
    EXPECT_EQ(a.gridCalls, b.gridCalls);
    EXPECT_EQ(a.corrections, b.corrections);
}

// No grid reading of scrambled data decodes, the fallbacks' included; the reader
// must then hold exactly what the specified tracking and its decoding left.
TEST(CameraPipeline, FailedGridFallbacksLeaveTheSpecifiedReading) {
    const kavtest::ZintSymbol symbol = kavtest::encodeForced("Full range, seen mirrored", 9);
    const Frame frame = frontalFrame(kavtest::withScrambledData(symbol, 5));
    const auto share = std::make_shared<const GrayBuf>(frame.pixels, frame.width, frame.height);

    BarCodeReader specified;
    specified.setGray(share);
    const auto specifiedRecords = specified.findBarcodeSimple();
    BarCode& s = *specifiedRecords->front();
    ASSERT_TRUE(specified.readBullsEye(&s));
    ASSERT_GE(s.refLines(), 3);  // a tracked grid, so that every fallback runs
    AztecDecoder::bugCounter = 12345;
    const auto grid = specified.readBitGrid(&s);
    ASSERT_TRUE(grid);
    ASSERT_EQ(AztecDecoder::readModules(&s, grid.get()), nullptr);
    const ReaderState expected = stateOf(specified, s);

    BarCodeReader reader;
    reader.setGray(share);
    const auto records = reader.findBarcodeSimple();
    BarCode& r = *records->front();
    ASSERT_TRUE(reader.readBullsEye(&r));
    AztecDecoder::bugCounter = 12345;
    EXPECT_EQ(reader.readModules(&r), nullptr);
    expectSameState(stateOf(reader, r), expected);
}

// A scrambled symbol at the centre and another symbol on the start point two rings
// down and right, 3-pixel modules, a module of margin each.
Frame besideEachOther(const kavtest::ZintSymbol& centre, const kavtest::ZintSymbol& aside) {
    FrameOptions o;
    o.moduleSize = 3.0;
    o.quietZone = 1;
    const Frame first = kavtest::renderFrame(centre, o);
    o.offsetX = 48.0;
    o.offsetY = 48.0;
    return kavtest::renderFrameOver(aside, o, first);
}

struct SecondSymbolCase {
    const char* name;
    bool asideScrambled;
    int stage;
    const char* status;
    const char* message;
};

void PrintTo(const SecondSymbolCase& c, std::ostream* os) { *os << c.name; }

class DataFailsAtTheCentre : public testing::TestWithParam<SecondSymbolCase> {};

// The centre's mode message is read but its data is not: the search goes on, and the
// symbol beside it is read; when that fails too, the centre's bull's-eye is reported.
TEST_P(DataFailsAtTheCentre, SearchGoesOn) {
    const SecondSymbolCase& c = GetParam();
    const kavtest::ZintSymbol centre = kavtest::withScrambledData(kavtest::encodeForced("scrambled centre", 2), 3);
    kavtest::ZintSymbol aside = kavtest::encodeForced("beside it", 1);
    if (c.asideScrambled) aside = kavtest::withScrambledData(aside, 4);
    const Outcome out = runCamera(besideEachOther(centre, aside));
    EXPECT_EQ(out.stage, c.stage);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.message, c.message);
}

const SecondSymbolCase kSecondSymbols[] = {
    {"ReadBesideIt", false, 2, "Read data (C 0' L: 1 D: 54 ECC: 47%)\n #err=0", "beside it"},
    {"NeitherRead", true, 1, "Detected barcode area (C 0' L: 2 D: 90 ECC: 62%)", ""},
};

INSTANTIATE_TEST_SUITE_P(Frames, DataFailsAtTheCentre, testing::ValuesIn(kSecondSymbols),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraPipeline, RepairedCodewordsAreCounted) {
    const std::string payload = "Three codewords repaired";
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, 3);
    ASSERT_EQ(symbol.dataCodewords, 16);
    const Outcome out = runCamera(frontalFrame(kavtest::withFlippedCodewords(symbol, 3)));
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status, "Read data (C 0' L: 3 D: 128 ECC: 68%)\n #err=3");
    EXPECT_EQ(out.message, payload);
}

struct OrientationCase {
    const char* name;
    double rotation;
    bool mirrored;
    const char* orientationText;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

// A mirrored symbol's rotation is told after flipping the image back, which
// turns a clockwise quarter turn into three quarter turns.
const OrientationCase kOrientations[] = {
    {"upright", 0.0, false, "0'"},         {"quarter_turn", 90.0, false, "90'"},
    {"half_turn", 180.0, false, "180'"},   {"three_quarters", 270.0, false, "270'"},
    {"mirrored", 0.0, true, "0'M"},        {"mirrored_quarter_turn", 90.0, true, "270'M"},
    {"mirrored_half_turn", 180.0, true, "180'M"},
};

class CameraOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(CameraOrientation, StatusTellsTheOrientation) {
    const OrientationCase& c = GetParam();
    const std::string payload = "Read me: stage two";
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, 2);
    ASSERT_EQ(symbol.dataCodewords, 16);
    FrameOptions options;
    options.moduleSize = 5.0;
    options.rotation = c.rotation;
    options.mirrored = c.mirrored;
    const Outcome out = runCamera(kavtest::renderFrame(symbol, options));
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status,
              std::string("Read data (C ") + c.orientationText + " L: 2 D: 96 ECC: 60%)\n #err=0");
    EXPECT_EQ(out.message, payload);
}

INSTANTIATE_TEST_SUITE_P(Turns, CameraOrientation, testing::ValuesIn(kOrientations),
                         [](const testing::TestParamInfo<OrientationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CameraPipeline, FullRangeMirroredStatus) {
    const std::string payload = "Full range, seen mirrored";
    FrameOptions options;
    options.moduleSize = 4.0;
    options.rotation = 180.0;
    options.mirrored = true;
    const Outcome out =
        runCamera(kavtest::renderFrame(kavtest::encodeForced(payload, 9), options));
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status, "Read data (F 180'M L: 5 D: 136 ECC: 85%)\n #err=0");
    EXPECT_EQ(out.message, payload);
}

TEST(CameraPipeline, MessageKeepsNulBytes) {
    const std::vector<std::uint8_t> payload = {'a', 'b', 0, 'c', 0, 0xE9};
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload);
    ASSERT_TRUE(symbol.ok());
    const Outcome out = runCamera(frontalFrame(symbol));
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.message, std::string(payload.begin(), payload.end()));
}

TEST(CameraPipeline, EachRunStartsWithAnEmptyMessage) {
    ImageProcessor processor;
    const std::string payload = "Read me: stage two";
    const Outcome first = runCamera(processor, frontalFrame(kavtest::encodeForced(payload, 2)));
    ASSERT_EQ(first.stage, 2);
    ASSERT_EQ(first.message, payload);

    const Outcome second = runCamera(processor, kavtest::uniformFrame(640, 480, 90));
    EXPECT_EQ(second.stage, 0);
    EXPECT_EQ(second.message, "");
    EXPECT_EQ(processor.getMessageString(), "");

    // The reader's state left by the failed search must not spoil the next read.
    const Outcome third = runCamera(processor, frontalFrame(kavtest::encodeForced(payload, 2)));
    EXPECT_EQ(third.stage, 2);
    EXPECT_EQ(third.message, payload);
}

}  // namespace

namespace {

// A six-layer full-range symbol filled so far that only three check codewords remain.
std::string nearlyFullPayload() {
    std::string text = "fingerprint-10-";
    while (text.size() < 240) text += static_cast<char>('A' + text.size() % 26);
    return text;
}

FrameOptions misreadScene(int width, int height, double module, double rotation, double tiltX, double tiltY,
                          bool mirrored, double blur, double noise, double offsetX, double offsetY, double dark,
                          double light, double gradient, double gradientAngle, std::uint32_t seed) {
    FrameOptions o;
    o.width = width;
    o.height = height;
    o.moduleSize = module;
    o.rotation = rotation;
    o.tiltX = tiltX;
    o.tiltY = tiltY;
    o.mirrored = mirrored;
    o.blur = blur;
    o.noise = noise;
    o.offsetX = offsetX;
    o.offsetY = offsetY;
    o.dark = dark;
    o.light = light;
    o.gradient = gradient;
    o.gradientAngle = gradientAngle;
    o.seed = seed;
    return o;
}

}  // namespace

// Blurred, noisy frames of a symbol with three check codewords: the first
// reading repaired two codewords and one retracked grid one, each landing on a
// wrong payload. The payload is the right one or nothing.
TEST(CameraPipeline, SymbolWithThreeCheckWordsIsNeverMisread) {
    kavtest::AztecOptions zint;
    zint.size = 10;
    const std::string payload = nearlyFullPayload();
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
    ASSERT_TRUE(symbol.ok());
    const FrameOptions scenes[] = {
        misreadScene(640, 480, 5.0347766338988365, 180, 4.1360479310829863, 0, true, 1.481448407403841,
                     17.198910611039093, -21.754435045886925, -4.4961958542977971, 79.217198903354827,
                     226.47583465266831, 0.28840176323394218, 121.60677863611966, 3043638215u),
        misreadScene(1280, 720, 5.0265473473246409, 39.977217888795572, 0, 4.4637183707698647, false,
                     1.6631347662571363, 18.243632681405362, 10.81597205053021, -25.073323536318654,
                     55.878824689031319, 154.7614744595852, 0, 84.912881478910094, 2478713120u),
    };
    for (const FrameOptions& scene : scenes) {
        const Outcome out = runCamera(kavtest::renderFrame(symbol, scene));
        EXPECT_TRUE(out.message.empty() || out.message == payload) << out.status;
    }
}

// The light margin of this small compact symbol passes for a full-range ring,
// and one ring reading there matches its check words with a message of 29
// layers and 20976 data codewords, more than any symbol holds. Such a message
// is passed over, and the compact bull's-eye is read.
TEST(CameraPipeline, ImpossibleModeMessageIsPassedOver) {
    kavtest::AztecOptions zint;
    zint.size = 2;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("rate 2"), zint);
    ASSERT_TRUE(symbol.ok());
    FrameOptions o;
    o.moduleSize = 4.0;
    o.rotation = 61.907;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 12;
    const Outcome out = runCamera(kavtest::renderFrame(symbol, o));
    EXPECT_EQ(out.stage, 2) << out.status;
    EXPECT_EQ(out.message, "rate 2");
}
