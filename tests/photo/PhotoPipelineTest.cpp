#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeFinder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"

namespace {

using AztecCore::Barcode::BarCodeFinder;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::RGBBuf;
using AztecCore::Math::PointI;
using kavtest::Photo;
using kavtest::PhotoOptions;
using kavtest::ZintSymbol;

const std::string kNoArea = "Not detected barcode area";
const std::string kPoorQuality =
    "Aztec code detected. The image quality does not allow for reading the data. ";

struct Outcome {
    int stage;
    std::string status;
    std::string message;
};

Outcome readPhoto(ImageProcessor& processor, const Photo& photo) {
    RGBBuf image;
    kavtest::loadPhoto(photo, image);
    std::string status = "left over from an earlier run";
    const int stage = processor.readAztecPhoto(&image, status);
    return {stage, status, processor.getMessageString()};
}

Outcome readPhoto(const Photo& photo) {
    ImageProcessor processor;
    return readPhoto(processor, photo);
}

ZintSymbol symbolFor(const std::string& payload, int sizeOption) {
    kavtest::AztecOptions options;
    options.size = sizeOption;
    ZintSymbol symbol = kavtest::encodeAztec(payload, options);
    EXPECT_TRUE(symbol.ok()) << "zint refused size " << sizeOption << ": " << symbol.errorText;
    return symbol;
}

std::vector<PointI> finderPositions(const Photo& photo) {
    RGBBuf image;
    kavtest::loadPhoto(photo, image);
    GrayBuf grey;
    grey.fromBuf(&image);
    return *BarCodeFinder().find(&grey);
}

// One symbol placed somewhere in a cluttered photo.
struct Placement {
    const char* name;
    int sizeOption;  // zint: 1-4 compact layers, 5-36 full-range layers + 4
    double moduleSize;
    double centreX;
    double centreY;
    int width;
    int height;
    std::uint32_t seed;
};

std::ostream& operator<<(std::ostream& out, const Placement& p) { return out << p.name; }

Photo photoOf(const Placement& p, const ZintSymbol& symbol) {
    PhotoOptions options;
    options.width = p.width;
    options.height = p.height;
    options.centreX = p.centreX;
    options.centreY = p.centreY;
    options.moduleSize = p.moduleSize;
    options.seed = p.seed;
    return kavtest::renderPhoto(&symbol, options);
}

std::string payloadOf(const Placement& p) { return std::string("Photo ") + p.name; }

double cornerError(const AztecCore::Barcode::SymbolRead& read, const std::array<kavtest::FramePoint, 4>& truth) {
    double worst = 0.0;
    for (std::size_t k = 0; k < 4; ++k)
        worst = std::max(worst, std::hypot(read.corners[k].x - truth[k].x, read.corners[k].y - truth[k].y));
    return worst;
}

// Symbols large enough to be read where the finder points.
const Placement kDirect[] = {
    {"compact2_top_left", 2, 2.0, 180, 140, 800, 600, 3},
    {"compact4_bottom_right", 4, 2.0, 610, 470, 800, 600, 5},
    {"compact3_right_edge", 3, 3.0, 700, 260, 800, 600, 7},
    {"fullrange6_left", 6, 3.0, 150, 380, 800, 600, 9},
    {"fullrange10_top", 10, 2.0, 450, 110, 960, 540, 11},
};

class DirectPhoto : public ::testing::TestWithParam<Placement> {};

TEST_P(DirectPhoto, FinderProposesTheSymbolAmongItsFive) {
    const Placement& p = GetParam();
    const ZintSymbol symbol = symbolFor(payloadOf(p), p.sizeOption);
    const std::vector<PointI> positions = finderPositions(photoOf(p, symbol));
    ASSERT_LE(positions.size(), 5u);
    // Within the bull's-eye's central modules.
    const double reach = 2.5 * p.moduleSize;
    bool proposed = false;
    for (const PointI& q : positions)
        proposed = proposed || (std::fabs(q.x - p.centreX) <= reach && std::fabs(q.y - p.centreY) <= reach);
    EXPECT_TRUE(proposed) << "no candidate near (" << p.centreX << ", " << p.centreY << ")";
}

TEST_P(DirectPhoto, ReadsTheSymbolDirectly) {
    const Placement& p = GetParam();
    const ZintSymbol symbol = symbolFor(payloadOf(p), p.sizeOption);
    const Outcome out = readPhoto(photoOf(p, symbol));
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status, "Read Aztec code. - directly");
    EXPECT_EQ(out.message, payloadOf(p));
}

