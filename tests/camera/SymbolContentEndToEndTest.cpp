// Runes, reader-initialisation, structured-append and ECI symbols made by zint,
// rendered as camera frames and read by the camera path.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/barcode/TextDecoder.h"
#include "core/image/GrayBuf.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Barcode::TextDecoder;
using AztecCore::Image::GrayBuf;
using kavtest::Frame;
using kavtest::FrameOptions;
using kavtest::ZintSymbol;
using Bytes = std::vector<std::uint8_t>;

// Blur and noise are fixed, and the caller passes a seed so that a frame can be rendered again
// exactly.
FrameOptions scene(double moduleSize, double rotation, std::uint32_t seed) {
    FrameOptions o;
    o.moduleSize = moduleSize;
    o.rotation = rotation;
    o.blur = 0.6;
    o.noise = 4.0;
    o.seed = seed;
    return o;
}

// The record and payload of the camera path's stages on one frame.
struct Reading {
    bool bullsEye = false;
    // Null when the bull's eye was not read or when readModules gave no payload, so tests assert
    // on it before using the bytes.
    std::unique_ptr<Bytes> payload;
    BarCode record;
};

// Takes the frame through the stages one by one, which gives the tests access to the record that
// recognizeFrame does not return.
Reading readFrame(const Frame& frame) {
    BarCodeReader reader;
    reader.setGray(std::make_shared<const GrayBuf>(frame.pixels, frame.width, frame.height));
    const auto records = reader.findBarcodeSimple();
    Reading out;
    BarCode& record = *records->front();
    out.bullsEye = reader.readBullsEye(&record);
    if (out.bullsEye) out.payload = reader.readModules(&record);
    // Copied after both stages so that it includes what each of them wrote, and copied at all
    // because the records die with this function.
    out.record = record;
    return out;
}

// The braces choose the vector's iterator-range constructor, since string iterators do not convert
// to bytes.
Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Pads with zeros on the left, so 1 becomes "001" and 42 becomes "042". The value must lie in 0 to
// 999: with four digits the unsigned 3 - size would wrap around.
std::string threeDigits(int value) {
    const std::string digits = std::to_string(value);
    return std::string(3 - digits.size(), '0') + digits;
}

TEST(SymbolContentEndToEnd, RunesInFourOrientations) {
    std::vector<int> values = {0, 1, 127, 128, 255};
    // The standard fixes the output of mt19937 for a given seed, so the six extra values are the
    // same on each run and platform.
    std::mt19937 random(24778);
    for (int i = 0; i < 6; ++i) values.push_back(static_cast<int>(random() % 256));
    int frame = 0;
    for (int value : values) {
        const ZintSymbol rune = kavtest::encodeAztecRune(value);
        ASSERT_TRUE(rune.ok()) << rune.errorText;
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE("rune " + std::to_string(value) + ", " + std::to_string(90 * turn) + " degrees");
            ++frame;
            // The running number varies the module size over 5, 6 and 7 pixels and adds 7 degrees
            // to odd frames. The four turns of a value are therefore drawn at 7, 90, 187 and 270
            // degrees, and the size for a given turn changes from one value to the next.
            const Frame image = kavtest::renderFrame(rune, scene(5.0 + (frame % 3), 90.0 * turn + 7.0 * (frame % 2),
                                                                 static_cast<std::uint32_t>(frame)));
            EXPECT_EQ(kavtest::recognizeFrame(image), threeDigits(value));
            const Reading reading = readFrame(image);
            ASSERT_TRUE(reading.bullsEye);
            EXPECT_TRUE(reading.record.rune);
            EXPECT_EQ(reading.record.runeValue, value);
            // The enumerators count quarter turns, and a lean of 7 degrees must still be assigned
            // to the nearest one.
            EXPECT_EQ(static_cast<int>(reading.record.rotation), turn);
            EXPECT_EQ(reading.record.content.symbologyIdentifier, "]zC");
        }
    }
}

