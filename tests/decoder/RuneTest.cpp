// Aztec runes: a compact core whose mode ring holds a value of 0 … 255.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

// Pads with leading zeros to a width of three, so 7 becomes "007" and 42 becomes "042". The value
// must lie in 0 … 999: with four digits the unsigned subtraction would wrap round and the string
// constructor would throw.
std::string threeDigits(int value) {
    const std::string digits = std::to_string(value);
    return std::string(3 - digits.size(), '0') + digits;
}

TEST(Rune, EveryValueInEveryOrientation) {
    for (int value = 0; value < 256; ++value) {
        const ZintSymbol rune = encodeAztecRune(value);
        ASSERT_TRUE(rune.ok()) << rune.errorText;
        ASSERT_EQ(rune.size, 11);
        ASSERT_TRUE(rune.compact);
        for (const Orientation& orientation : allOrientations()) {
            SCOPED_TRACE("value " + std::to_string(value) + ", " + describe(orientation));
            BitCyclicArray ring = sampleRing(rune, orientation);
            BarCode record = recordFor(rune);
            // No rune passes for a mode message; the reader reads runes only after that.
            EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, &ring, false));
            // A fresh record keeps anything the failed attempt wrote out of the checks below. The
            // ring is not sampled again, so the mode message attempt must also leave it readable.
            record = recordFor(rune);
            ASSERT_TRUE(AztecDecoder::processRuneRing(&record, &ring));
            EXPECT_TRUE(record.rune);
            EXPECT_EQ(record.runeValue, value);
            EXPECT_EQ(record.rotation, orientation.rotation);
            EXPECT_EQ(record.mirrored, orientation.mirrored);
            EXPECT_EQ(record.getL(), 0);
            EXPECT_EQ(record.content.symbologyIdentifier, "]zC");
            // The payload comes from the value held in the record, so no module grid is needed and
            // null is passed for it.
            const std::unique_ptr<Bytes> payload = AztecDecoder::readModules(&record, nullptr);
            ASSERT_NE(payload, nullptr);
            EXPECT_EQ(*payload, bytes(threeDigits(value)));
        }
    }
}

// With no data to confirm it, a rune is only taken when its ring is exact.
TEST(Rune, RingWithAWrongModuleIsRefused) {
    // The ends of the range, and the neighbours 127 and 128, which differ in all eight bits.
    for (int value : {0, 1, 127, 128, 255}) {
        const ZintSymbol clean = encodeAztecRune(value);
        // A compact ring carries 28 message bits, seven to a side, so 0 and 27 are the first and
        // the last.
        for (int bit : {0, 9, 13, 27}) {
            // Each round flips a module in its own copy; flipping the shared symbol would let the
            // errors pile up.
            ZintSymbol rune = clean;
            const auto module = modeMessageModule(rune, bit);
            // The module is given as an offset from the centre, which for a rune of 11 modules is
            // at 11 / 2 = 5 in both directions.
            flipModule(rune, rune.size / 2 + module.first, rune.size / 2 + module.second);
            BitCyclicArray ring = sampleRing(rune, {AztecCore::Barcode::Rot180, false});
            BarCode record = recordFor(rune);
            EXPECT_FALSE(AztecDecoder::processRuneRing(&record, &ring)) << value << " bit " << bit;
            EXPECT_FALSE(record.rune);
        }
    }
}

// The rings of real compact symbols are no runes, nor is a full-range record.
TEST(Rune, OrdinarySymbolsAreNoRunes) {
    for (int size : {1, 2, 3, 4})
        for (const Orientation& orientation : allOrientations()) {
            const ZintSymbol symbol = mustEncode(bytes("Not a rune " + std::to_string(size)), {size, 0, DATA_MODE, 0});
            BitCyclicArray ring = sampleRing(symbol, orientation);
            BarCode record = recordFor(symbol);
            EXPECT_FALSE(AztecDecoder::processRuneRing(&record, &ring)) << size << " " << describe(orientation);
        }
    const ZintSymbol rune = encodeAztecRune(42);
    BitCyclicArray ring = sampleRing(rune, {});
    // The ring is a valid rune here, so only the record's subtype can cause the refusal.
    BarCode fullRange;
    fullRange.subtype = AztecCore::Barcode::FullRange;
    EXPECT_FALSE(AztecDecoder::processRuneRing(&fullRange, &ring));
    BarCode compact = recordFor(rune);
    // 28 places would hold the message bits alone; a compact ring has 40, with the corners between
    // the sides.
    BitCyclicArray shortRing(28);
    EXPECT_FALSE(AztecDecoder::processRuneRing(&compact, &shortRing));
    EXPECT_FALSE(AztecDecoder::processRuneRing(nullptr, &ring));
    EXPECT_FALSE(AztecDecoder::processRuneRing(&compact, nullptr));
    // No call has succeeded on this record, so it must give no payload, not the digits of a
    // default value.
    EXPECT_EQ(AztecDecoder::runePayload(&compact), nullptr);
}

// A record that later reads as a mode message is no rune any more.
TEST(Rune, ModeMessageClearsTheRune) {
    const ZintSymbol rune = encodeAztecRune(7);
    BitCyclicArray runeRing = sampleRing(rune, {});
    // One record serves both readings, rune first, since the test is about what the second leaves
    // of the first.
    BarCode record = recordFor(rune);
    ASSERT_TRUE(AztecDecoder::processRuneRing(&record, &runeRing));
    const ZintSymbol symbol = mustEncode(bytes("Compact"), {1, 0, DATA_MODE, 0});
    BitCyclicArray ring = sampleRing(symbol, {});
    ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    EXPECT_FALSE(record.rune);
    EXPECT_EQ(AztecDecoder::runePayload(&record), nullptr);
}

}  // namespace
