// Whole-symbol reading: real zint symbols rendered upright or in quarter turns,
// read by readBullsEye and readModules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcodereader/SymbolFrames.h"
#include "core/barcode/BarCodeReader.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using kavtest::AztecOptions;
using kavtest::SymbolFrame;
using kavtest::ZintSymbol;

// Digits filling about half of the symbol's data bits (digits cost 4 bits each).
std::string payloadFor(int zintSize) {
    const bool compact = zintSize <= 4;
    const int layers = compact ? zintSize : zintSize - 4;
    // The data bits of an Aztec symbol by layers: one compact layer has (88 + 16) × 1 = 104, which
    // gives 10 digits here. That leaves room for check words and mode switches.
    const int bits = ((compact ? 88 : 112) + 16 * layers) * layers;
    std::string payload;
    // Steps of 7 modulo 10 run through all ten digits before repeating: 3, 0, 7, 4 and so on.
    for (int i = 0; i < bits / 10; ++i) payload += static_cast<char>('0' + (i * 7 + 3) % 10);
    return payload;
}

// Encodes a payload at a fixed size, shortening it until it fits. The payload is handed back
// through the reference because the tests compare the reading with the text that was really
// encoded.
ZintSymbol encodeWithSize(int zintSize, std::string& payload) {
    payload = payloadFor(zintSize);
    AztecOptions options;
    options.size = zintSize;
    ZintSymbol symbol = kavtest::encodeAztec(payload, options);
    while (!symbol.ok() && payload.size() > 1) {
        // The integer division drops at least one character each time (10 to 9, 2 to 1), so the
        // loop ends.
        payload.resize(payload.size() * 9 / 10);
        symbol = kavtest::encodeAztec(payload, options);
    }
    return symbol;
}

struct ReadResult {
    bool bullsEye = false;
    std::unique_ptr<std::vector<std::uint8_t>> payload;
    BarCode record;
};

// Takes one rendered frame through search, bull's-eye and modules. The payload stays null when
// either reading step fails, so callers check it before use.
ReadResult readFrame(const ZintSymbol& symbol, const SymbolFrame& frame) {
    auto image = kavtest::renderSymbol(symbol, frame);
    BarCodeReader reader;
    reader.setGray(image.get());
    auto list = reader.findBarcodeSimple();
    BarCode* record = (*list)[0].get();
    ReadResult result;
    result.bullsEye = reader.readBullsEye(record);
    if (result.bullsEye) result.payload = reader.readModules(record);
    // The list owns the record and goes away on return, so the result takes a copy.
    result.record = *record;
    return result;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The phase filters sample 8 modules beyond the outermost reference line, so the
// frame keeps a margin of 12 modules around the symbol.
SymbolFrame frameFor(const ZintSymbol& symbol, int moduleSize) {
    SymbolFrame frame;
    frame.moduleSize = moduleSize;
    // 24 modules are the margin of 12 on both sides. The largest symbol, 151 modules, needs 175 ×
    // 4 = 700 pixels and fits 1280 × 720; at 6 pixels it needs 1050 and gets a square frame of
    // 1066.
    const int side = (symbol.size + 24) * moduleSize;
    if (side > 480) {
        frame.width = 1280;
        frame.height = 720;
    }
    if (side > 720) frame.width = frame.height = side + 16;
    return frame;
}

class EverySize : public ::testing::TestWithParam<int> {};

TEST_P(EverySize, ReadsUprightSymbolAtSeveralModuleSizes) {
    std::string payload;
    const ZintSymbol symbol = encodeWithSize(GetParam(), payload);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    for (int moduleSize : {3, 4, 6}) {
        // Names the module size in a failure, since all three share one test case.
        SCOPED_TRACE("module size " + std::to_string(moduleSize));
        const ReadResult result = readFrame(symbol, frameFor(symbol, moduleSize));
        ASSERT_TRUE(result.bullsEye);
        EXPECT_EQ(result.record.subtype, symbol.compact ? AztecCore::Barcode::Compact
                                                        : AztecCore::Barcode::FullRange);
        EXPECT_EQ(result.record.getL(), symbol.layers);
        // The side in modules derived from the record has to match zint's, including the extra
        // reference lines of large symbols.
        EXPECT_EQ(result.record.SS(), symbol.size);
        ASSERT_NE(result.payload, nullptr);
        EXPECT_EQ(text(*result.payload), payload);
    }
}

// zint sizes: 1–4 compact with 1–4 layers, 5–36 full-range with 1–32 layers.
INSTANTIATE_TEST_SUITE_P(CompactAndFullRange, EverySize, ::testing::Range(1, 37));

class TurnsAndMirror : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(TurnsAndMirror, ReadsTurnedAndMirroredSymbols) {
    const auto [zintSize, turns, mirrored] = GetParam();
    std::string payload;
    const ZintSymbol symbol = encodeWithSize(zintSize, payload);
    ASSERT_TRUE(symbol.ok());
    SymbolFrame frame = frameFor(symbol, 4);
    frame.quarterTurns = turns;
    frame.mirrored = mirrored;
    const ReadResult result = readFrame(symbol, frame);
    ASSERT_TRUE(result.bullsEye);
    EXPECT_EQ(result.record.mirrored, mirrored);
    // Mirroring reverses the sense of a turn: one clockwise quarter turn of a mirrored symbol is
    // reported as 3, while 0 and 2 stay as they are.
    const int expected = mirrored ? (4 - turns) % 4 : turns;
    EXPECT_EQ(static_cast<int>(result.record.rotation), expected);
    ASSERT_NE(result.payload, nullptr);
    EXPECT_EQ(text(*result.payload), payload);
}

// The sizes take both ends of the compact and the full-range forms, and 8 and 9 lie on either side
// of the step from 31 to 37 modules, where further reference lines appear.
INSTANTIATE_TEST_SUITE_P(Forms, TurnsAndMirror,
                         ::testing::Combine(::testing::Values(1, 4, 5, 8, 9, 20, 36), ::testing::Range(0, 4),
                                            ::testing::Bool()));

TEST(SymbolReading, FindsSymbolAwayFromTheCentreThroughTheSpiral) {
    std::string payload;
    const ZintSymbol symbol = encodeWithSize(2, payload);
    ASSERT_TRUE(symbol.ok());
    SymbolFrame frame = frameFor(symbol, 4);
    // This symbol has 19 modules, 38 pixels from its centre to its edge. Moved up by 40, it ends
    // above the frame's centre, so a search that looks only there finds nothing.
    frame.offsetX = 30;
    frame.offsetY = -40;
    const ReadResult result = readFrame(symbol, frame);
    ASSERT_TRUE(result.bullsEye);
    ASSERT_NE(result.payload, nullptr);
    EXPECT_EQ(text(*result.payload), payload);
}

}  // namespace
