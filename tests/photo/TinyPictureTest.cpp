// Pictures too small for the search: a symbol of one pixel per module with no margin,
// thumbnails. They are enlarged with a light border round them and read as usual, in
// the camera and the photo pipeline.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/ImageProcessor.h"
#include "core/barcode/TinyPicture.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"
#include "support/FrameSynthesizer.h"

namespace {

using AztecCore::Barcode::ImageProcessor;
using AztecCore::Barcode::SymbolRead;
using AztecCore::Barcode::TinyPicture;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::GrayView;
using AztecCore::Image::RGBBuf;
using AztecCore::Math::PointF;
using kavtest::Frame;
using kavtest::ZintSymbol;

const std::string kNoArea = "Not detected barcode area";

GrayView viewOf(const Frame& frame) {
    return GrayView(frame.pixels.data(), frame.width, frame.height, static_cast<std::size_t>(frame.width));
}

// --- The enlargement itself ---------------------------------------------------------------

// A 15 x 15 picture: a border of two fifths of 15 (6 px), then 8 x 8 pixels for each, the
// first factor that brings 27 px to 192.
TEST(TinyPicture, RepeatsEveryPixelInsideABorderOfItsBrightestValue) {
    Frame picture{15, 15, std::vector<std::uint8_t>(15 * 15)};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i % 200);
    const auto enlarged = TinyPicture::enlarge(viewOf(picture), TinyPicture::Resampling::Nearest);
    ASSERT_TRUE(enlarged.has_value());
    EXPECT_EQ(enlarged->border(), 6);
    EXPECT_EQ(enlarged->factor(), 8);
    const GrayBuf& image = *enlarged->image();
    ASSERT_EQ(image.getWidth(), 27 * 8);
    ASSERT_EQ(image.getHeight(), 27 * 8);
    const std::uint8_t brightest = *std::max_element(picture.pixels.begin(), picture.pixels.end());
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            const int px = x / 8 - 6;
            const int py = y / 8 - 6;
            const bool inside = px >= 0 && py >= 0 && px < 15 && py < 15;
            ASSERT_EQ(image.get(x, y), inside ? picture.at(px, py) : brightest) << x << ", " << y;
        }
    }
    // The picture's own corners, from the enlarged picture's pixel edges.
    const PointF topLeft = enlarged->toPicture(PointF(48, 48));
    const PointF bottomRight = enlarged->toPicture(PointF(21 * 8, 21 * 8));
    EXPECT_DOUBLE_EQ(topLeft.x, 0.0);
    EXPECT_DOUBLE_EQ(topLeft.y, 0.0);
    EXPECT_DOUBLE_EQ(bottomRight.x, 15.0);
    EXPECT_DOUBLE_EQ(bottomRight.y, 15.0);
}

struct SizeCase {
    int width;
    int height;
    bool tiny;
    bool small;
    bool enlarged;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class TinyPictureSizes : public ::testing::TestWithParam<SizeCase> {};

// Tiny below 64 px, small below 128 px; a long strip is enlarged only while it stays
// within 2048 px at twice its size.
TEST_P(TinyPictureSizes, AreEnlargedWhenSmallAndShortEnough) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(TinyPicture::isTiny(c.width, c.height), c.tiny);
    EXPECT_EQ(TinyPicture::isSmall(c.width, c.height), c.small);
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 90);
    const GrayView picture(pixels.empty() ? nullptr : pixels.data(), c.width, c.height,
                           static_cast<std::size_t>(c.width));
    const auto enlarged = TinyPicture::enlarge(picture, TinyPicture::Resampling::Binary);
    ASSERT_EQ(enlarged.has_value(), c.enlarged);
    if (!enlarged) return;
    const GrayBuf& image = *enlarged->image();
    EXPECT_GE(enlarged->factor(), 2);
    EXPECT_EQ(image.getWidth(), (c.width + 2 * enlarged->border()) * enlarged->factor());
    EXPECT_EQ(image.getHeight(), (c.height + 2 * enlarged->border()) * enlarged->factor());
    EXPECT_LE(std::max(image.getWidth(), image.getHeight()), TinyPicture::largestSide);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyPictureSizes,
                         ::testing::Values(SizeCase{1, 1, true, true, true}, SizeCase{15, 15, true, true, true},
                                           SizeCase{63, 200, true, true, true}, SizeCase{64, 64, false, true, true},
                                           SizeCase{127, 640, false, true, true},
                                           SizeCase{128, 128, false, false, false},
                                           SizeCase{640, 480, false, false, false},
                                           SizeCase{20, 1000, true, true, true},
                                           SizeCase{20, 1100, true, true, false}, SizeCase{0, 0, false, false, false},
                                           SizeCase{0, 40, false, false, false}));

// --- Reading ----------------------------------------------------------------------------

struct TinyCase {
    const char* name;
    int sizeOption;  // zint: 1-4 compact layers, 5-36 full-range layers + 4
    double moduleSize;
    bool inverted = false;
};

void PrintTo(const TinyCase& c, std::ostream* os) { *os << c.name; }

// Generated pictures cropped flush to the symbol. The one-layer full-range symbol needs
// the wide border: with a narrow one its margin passes for rings of a larger bull's-eye.
const TinyCase kTiny[] = {
    {"compact15_1px", 1, 1.0},  {"fullrange19_1px", 5, 1.0}, {"compact27_1px", 4, 1.0},
    {"fullrange45_1px", 11, 1.0}, {"compact19_1_5px", 2, 1.5}, {"fullrange31_2px", 7, 2.0},
    {"compact27_3px", 4, 3.0},  {"fullrange23_3px", 6, 3.0},  {"compact15_2px_inverted", 1, 2.0, true},
};

