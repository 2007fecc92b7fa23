// The camera search: every accepted bull's-eye in turn, and which mode-ring readings
// it accepts.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "barcodereader/SymbolFrames.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/CameraSearch.h"
#include "core/image/GrayBuf.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::CameraSearch;
using AztecCore::Image::GrayBuf;
using kavtest::FrameOptions;
using kavtest::ZintSymbol;

ZintSymbol compactSymbol(const std::string& payload, int layers) {
    kavtest::AztecOptions options;
    options.size = layers;
    const ZintSymbol symbol = kavtest::encodeAztec(payload, options);
    EXPECT_TRUE(symbol.ok()) << symbol.errorText;
    return symbol;
}

// Two upright symbols of 3-pixel modules with a module of margin: the first at the
// frame centre, the second on the start point two rings down and right.
kavtest::Frame twoSymbols(const ZintSymbol& first, const ZintSymbol& second) {
    FrameOptions o;
    o.moduleSize = 3.0;
    o.quietZone = 1;
    const kavtest::Frame centre = kavtest::renderFrame(first, o);
    o.offsetX = 48.0;
    o.offsetY = 48.0;
    return kavtest::renderFrameOver(second, o, centre);
}

std::vector<BarCode> offers(const kavtest::Frame& frame) {
    BarCodeReader reader;
    reader.setGray(std::make_shared<const GrayBuf>(frame.pixels, frame.width, frame.height));
    const auto records = reader.findBarcodeSimple();
    CameraSearch search(reader, *records->front());
    std::vector<BarCode> all;
    while (const std::optional<BarCode> found = search.next()) all.push_back(*found);
    return all;
}

// Both bull's-eyes are offered, the centre's first, each once although several start
// points find each.
TEST(CameraSearch, OffersEveryAcceptedBullsEyeOnce) {
    const ZintSymbol centre = compactSymbol("centre", 1);
    const ZintSymbol aside = compactSymbol("two rings out", 2);
    const std::vector<BarCode> found = offers(twoSymbols(centre, aside));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].center.x, 320.0, 1.5);
    EXPECT_NEAR(found[0].center.y, 240.0, 1.5);
    EXPECT_EQ(found[0].getL(), 1);
    EXPECT_NEAR(found[1].center.x, 368.0, 1.5);
    EXPECT_NEAR(found[1].center.y, 288.0, 1.5);
    EXPECT_EQ(found[1].getL(), 2);
}

TEST(CameraSearch, FrameWithoutASymbolOffersNothing) {
    EXPECT_TRUE(offers(kavtest::uniformFrame(640, 480, 128)).empty());
    EXPECT_TRUE(offers(kavtest::noiseFrame(320, 240, 5)).empty());
    BarCodeReader reader;
    BarCode record;
    CameraSearch search(reader, record);
    EXPECT_FALSE(search.next().has_value());
    EXPECT_EQ(search.lastStartPoint().subtype, AztecCore::Barcode::None);
}

// --- Which ring readings are taken ----------------------------------------------------

// The mode-message modules of a compact ring, clockwise from the top side, as offsets
// from the central module: bit b of the message.
std::pair<int, int> messageModule(int bit) {
    const int t = bit % 7 - 3;
    switch (bit / 7) {
        case 0: return {t, -5};
        case 1: return {5, t};
        case 2: return {-t, 5};
        default: return {-5, -t};
    }
}

// An upright compact symbol of 6-pixel modules whose dark message modules in four words
// read 175 instead of 30 (light ones 220), and one light message module `greyLight`:
// the message reads right only at thresholds from 0.8 of the ring's range on, and with
// the grey light module at 180 it needs a repair there.
std::unique_ptr<GrayBuf> fadedModeRing(const ZintSymbol& symbol, std::uint8_t greyLight) {
    kavtest::SymbolFrame frame;
    frame.moduleSize = 6;
    std::unique_ptr<GrayBuf> image = kavtest::renderSymbol(symbol, frame);
    const std::vector<bool> bits = kavtest::modeMessageBits(symbol);
    const int half = (symbol.size / 2) * frame.moduleSize + frame.moduleSize / 2;
    const int left = frame.width / 2 - half;
    const int top = frame.height / 2 - half;
    auto paint = [&](int bit, std::uint8_t level) {
        const auto [dx, dy] = messageModule(bit);
        const int x0 = left + (symbol.size / 2 + dx) * frame.moduleSize;
        const int y0 = top + (symbol.size / 2 + dy) * frame.moduleSize;
        for (int y = y0; y < y0 + frame.moduleSize; ++y)
            for (int x = x0; x < x0 + frame.moduleSize; ++x) image->set(x, y, level);
    };
    int fadedWords = 0;
    for (int word = 0; word < 7 && fadedWords < 4; ++word) {
        bool faded = false;
        for (int bit = 4 * word; bit < 4 * word + 4; ++bit)
            if (bits[static_cast<std::size_t>(bit)]) {
                paint(bit, 175);
                faded = true;
            }
        fadedWords += faded ? 1 : 0;
    }
    EXPECT_EQ(fadedWords, 4);
    for (int bit = 0; bit < 28; ++bit)
        if (!bits[static_cast<std::size_t>(bit)]) {
            paint(bit, greyLight);
            break;
        }
    return image;
}

struct OuterCase {
    const char* name;
    std::uint8_t greyLight;
    bool taken;
};

class OuterThresholds : public ::testing::TestWithParam<OuterCase> {};

TEST_P(OuterThresholds, TakeOnlyAMessageThatNeedsNoRepair) {
    const ZintSymbol symbol = compactSymbol("faded ring", 2);
    const std::unique_ptr<GrayBuf> image = fadedModeRing(symbol, GetParam().greyLight);
    BarCodeReader reader;
    reader.setGray(image.get());
    const auto records = reader.findBarcodeSimple();
    BarCode& record = *records->front();
    ASSERT_EQ(reader.readBullsEye(&record), GetParam().taken);
    if (GetParam().taken) {
        EXPECT_EQ(record.getL(), symbol.layers);
        EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    }
}

INSTANTIATE_TEST_SUITE_P(Ring, OuterThresholds,
                         ::testing::Values(OuterCase{"Exact", 200, true}, OuterCase{"OneRepair", 180, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
