#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/ReedSolomonDecoder.h"
#include "support/ReedSolomonEncoder.h"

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

// The 7 words of a compact mode message as the symbol shows them.
Block compactMessageWords(const ZintSymbol& symbol) {
    const std::vector<bool> bits = modeMessageBits(symbol);
    Block words(7, 0);
    for (std::size_t b = 0; b < bits.size(); ++b) words[b / 4] = (words[b / 4] << 1) | (bits[b] ? 1 : 0);
    return words;
}

// Writes the words into the symbol's mode-message modules.
void writeCompactMessage(ZintSymbol& symbol, const Block& words) {
    const Block shown = compactMessageWords(symbol);
    for (int bit = 0; bit < 28; ++bit) {
        const int shift = 3 - bit % 4;
        if (((shown[static_cast<std::size_t>(bit / 4)] ^ words[static_cast<std::size_t>(bit / 4)]) >> shift & 1) == 0)
            continue;
        const auto module = modeMessageModule(symbol, bit);
        flipModule(symbol, symbol.size / 2 + module.first, symbol.size / 2 + module.second);
    }
}

// A compact message of five check words is one word in three from another valid one
// where both lie six words apart: repairing three words then reaches the message not
// written as readily as the one written. Such a repair is refused.
TEST(ModeMessage, ThreeRepairedWordsOfACompactMessageAreRefused) {
    const ZintSymbol clean = symbolOfSize(2);
    const Block written = compactMessageWords(clean);
    auto& field = Aztec::ReedSolomon::GenericGF::AztecParam;
    bool tried = false;
    for (int data = 0; data < 256 && !tried; ++data) {
        const Block other = encode(field, {data >> 4, data & 15}, 5);
        std::vector<std::size_t> differing;
        for (std::size_t k = 0; k < 7; ++k)
            if (other[k] != written[k]) differing.push_back(k);
        if (differing.size() != 6) continue;
        // Halfway: the first three differing words from the other message.
        Block halfway = written;
        for (std::size_t k = 0; k < 3; ++k) halfway[differing[k]] = other[differing[k]];
        std::vector<int> repaired = halfway;
        Aztec::ReedSolomon::ReedSolomonDecoder decoder(&field);
        try {
            if (decoder.decode(repaired, 5) != 3) continue;
        } catch (const std::exception&) {
            continue;
        }
        tried = true;
        ZintSymbol symbol = clean;
        writeCompactMessage(symbol, halfway);
        BitCyclicArray ring = sampleRing(symbol, {});
        BarCode record = recordFor(symbol);
        int corrections = -1;
        EXPECT_FALSE(AztecDecoder::processBullsEyeData(&record, &ring, false, corrections)) << "data " << data;
        EXPECT_EQ(corrections, 3);
        EXPECT_EQ(record.getL(), 0);
    }
    EXPECT_TRUE(tried) << "no message lies halfway between two";
}

// Two words repaired of five check words still pass, and the count is told.
TEST(ModeMessage, RepairedWordsAreCounted) {
    const ZintSymbol clean = symbolOfSize(2);
    for (int wrong = 0; wrong <= 2; ++wrong) {
        ZintSymbol symbol = clean;
        Block words = compactMessageWords(clean);
        for (int k = 0; k < wrong; ++k) words[static_cast<std::size_t>(2 * k + 1)] ^= 9;
        writeCompactMessage(symbol, words);
        BitCyclicArray ring = sampleRing(symbol, {});
        BarCode record = recordFor(symbol);
        int corrections = -1;
        ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false, corrections));
        EXPECT_EQ(corrections, wrong);
        EXPECT_EQ(record.dataCodewords, clean.dataCodewords);
    }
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

// --- A ring of which a glare washed out an arc ------------------------------------------

// The ring's bits from `first` on, `count` of them, washed out: unknown and read light.
BitCyclicArray washOut(BitCyclicArray& ring, int first, int count) {
    BitCyclicArray unknown(ring.length());
    for (int k = first; k < first + count; ++k) {
        unknown.set(k, true);
        ring.set(k, false);
    }
    return unknown;
}

// Six ring bits cover at most three message words (and any corner's marks): solved from
// the check words in every form, orientation and position of the arc.
TEST(ModeMessageWithUnknown, AWashedOutArcIsSolved) {
    for (int size : kSizes) {
        const ZintSymbol symbol = symbolOfSize(size);
        for (const Orientation& orientation : allOrientations()) {
            const BitCyclicArray clean = sampleRing(symbol, orientation);
            for (int first = 0; first < clean.length(); first += 3) {
                SCOPED_TRACE("size " + std::to_string(size) + ", " + describe(orientation) + ", arc from " +
                             std::to_string(first));
                BitCyclicArray ring = clean;
                const BitCyclicArray unknown = washOut(ring, first, 6);
                BarCode record = recordFor(symbol);
                int erased = -1;
                ASSERT_TRUE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, erased));
                EXPECT_EQ(record.rotation, orientation.rotation);
                EXPECT_EQ(record.mirrored, orientation.mirrored);
                EXPECT_EQ(record.getL(), symbol.layers);
                EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
                EXPECT_GE(erased, 0);
                EXPECT_LE(erased, symbol.compact ? 3 : 4);
            }
        }
    }
}