// Light modules on a dark label, as a dark-mode screen shows them: nothing is found on
// the photo as it is, so it is read once more with dark and light swapped, at the same
// positions, and the corners come out in the photo's pixels.
TEST_P(DirectPhoto, ReadsTheSymbolInvertedToo) {
    const Placement& p = GetParam();
    const ZintSymbol symbol = symbolFor(payloadOf(p), p.sizeOption);
    PhotoOptions options;
    options.width = p.width;
    options.height = p.height;
    options.centreX = p.centreX;
    options.centreY = p.centreY;
    options.moduleSize = p.moduleSize;
    options.seed = p.seed;
    options.inverted = true;
    const Photo photo = kavtest::renderPhoto(&symbol, options);
    ImageProcessor processor;
    processor.measureCorners = true;
    const Outcome out = readPhoto(processor, photo);
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status, "Read Aztec code. - directly");
    EXPECT_EQ(out.message, payloadOf(p));
    ASSERT_EQ(processor.getReads().size(), 1u);
    EXPECT_LE(cornerError(processor.getReads().back(), photo.symbolCorners.at(0)), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Placements, DirectPhoto, ::testing::ValuesIn(kDirect),
                         [](const auto& info) { return std::string(info.param.name); });

// Compact symbols of 1.25–1.3 pixels per module: no data is read where the finder points,
// but the cut-out around the attempt there, rescaled, is read.
struct Rescaled {
    Placement placement;
    const char* scale;
};

std::ostream& operator<<(std::ostream& out, const Rescaled& r) { return out << r.placement.name; }

const Rescaled kRescaled[] = {
    {{"compact4_small", 4, 1.3, 560, 190, 800, 600, 9}, "4.000000"},
    {{"compact4_small_seed13", 4, 1.3, 560, 190, 800, 600, 13}, "3.900000"},
    {{"compact2_small", 2, 1.25, 560, 190, 800, 600, 21}, "4.000000"},
};
const Placement& kDataRescaled = kRescaled[0].placement;

class RescaledPhoto : public ::testing::TestWithParam<Rescaled> {};

// Whether a reader on the grey photo reads the data at one of the finder's positions.
bool readableDirectly(const Photo& photo) {
    RGBBuf image;
    kavtest::loadPhoto(photo, image);
    GrayBuf grey;
    grey.fromBuf(&image);
    const auto positions = BarCodeFinder().find(&grey);
    for (const PointI& q : *positions) {
        BarCodeReader reader;
        reader.setGray(&grey);
        const auto records = reader.findBarcodeSimple();
        if (reader.readBullsEye(records->front().get(), q) && reader.readModules(records->front().get()))
            return true;
    }
    return false;
}

TEST_P(RescaledPhoto, IsReadThroughTheRescaledCutOut) {
    const Placement& p = GetParam().placement;
    const ZintSymbol symbol = symbolFor(payloadOf(p), p.sizeOption);
    const Photo photo = photoOf(p, symbol);
    ASSERT_FALSE(readableDirectly(photo)) << "the scene no longer needs the rescaled reading: use a smaller symbol";
    const Outcome out = readPhoto(photo);
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status, std::string("Read Aztec code. - indirectly ") + GetParam().scale);
    EXPECT_EQ(out.message, payloadOf(p));
}

INSTANTIATE_TEST_SUITE_P(Placements, RescaledPhoto, ::testing::ValuesIn(kRescaled),
                         [](const auto& info) { return std::string(info.param.placement.name); });