TEST(SymbolContentEndToEnd, RuneStatusCountsNoCorrection) {
    const Frame image = kavtest::renderFrame(kavtest::encodeAztecRune(42), scene(5.0, 0.0, 3));
    // A leftover count from some earlier reading. The status below must end in #err=0, so the old
    // number may not leak into it.
    AztecCore::Barcode::AztecDecoder::bugCounter = 12345;
    ImageProcessor processor;
    GrayBuf grey(image.pixels, image.width, image.height);
    std::string status;
    EXPECT_EQ(processor.readAztecCamera(&grey, status), 2);
    EXPECT_EQ(processor.getMessageString(), "042");
    // A rune has no data layers, so the layer, data and error-correction figures are zero although
    // the reading succeeded.
    EXPECT_EQ(status, "Read data (C 0' L: 0 D: 0 ECC: 0%)\n #err=0");
}

TEST(SymbolContentEndToEnd, ReaderInitialisationSymbols) {
    // Compact: one layer only; full-range up to 22 layers.
    const struct {
        // Size number handed to the encoder. Going by the payload texts, 6 means two full-range
        // layers and 9 means five, so a full-range number is the layer count plus 4.
        int size;
        const char* payload;
    } cases[] = {{1, "INIT"}, {0, "Init 1"}, {5, "Programming 5"}, {6, "Programming the reader, 2 layers"},
                 {9, "Reader initialisation with five layers of data, full-range"}};
    int frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.payload) + ", size " + std::to_string(c.size));
        const ZintSymbol symbol = kavtest::encodeAztec(bytesOf(c.payload), {c.size, 0, DATA_MODE, 0},
                                                       kavtest::readerInitialisation());
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        const Frame image = kavtest::renderFrame(symbol, scene(4.0, 33.0 * frame, static_cast<std::uint32_t>(100 + frame)));
        ++frame;
        EXPECT_EQ(kavtest::recognizeFrame(image), c.payload);
        const Reading reading = readFrame(image);
        ASSERT_NE(reading.payload, nullptr);
        EXPECT_TRUE(reading.record.readerInit);
        // The symbol signals reader initialisation through the top bit of its data codeword count.
        // If that bit stayed in the number it would add 32 in a compact symbol, where one layer
        // holds 17 codewords, and 1024 in a full-range one, so the count would exceed the total.
        EXPECT_LE(reading.record.dataCodewords, reading.record.C_w());
    }
}

// The header travels in the symbol's data along with the message, so the reader has to take it out
// of the text and put it into the record's content.
TEST(SymbolContentEndToEnd, StructuredAppendHeaderIsNotPartOfThePayload) {
    const ZintSymbol symbol = kavtest::encodeAztec(bytesOf("second of three"), {0, 0, DATA_MODE, 0},
                                                   kavtest::structuredAppend(2, 3, "ID42"));
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    const Frame image = kavtest::renderFrame(symbol, scene(4.0, 200.0, 7));
    EXPECT_EQ(kavtest::recognizeFrame(image), "second of three");
    const Reading reading = readFrame(image);
    ASSERT_NE(reading.payload, nullptr);
    // A fatal check, since the lines below dereference the optional.
    ASSERT_TRUE(reading.record.content.structuredAppend.has_value());
    EXPECT_EQ(reading.record.content.structuredAppend->position, 2);
    EXPECT_EQ(reading.record.content.structuredAppend->count, 3);
    EXPECT_EQ(reading.record.content.structuredAppend->id, "ID42");
}

// The payload bytes stay what the symbol holds; the text follows its ECI.
TEST(SymbolContentEndToEnd, TextOfAnEciSymbol) {
    // 17 characters in 26 bytes of UTF-8, because nine of the letters take two bytes each. That
    // makes the three forms easy to tell apart: input, symbol bytes and decoded text.
    const std::string polish = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84";
    const ZintSymbol symbol = kavtest::encodeAztec(polish, {0, 0, UNICODE_MODE, 0});
    ASSERT_TRUE(symbol.ok());
    const Frame image = kavtest::renderFrame(symbol, scene(4.0, 71.0, 9));
    const Reading reading = readFrame(image);
    ASSERT_NE(reading.payload, nullptr);
    // Fatal as well, because the next line indexes the first entry.
    ASSERT_EQ(reading.record.content.ecis.size(), 1u);
    EXPECT_EQ(reading.record.content.ecis[0].eci, 4);
    EXPECT_EQ(TextDecoder::toUtf8(*reading.payload, reading.record.content), polish);
    EXPECT_EQ(reading.payload->size(), 17u);  // one byte per character, as ISO 8859-2 has it
}

}  // namespace
