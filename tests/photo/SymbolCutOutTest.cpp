// The part of the photo around a symbol that the photo pipeline rescales: 100 units of
// the bull's-eye's corner square over 10, or the symbol in any turn with a margin when
// its mode message says it is larger.
#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeFinder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/barcode/SymbolCutOut.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeFinder;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Barcode::SymbolCutOut;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::RGBBuf;
using AztecCore::Math::PointF;

struct BoxCase {
    const char* name;
    AztecCore::Barcode::AztecSubtype subtype;
    int layers;  // 0: no mode message read
    double unitsAcross;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// A bull's-eye whose corner square has sides of 40 px (4 px a unit) around (500, 400).
BarCode recordOf(const BoxCase& c) {
    BarCode b;
    b.subtype = c.subtype;
    b.center = PointF(500, 400);
    b.corners = {PointF(480, 380), PointF(520, 380), PointF(520, 420), PointF(480, 420)};
    b.setL(c.layers);
    return b;
}

class SymbolCutOutBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SymbolCutOutBox, SpansTheSymbolWithAMarginOrAHundredUnits) {
    const BoxCase& c = GetParam();
    const SymbolCutOut::Box box = SymbolCutOut::box(recordOf(c));
    const auto across = static_cast<std::int64_t>(c.unitsAcross * 4.0);
    EXPECT_EQ(box.width, across);
    EXPECT_EQ(box.height, across);
    EXPECT_EQ(box.left, static_cast<std::int64_t>(500 - c.unitsAcross / 2 * 4.0));
    EXPECT_EQ(box.top, static_cast<std::int64_t>(400 - c.unitsAcross / 2 * 4.0));
}

// A full-range unit is one module, a compact one 0.6 modules. Symbols that fit 100 units
// in any turn keep them; 151 modules turned by 45 degrees with 5 modules each side take
// 151 * sqrt(2) + 10 units.
INSTANTIATE_TEST_SUITE_P(Records, SymbolCutOutBox,
                         ::testing::Values(BoxCase{"no_mode_message", AztecCore::Barcode::FullRange, 0, 100.0},
                                           BoxCase{"compact_27", AztecCore::Barcode::Compact, 4, 100.0},
                                           BoxCase{"fullrange_61", AztecCore::Barcode::FullRange, 11, 100.0},
                                           BoxCase{"fullrange_67", AztecCore::Barcode::FullRange, 12,
                                                   67 * std::sqrt(2.0) + 10},
                                           BoxCase{"fullrange_151", AztecCore::Barcode::FullRange, 32,
                                                   151 * std::sqrt(2.0) + 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SymbolCutOutBox, CornersNotFoundGiveNoBox) {
    BarCode b;
    b.subtype = AztecCore::Barcode::Compact;
    b.corners = {PointF(-1, -1), PointF(-1, -1), PointF(-1, -1), PointF(-1, -1)};
    EXPECT_LE(SymbolCutOut::box(b).width, 0);
    b.corners[0] = PointF(std::nan(""), 0);
    EXPECT_LE(SymbolCutOut::box(b).width, 0);
    BarCodeReader reader;
    EXPECT_FALSE(reader.getSymbolImage(&b)->isValid());
}

// A 91-module symbol of 1.8 px a module turned by 20 degrees: its bull's-eye is read where
// the finder points but not its data, and 100 units (about 128 px) would cut it.
kavtest::Photo largeSymbolPhoto(std::string& payload) {
    std::mt19937 engine(18);
    payload = "L18 ";
    while (payload.size() < 900) payload += static_cast<char>('A' + engine() % 26);
    kavtest::AztecOptions options;
    options.size = 22;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, options);
    EXPECT_TRUE(symbol.ok()) << symbol.errorText;
    EXPECT_EQ(symbol.size, 91);
    kavtest::PhotoOptions scene;
    scene.width = 1280;
    scene.height = 960;
    scene.centreX = 640;
    scene.centreY = 480;
    scene.moduleSize = 1.8;
    scene.rotation = 20;
    scene.seed = 3;
    scene.blur = 0.6;
    return kavtest::renderPhoto(&symbol, scene);
}

TEST(SymbolCutOutPhoto, HoldsAWholeLargeSymbolAndReadsIt) {
    std::string payload;
    const kavtest::Photo photo = largeSymbolPhoto(payload);
    RGBBuf image;
    kavtest::loadPhoto(photo, image);
    GrayBuf grey;
    grey.fromBuf(&image);
    bool bullsEyeRead = false;
    const auto positions = BarCodeFinder().find(&grey);
    for (const auto& position : *positions) {
        BarCodeReader reader;
        reader.setGray(&grey);
        const auto records = reader.findBarcodeSimple();
        BarCode* b = records->front().get();
        if (!reader.readBullsEye(b, position)) continue;
        bullsEyeRead = true;
        ASSERT_FALSE(reader.readModules(b)) << "read directly: the scene no longer needs the cut-out";
        const SymbolCutOut::Box box = SymbolCutOut::box(*b);
        ASSERT_GT(box.width, 0);
        for (const kavtest::FramePoint& corner : photo.symbolCorners.at(0)) {
            EXPECT_GE(corner.x, box.left);
            EXPECT_GE(corner.y, box.top);
            EXPECT_LE(corner.x, box.left + box.width);
            EXPECT_LE(corner.y, box.top + box.height);
        }
        const auto cutOut = reader.getSymbolImage(b);
        EXPECT_EQ(cutOut->getWidth(), box.width);
        EXPECT_EQ(cutOut->getHeight(), box.height);
        break;
    }
    ASSERT_TRUE(bullsEyeRead);
    ImageProcessor processor;
    std::string status;
    EXPECT_EQ(processor.readAztecPhoto(&image, status), 2);
    EXPECT_EQ(status.rfind("Read Aztec code. - indirectly ", 0), 0u) << status;
    EXPECT_EQ(processor.getMessageString(), payload);
}

}  // namespace