// The cut-out the pipeline rescales first: the one around the first position that
// gives one.
GrayBuf cutOutAtFirstBullsEye(const Photo& photo) {
    RGBBuf image;
    kavtest::loadPhoto(photo, image);
    GrayBuf grey;
    grey.fromBuf(&image);
    const auto positions = BarCodeFinder().find(&grey);
    for (const PointI& q : *positions) {
        BarCodeReader reader;
        reader.setGray(&grey);
        const auto records = reader.findBarcodeSimple();
        reader.readBullsEye(records->front().get(), q);
        const auto cutOut = reader.getSymbolImage(records->front().get());
        if (cutOut->isValid()) return *cutOut;
    }
    ADD_FAILURE() << "no cut-out at any position";
    return GrayBuf();
}

// The scales, as single-precision steps of 0.05 from 4 give them.
TEST(PhotoPipeline, CutOutsAreTriedAtSixtyOneScales) {
    const std::vector<float>& scales = ImageProcessor::_cutOutScales();
    ASSERT_EQ(scales.size(), 61u);
    EXPECT_EQ(scales.front(), 4.0f);
    EXPECT_EQ(scales.back(), 1.0000029f);
    // A 1200 px cut-out under the limit of 4000 px: 3.3500006 would make 4020 px,
    // so the first scale tried is 3.3000007, at 3960 px.
    int side = 0;
    EXPECT_EQ(scales[13], 3.3500006f);
    EXPECT_FALSE(ImageProcessor::_scaledSide(1200, scales[13], 4000, side));
    EXPECT_EQ(scales[14], 3.3000007f);
    EXPECT_TRUE(ImageProcessor::_scaledSide(1200, scales[14], 4000, side));
    EXPECT_EQ(side, 3960);
    for (std::size_t i = 0; i < 14; ++i) EXPECT_FALSE(ImageProcessor::_scaledSide(1200, scales[i], 4000, side)) << i;
}

// A limit of 10/3 of the cut-out's side skips the scales down to 3.35, as 4000 px
// do for a 1200 px cut-out; the first tried, 3.3000007, reads the symbol.
TEST(PhotoPipeline, ScalesBeyondTheLargestSideAreSkipped) {
    const ZintSymbol symbol = symbolFor(payloadOf(kDataRescaled), kDataRescaled.sizeOption);
    const Photo photo = photoOf(kDataRescaled, symbol);
    const GrayBuf cutOut = cutOutAtFirstBullsEye(photo);
    ASSERT_TRUE(cutOut.isValid());
    const int side = std::max(cutOut.getWidth(), cutOut.getHeight());
    ASSERT_GE(side, 60) << "too small a cut-out to tell 3.35 from 3.33";
    ImageProcessor processor;
    processor.maxImageSide = side * 10 / 3;
    const Outcome out = readPhoto(processor, photo);
    EXPECT_EQ(out.stage, 2);
    EXPECT_EQ(out.status, "Read Aztec code. - indirectly 3.300001");
    EXPECT_EQ(out.message, payloadOf(kDataRescaled));
}

// The bull's-eye is read at the first position, so no other position is tried.
TEST(PhotoPipeline, NoScaleFitsAVeryLowLimit) {
    const ZintSymbol symbol = symbolFor(payloadOf(kDataRescaled), kDataRescaled.sizeOption);
    ImageProcessor processor;
    processor.maxImageSide = 10;  // smaller than any cut-out
    const Outcome out = readPhoto(processor, photoOf(kDataRescaled, symbol));
    EXPECT_EQ(out.stage, 1);
    EXPECT_EQ(out.status, kPoorQuality);
    EXPECT_EQ(out.message, "");
}

TEST(PhotoPipeline, BullsEyeWithoutReadableDataIsStageOne) {
    const ZintSymbol symbol = kavtest::scrambledBeyond(symbolFor("Scrambled in a photo", 3), 6, 17);
    PhotoOptions options;
    options.centreX = 560;
    options.centreY = 420;
    options.moduleSize = 3.0;
    const Outcome out = readPhoto(kavtest::renderPhoto(&symbol, options));
    EXPECT_EQ(out.stage, 1);
    EXPECT_EQ(out.status, kPoorQuality);
    EXPECT_EQ(out.message, "");
}