// Short enough for the one-layer compact symbol.
std::string payloadOf(const TinyCase& c) { return "T" + std::to_string(c.sizeOption) + "/" + std::to_string(c.moduleSize); }

Frame tinyFrame(const TinyCase& c, const ZintSymbol& symbol) {
    kavtest::FrameOptions options = kavtest::tinyPicture(symbol);
    options.moduleSize = c.moduleSize;
    options.inverted = c.inverted;
    return kavtest::renderFrame(symbol, kavtest::flushCrop(symbol, options, 0));
}

ZintSymbol symbolOf(const TinyCase& c) {
    kavtest::AztecOptions options;
    options.size = c.sizeOption;
    const ZintSymbol symbol = kavtest::encodeAztec(payloadOf(c), options);
    EXPECT_TRUE(symbol.ok()) << symbol.errorText;
    return symbol;
}

double cornerError(const SymbolRead& read, const Frame& frame) {
    double worst = 0.0;
    for (std::size_t k = 0; k < 4; ++k)
        worst = std::max(worst, std::hypot(read.corners[k].x - frame.symbolCorners[k].x,
                                           read.corners[k].y - frame.symbolCorners[k].y));
    return worst;
}

class TinyPictures : public ::testing::TestWithParam<TinyCase> {};

TEST_P(TinyPictures, AreReadThroughTheCameraPipeline) {
    const TinyCase& c = GetParam();
    const ZintSymbol symbol = symbolOf(c);
    const Frame frame = tinyFrame(c, symbol);
    ASSERT_TRUE(TinyPicture::isSmall(frame.width, frame.height)) << frame.width << " x " << frame.height;
    ImageProcessor processor;
    processor.measureCorners = true;
    std::string status;
    ASSERT_EQ(processor.readAztecCamera(viewOf(frame), status), 2) << status;
    EXPECT_EQ(processor.getMessageString(), payloadOf(c));
    EXPECT_EQ(status.rfind("Read data (", 0), 0u) << status;
    ASSERT_EQ(processor.getReads().size(), 1u);
    // In the frame's own pixels, not the enlarged picture's.
    EXPECT_LE(cornerError(processor.getReads().back(), frame), 1.0);
}

TEST_P(TinyPictures, AreReadThroughThePhotoPipeline) {
    const TinyCase& c = GetParam();
    const ZintSymbol symbol = symbolOf(c);
    const Frame frame = tinyFrame(c, symbol);
    RGBBuf photo;
    kavtest::loadPhoto(kavtest::photoOfFrame(frame), photo);
    ImageProcessor processor;
    processor.measureCorners = true;
    std::string status;
    ASSERT_EQ(processor.readAztecPhoto(&photo, status), 2) << status;
    EXPECT_EQ(processor.getMessageString(), payloadOf(c));
    EXPECT_EQ(status.rfind("Read Aztec code. - ", 0), 0u) << status;
    ASSERT_EQ(processor.getReads().size(), 1u);
    EXPECT_LE(cornerError(processor.getReads().back(), frame), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Symbols, TinyPictures, ::testing::ValuesIn(kTiny),
                         [](const auto& info) { return std::string(info.param.name); });

// A generated picture in the middle of a photo of the given size.
kavtest::Photo framed(const Frame& picture, int width, int height, std::uint8_t background) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, background)};
    const int x0 = (width - picture.width) / 2;
    const int y0 = (height - picture.height) / 2;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            frame.pixels[static_cast<std::size_t>(y + y0) * width + x + x0] = picture.at(x, y);
    return kavtest::photoOfFrame(frame);
}

// Pictures below one block of the finder, as strips and squares, with a 15-module
// symbol of 2 px a module in the middle.
TEST(TinyPhotos, StripsBelowOneBlockAreReadToo) {
    const TinyCase c{"compact15_2px", 1, 2.0};
    const ZintSymbol symbol = symbolOf(c);
    const Frame picture = tinyFrame(c, symbol);
    for (const auto& size : {std::pair{63, 200}, std::pair{200, 63}, std::pair{63, 63}, std::pair{40, 600}}) {
        RGBBuf photo;
        kavtest::loadPhoto(framed(picture, size.first, size.second, 220), photo);
        ImageProcessor processor;
        std::string status;
        EXPECT_EQ(processor.readAztecPhoto(&photo, status), 2) << size.first << " x " << size.second;
        EXPECT_EQ(processor.getMessageString(), payloadOf(c)) << size.first << " x " << size.second;
    }
}

// Without a symbol a tiny photo is refused as before; a tiny camera frame reads nothing.
TEST(TinyPhotos, WithoutASymbolAreRefused) {
    std::vector<Frame> pictures = {kavtest::uniformFrame(15, 15, 200), kavtest::noiseFrame(40, 40, 3),
                                   kavtest::noiseFrame(63, 300, 4), kavtest::uniformFrame(1, 1, 0)};
    for (const Frame& picture : pictures) {
        RGBBuf photo;
        kavtest::loadPhoto(kavtest::photoOfFrame(picture), photo);
        ImageProcessor processor;
        std::string status;
        EXPECT_EQ(processor.readAztecPhoto(&photo, status), 0) << picture.width << " x " << picture.height;
        EXPECT_EQ(status, kNoArea) << picture.width << " x " << picture.height;
        EXPECT_EQ(processor.getMessageString(), "");
        EXPECT_LT(processor.readAztecCamera(viewOf(picture), status), 2);
        EXPECT_EQ(processor.getMessageString(), "");
        EXPECT_TRUE(processor.getReads().empty());
    }
}

}  // namespace
