#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Common::BitCyclicArray;

// Sizes with their own mode-message fields: compact 1–4, full-range 1, 2, 9 and 32 layers.
const int kSizes[] = {1, 2, 3, 4, 5, 6, 13, 36};

ZintSymbol symbolOfSize(int size) {
    return mustEncode(bytes("Mode message " + std::to_string(size)), {size, 0, DATA_MODE, 0});
}

void expectAccepted(const ZintSymbol& symbol, const Orientation& orientation, BitCyclicArray& ring) {
    BarCode record = recordFor(symbol);
    ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    EXPECT_EQ(record.rotation, orientation.rotation);
    EXPECT_EQ(record.mirrored, orientation.mirrored);
    EXPECT_EQ(record.getL(), symbol.layers);
    EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    EXPECT_EQ(record.SS(), symbol.size);
}

TEST(ModeMessage, EveryOrientationOfEveryForm) {
    for (int size : kSizes) {
        const ZintSymbol symbol = symbolOfSize(size);
        ASSERT_EQ(symbol.compact, size <= 4);
        for (const Orientation& orientation : allOrientations()) {
            SCOPED_TRACE("size " + std::to_string(size) + ", " + describe(orientation));
            BitCyclicArray ring = sampleRing(symbol, orientation);
            expectAccepted(symbol, orientation, ring);
        }
    }
}

// Mode-message words: compact 2 data + 5 check words, full-range 4 + 6.
TEST(ModeMessage, CorrectsUpToHalfTheCheckWords) {
    for (int size : {3, 9}) {
        const ZintSymbol clean = symbolOfSize(size);
        const int wordCount = clean.compact ? 7 : 10;
        const int correctable = clean.compact ? 2 : 3;
        for (int first = 0; first < wordCount; ++first) {
            ZintSymbol symbol = clean;
            for (int k = 0; k < correctable; ++k) {
                const int word = (first + 3 * k) % wordCount;
                const auto module = modeMessageModule(symbol, 4 * word + k % 4);
                flipModule(symbol, symbol.size / 2 + module.first, symbol.size / 2 + module.second);
            }
            for (const Orientation& orientation : {Orientation{}, Orientation{AztecCore::Barcode::Rot270, true}}) {
                SCOPED_TRACE("size " + std::to_string(size) + ", first word " + std::to_string(first) + ", " +
                             describe(orientation));
                BitCyclicArray ring = sampleRing(symbol, orientation);
                BarCode record = recordFor(symbol);
                ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
                EXPECT_EQ(record.getL(), clean.layers);
                EXPECT_EQ(record.dataCodewords, clean.dataCodewords);
            }
        }
    }
}

TEST(ModeMessage, TooManyWrongWordsAreRefused) {
    ZintSymbol symbol = symbolOfSize(2);
    // All seven words wrong: no valid message is that close.
    for (int word = 0; word < 7; ++word) {
        const auto module = modeMessageModule(symbol, 4 * word + 1);
        flipModule(symbol, symbol.size / 2 + module.first, symbol.size / 2 + module.second);
    }
    BitCyclicArray ring = sampleRing(symbol, {});
    BarCode record = recordFor(symbol);
    EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    EXPECT_EQ(record.getL(), 0);
}

TEST(ModeMessage, UnknownCornerPatternLeavesTheRecordAlone) {
    BitCyclicArray ring(40);
    // Corner counts (3, 3, 1, 0).
    for (int k : {39, 0, 1, 9, 10, 11, 20}) ring.set(k, true);
    BarCode record;
    record.subtype = AztecCore::Barcode::Compact;
    record.rotation = AztecCore::Barcode::Rot180;
    record.mirrored = true;
    record.setL(3);
    record.dataCodewords = 7;
    EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    EXPECT_EQ(record.rotation, AztecCore::Barcode::Rot180);
    EXPECT_TRUE(record.mirrored);
    EXPECT_EQ(record.getL(), 3);
    EXPECT_EQ(record.dataCodewords, 7);
}

TEST(ModeMessage, UndeterminedFormIsRefused) {
    const ZintSymbol symbol = symbolOfSize(2);
    BitCyclicArray ring = sampleRing(symbol, {AztecCore::Barcode::Rot90, false});
    BarCode record;
    EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    EXPECT_EQ(record.rotation, AztecCore::Barcode::Rot90);  // orientation is stored before the form test
    EXPECT_EQ(record.getL(), 0);
}

TEST(ModeMessage, SkippingTheOrientationAssumesUpright) {
    const ZintSymbol symbol = symbolOfSize(9);
    BitCyclicArray ring = sampleRing(symbol, {});
    BarCode record = recordFor(symbol);
    record.rotation = AztecCore::Barcode::Rot270;
    // Wipe the corner marks: only the message is read.
    for (int k : {55, 0, 1, 13, 14, 15, 27, 28, 29, 41, 42, 43}) ring.set(k, false);
    ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, true));
    EXPECT_EQ(record.rotation, AztecCore::Barcode::Rot0);
    EXPECT_EQ(record.getL(), symbol.layers);
}

TEST(ModeMessage, BadArgumentsAreRefused) {
    BarCode record;
    record.subtype = AztecCore::Barcode::Compact;
    BitCyclicArray empty(0);
    BitCyclicArray ring(40);
    EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, nullptr, false));
    EXPECT_FALSE(AztecDecoder::processBullsEyeData(nullptr, &ring, false));
    EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, &empty, false));
}

// The message fields, through a corrected all-zero message (a valid code word).
TEST(ModeMessage, FieldsOfAZeroMessage) {
    for (auto subtype : {AztecCore::Barcode::Compact, AztecCore::Barcode::FullRange}) {
        BitCyclicArray ring(subtype == AztecCore::Barcode::Compact ? 40 : 56);
        const int q = ring.length() / 4;
        for (int k : {-1, 0, 1, q - 1, q, 2 * q}) ring.set(k, true);  // counts (3, 2, 1, 0)
        BarCode record;
        record.subtype = subtype;
        ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
        EXPECT_EQ(record.getL(), 1);
        EXPECT_EQ(record.dataCodewords, 1);
    }
}

}  // namespace