// Busy scenes without a symbol: documents, desks, other codes. Rings in them pass for
// bull's-eyes where the finder points, and their cut-outs are passed over when their
// first scales show no bull's-eye; the photo read with dark and light swapped finds
// nothing either.
TEST(PhotoPipeline, SceneWithoutSymbolExaminesEveryPosition) {
    const kavtest::PhotoScene scenes[] = {kavtest::PhotoScene::Clutter, kavtest::PhotoScene::Document,
                                          kavtest::PhotoScene::Desk, kavtest::PhotoScene::Barcodes};
    for (const kavtest::PhotoScene scene : scenes) {
        for (const std::uint32_t seed : {21u, 23u, 24u}) {
            PhotoOptions options;
            options.seed = seed;
            options.scene = scene;
            const Photo photo = kavtest::renderPhoto(nullptr, options);
            const std::size_t positions = finderPositions(photo).size();
            ASSERT_GT(positions, 0u);
            const Outcome out = readPhoto(photo);
            EXPECT_EQ(out.stage, 0) << static_cast<int>(scene) << " " << seed;
            EXPECT_EQ(out.status, "Nie wykryto kodu Aztec. Examined " + std::to_string(positions) +
                                      " potential positions Aztec code.")
                << static_cast<int>(scene) << " " << seed;
            EXPECT_EQ(out.message, "");
        }
    }
}

// A light-on-dark symbol whose data cannot be read: the swapped photo finds its
// bull's-eye, but only a read of the swapped photo changes the outcome, which stays
// that of the photo as it is.
TEST(PhotoPipeline, InvertedSymbolWithoutReadableDataLeavesThePlainOutcome) {
    const ZintSymbol symbol = kavtest::scrambledBeyond(symbolFor("Scrambled in a photo", 3), 6, 17);
    PhotoOptions options;
    options.centreX = 560;
    options.centreY = 420;
    options.moduleSize = 3.0;
    options.inverted = true;
    const Photo photo = kavtest::renderPhoto(&symbol, options);
    const std::size_t positions = finderPositions(photo).size();
    const Outcome out = readPhoto(photo);
    EXPECT_EQ(out.stage, 0);
    EXPECT_EQ(out.status,
              "Nie wykryto kodu Aztec. Examined " + std::to_string(positions) + " potential positions Aztec code.");
    EXPECT_EQ(out.message, "");
}

TEST(PhotoPipeline, UniformPhotoHasNoBarcodeArea) {
    const Outcome out = readPhoto(kavtest::uniformPhoto(320, 240, 90, 140, 200));
    EXPECT_EQ(out.stage, 0);
    EXPECT_EQ(out.status, kNoArea);
}

// Narrower or lower than one 64-pixel block of the finder and without a symbol that the
// enlarged picture shows: refused. (Tiny pictures with a symbol are read: TinyPictureTest.)
TEST(PhotoPipeline, PhotosBelowOneBlockWithoutASymbolAreRefused) {
    for (const auto& size : {std::pair{63, 200}, std::pair{200, 63}, std::pair{1, 1}, std::pair{63, 63}}) {
        PhotoOptions options;
        options.width = size.first;
        options.height = size.second;
        const Outcome out = readPhoto(kavtest::renderPhoto(nullptr, options));
        EXPECT_EQ(out.stage, 0) << size.first << " x " << size.second;
        EXPECT_EQ(out.status, kNoArea) << size.first << " x " << size.second;
    }
    ImageProcessor processor;
    std::string status;
    RGBBuf empty;
    EXPECT_EQ(processor.readAztecPhoto(&empty, status), 0);
    EXPECT_EQ(status, kNoArea);
    status.clear();
    EXPECT_EQ(processor.readAztecPhoto(nullptr, status), 0);
    EXPECT_EQ(status, kNoArea);
}