// Solving leaves two check words to confirm: an arc over more words than that allows is
// refused, and so is a known word read wrong beside the arc.
TEST(ModeMessageWithUnknown, WhatTheCheckWordsCannotVouchForIsRefused) {
    for (int size : {2, 9}) {
        const ZintSymbol clean = symbolOfSize(size);
        SCOPED_TRACE("size " + std::to_string(size));
        {
            BitCyclicArray ring = sampleRing(clean, {});
            const BitCyclicArray unknown = washOut(ring, 2, clean.compact ? 16 : 30);
            BarCode record = recordFor(clean);
            int erased = -1;
            EXPECT_FALSE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, erased));
            EXPECT_EQ(erased, 0);
            EXPECT_EQ(record.getL(), 0);
        }
        const int wordCount = clean.compact ? 7 : 10;
        for (int word = 0; word < wordCount; ++word) {
            ZintSymbol symbol = clean;
            const auto module = modeMessageModule(symbol, 4 * word + 2);
            flipModule(symbol, symbol.size / 2 + module.first, symbol.size / 2 + module.second);
            BitCyclicArray ring = sampleRing(symbol, {});
            // Bits 2 … 5 of the ring are message bits 0 … 3: word 0.
            const BitCyclicArray unknown = washOut(ring, 2, 4);
            BarCode record = recordFor(symbol);
            int erased = -1;
            const bool taken = AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, erased);
            SCOPED_TRACE("wrong word " + std::to_string(word));
            if (word == 0) {
                ASSERT_TRUE(taken);
                EXPECT_EQ(record.dataCodewords, clean.dataCodewords);
            } else {
                EXPECT_FALSE(taken);
            }
        }
    }
}

// Looking for wrong words too, one check word confirms: an arc over all but one check
// word's worth of message words (compact 4, full range 5) is solved, where erasures
// alone keep two check words spare and refuse it.
TEST(ModeMessageWithUnknown, LookingForWrongWordsAllButOneCheckWordMayBeErased) {
    struct Arc {
        int size;
        int bits;  // from ring bit 2 on
        int erasedWords;
    };
    for (const Arc arc : {Arc{2, 22, 4}, Arc{3, 22, 4}, Arc{6, 22, 5}, Arc{9, 22, 5}}) {
        const ZintSymbol symbol = symbolOfSize(arc.size);
        SCOPED_TRACE("size " + std::to_string(arc.size));
        BitCyclicArray ring = sampleRing(symbol, {});
        const BitCyclicArray unknown = washOut(ring, 2, arc.bits);
        BarCode record = recordFor(symbol);
        int erased = -1;
        int wrong = -1;
        EXPECT_FALSE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, erased));
        record = recordFor(symbol);
        ASSERT_TRUE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, 2, erased, wrong));
        EXPECT_EQ(erased, arc.erasedWords);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(record.getL(), symbol.layers);
        EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    }
}

// Beside an erased word, one known word read wrong is found and repaired, wherever it
// lies; two are more than one erasure leaves room for, and are refused.
TEST(ModeMessageWithUnknown, AWrongWordBesideTheArcIsRepaired) {
    for (int size : {2, 9}) {
        const ZintSymbol clean = symbolOfSize(size);
        const int wordCount = clean.compact ? 7 : 10;
        for (int word = 1; word < wordCount; ++word)
            for (int wrongWords : {1, 2}) {
                SCOPED_TRACE("size " + std::to_string(size) + ", wrong from word " + std::to_string(word) + ", " +
                             std::to_string(wrongWords) + " wrong");
                ZintSymbol symbol = clean;
                for (int k = 0; k < wrongWords; ++k) {
                    const int w = 1 + (word - 1 + 3 * k) % (wordCount - 1);
                    const auto module = modeMessageModule(symbol, 4 * w + 1);
                    flipModule(symbol, symbol.size / 2 + module.first, symbol.size / 2 + module.second);
                }
                BitCyclicArray ring = sampleRing(symbol, {});
                const BitCyclicArray unknown = washOut(ring, 2, 4);  // word 0
                BarCode record = recordFor(symbol);
                int erased = -1;
                int wrong = -1;
                const bool taken =
                    AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, 2, erased, wrong);
                if (wrongWords == 1 || !clean.compact) {
                    ASSERT_TRUE(taken);
                    EXPECT_EQ(erased, 1);
                    EXPECT_EQ(wrong, wrongWords);
                    EXPECT_EQ(record.getL(), clean.layers);
                    EXPECT_EQ(record.dataCodewords, clean.dataCodewords);
                } else {
                    EXPECT_FALSE(taken);
                }
            }
    }
}

TEST(ModeMessageWithUnknown, BadArgumentsAreRefused) {
    BitCyclicArray ring(40);
    BitCyclicArray unknown(40);
    unknown.set(3, true);
    BitCyclicArray shortMask(39);
    BarCode record;
    int erased = -1;
    EXPECT_FALSE(AztecDecoder::processBullsEyeDataWithUnknown(nullptr, ring, unknown, erased));
    EXPECT_FALSE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, erased));  // no form
    record.subtype = AztecCore::Barcode::Compact;
    EXPECT_FALSE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, shortMask, erased));
    record.subtype = AztecCore::Barcode::FullRange;
    EXPECT_FALSE(AztecDecoder::processBullsEyeDataWithUnknown(&record, ring, unknown, erased));  // 40 bits
}

}  // namespace