TEST(PhotoPipeline, OneBlockIsEnoughToBeExamined) {
    const ZintSymbol symbol = symbolFor("64", 1);
    PhotoOptions options;
    options.width = 64;
    options.height = 64;
    options.centreX = 32;
    options.centreY = 32;
    options.moduleSize = 2.0;
    const Outcome out = readPhoto(kavtest::renderPhoto(&symbol, options));
    EXPECT_NE(out.status, "");
    EXPECT_GE(out.stage, 0);
    EXPECT_LE(out.stage, 2);
}

TEST(PhotoPipeline, ALaterRunForgetsTheEarlierPayload) {
    const Placement& p = kDirect[0];
    const ZintSymbol symbol = symbolFor(payloadOf(p), p.sizeOption);
    ImageProcessor processor;
    ASSERT_EQ(readPhoto(processor, photoOf(p, symbol)).stage, 2);
    const Outcome second = readPhoto(processor, kavtest::uniformPhoto(200, 200, 128, 128, 128));
    EXPECT_EQ(second.stage, 0);
    EXPECT_EQ(second.message, "");
}

// Where a symbol read directly lies, and one read from a rescaled cut-out, in the
// photo's own pixels.
TEST(PhotoPipeline, GivesTheCornersOfWhatItReadInThePhoto) {
    for (const Placement& p : {kDirect[0], kDirect[3], kDataRescaled}) {
        const ZintSymbol symbol = symbolFor(payloadOf(p), p.sizeOption);
        const Photo photo = photoOf(p, symbol);
        ImageProcessor processor;
        processor.measureCorners = true;
        const Outcome out = readPhoto(processor, photo);
        ASSERT_EQ(out.stage, 2) << p.name;
        ASSERT_FALSE(processor.getReads().empty()) << p.name;
        const auto& read = processor.getReads().back();
        EXPECT_EQ(std::string(read.payload.begin(), read.payload.end()), payloadOf(p));
        EXPECT_LE(cornerError(read, photo.symbolCorners.at(0)), 1.0) << p.name;
    }
}

Photo twoSymbolPhoto(const ZintSymbol& first, const ZintSymbol& second) {
    PhotoOptions a;
    a.centreX = 200;
    a.centreY = 170;
    a.moduleSize = 3.0;
    a.seed = 31;
    Photo photo = kavtest::renderPhoto(&first, a);
    PhotoOptions b = a;
    b.centreX = 590;
    b.centreY = 420;
    b.rotation = 30.0;
    kavtest::addSymbol(photo, second, b);
    return photo;
}

// The first bull's-eye found ends the search; with readAllSymbols the other
// positions are read as well.
TEST(PhotoPipeline, ReadsEverySymbolAmongItsPositionsWhenAsked) {
    const ZintSymbol first = symbolFor("First of two", 2);
    const ZintSymbol second = symbolFor("Second of two", 3);
    const Photo photo = twoSymbolPhoto(first, second);

    ImageProcessor once;
    const Outcome single = readPhoto(once, photo);
    EXPECT_EQ(single.stage, 2);
    EXPECT_EQ(once.getReads().size(), 1u);

    ImageProcessor every;
    every.readAllSymbols = true;
    every.measureCorners = true;
    const Outcome all = readPhoto(every, photo);
    EXPECT_EQ(all.stage, 2);
    EXPECT_EQ(all.status, "Read Aztec code. - directly");
    ASSERT_EQ(every.getReads().size(), 2u);
    std::vector<std::string> payloads;
    for (const auto& read : every.getReads()) {
        payloads.emplace_back(read.payload.begin(), read.payload.end());
        const std::size_t which = payloads.back() == "First of two" ? 0 : 1;
        EXPECT_LE(cornerError(read, photo.symbolCorners.at(which)), 1.0) << payloads.back();
    }
    // The message is the last one read.
    EXPECT_EQ(all.message, payloads.back());
    std::sort(payloads.begin(), payloads.end());
    EXPECT_EQ(payloads, (std::vector<std::string>{"First of two", "Second of two"}));
}

}  // namespace
