// Reader-initialisation symbols: the top bit of the mode message's count field
// is a flag where no count of the symbol's size needs it.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <random>
#include <string>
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
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

struct InitCase {
    int size;  // zint size option: 1 compact one layer, 5 … 26 full-range 1 … 22 layers
    int payloadLength;
};

// zint makes compact reader-initialisation symbols with one layer only, and
// full-range ones up to 22 layers.
const InitCase kInitCases[] = {{1, 4}, {1, 9}, {5, 6}, {6, 20}, {9, 60}, {13, 200}, {20, 900}, {26, 1400}};

Bytes payloadOf(int length) {
    Bytes out;
    for (int i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>("Init 0123 abc;"[i % 14]));
    return out;
}

TEST(ReaderInit, FlagIsReadAndTheSymbolDecodesInEveryOrientation) {
    for (const InitCase& c : kInitCases) {
        const Bytes payload = payloadOf(c.payloadLength);
        const ZintSymbol symbol = encodeAztec(payload, {c.size, 0, DATA_MODE, 0}, readerInitialisation());
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        ASSERT_EQ(symbol.compact, c.size == 1);
        for (const Orientation& orientation : allOrientations()) {
            SCOPED_TRACE("size " + std::to_string(c.size) + ", " + describe(orientation));
            BitCyclicArray ring = sampleRing(symbol, orientation);
            BarCode record = recordFor(symbol);
            ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
            EXPECT_TRUE(record.readerInit);
            EXPECT_EQ(record.getL(), symbol.layers);
            EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
            EXPECT_LE(record.dataCodewords, record.C_w());
            const ModuleGrid grid = sampleGrid(symbol, orientation);
            const std::unique_ptr<Bytes> read = AztecDecoder::readModules(&record, &grid);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(*read, payload);
        }
    }
}

// The same symbols without the option carry no flag.
TEST(ReaderInit, OrdinarySymbolsAreNotFlagged) {
    for (const InitCase& c : kInitCases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const ZintSymbol symbol = mustEncode(payloadOf(c.payloadLength), {c.size, 0, DATA_MODE, 0});
        BitCyclicArray ring = sampleRing(symbol, {});
        BarCode record = recordFor(symbol);
        record.readerInit = true;  // left over from an earlier reading
        ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
        EXPECT_FALSE(record.readerInit);
        EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    }
}

// Symbols with more than 1024 codewords need the top bit as a count (full-range
// from 25 layers), compact ones with more than 32 from two layers.
TEST(ReaderInit, TopBitCountsWhereCountsNeedIt) {
    const struct {
        int size;
        int payloadLength;
    } cases[] = {{2, 25}, {3, 40}, {4, 55}, {29, 1560}, {32, 1700}, {36, 1800}};
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        Bytes payload;
        for (int i = 0; i < c.payloadLength; ++i) payload.push_back(static_cast<std::uint8_t>(128 + i % 100));
        const ZintSymbol symbol = mustEncode(payload, {c.size, 1, DATA_MODE, 0});
        const int topBit = symbol.compact ? 32 : 1024;
        ASSERT_GT(symbol.dataCodewords, topBit);
        BitCyclicArray ring = sampleRing(symbol, {AztecCore::Barcode::Rot90, true});
        BarCode record = recordFor(symbol);
        ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
        EXPECT_FALSE(record.readerInit);
        EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
        const ModuleGrid grid = sampleGrid(symbol, {AztecCore::Barcode::Rot90, true});
        const std::unique_ptr<Bytes> read = AztecDecoder::readModules(&record, &grid);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, payload);
    }
}

// A compact ring, upright, holding the seven 4-bit words of a mode message.
BitCyclicArray compactRing(const Block& words) {
    BitCyclicArray ring(40);
    for (int k : {-1, 0, 1, 9, 10, 20}) ring.set(k, true);  // corner counts (3, 2, 1, 0)
    for (int bit = 0; bit < 28; ++bit) {
        const bool value = ((words[static_cast<std::size_t>(bit / 4)] >> (3 - bit % 4)) & 1) != 0;
        ring.set(2 + 10 * (bit / 7) + bit % 7, value);
    }
    return ring;
}

// The mode message that a record describes (compact: 2 layer bits, 6 count bits).
Block compactMessage(const BarCode& record) {
    const int field = (record.dataCodewords - 1) | (record.readerInit ? 32 : 0);
    const int data = ((record.getL() - 1) << 6) | field;
    return encode(Aztec::ReedSolomon::GenericGF::AztecParam, {data >> 4, data & 15}, 5);
}

int wordsApart(const Block& a, const Block& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

// Five check words repair two wrong words; a repair of three can reach a
// message other than the one written, and misread rings are often repaired
// into a flagged count that way. Such repairs are refused: every message
// taken, a flagged one included, lies at most two words away from what was
// sampled.
TEST(ReaderInit, FlagNeedsATrustedMessage) {
    std::mt19937 random(24778);
    std::uniform_int_distribution<int> word(0, 6);
    std::uniform_int_distribution<int> change(1, 15);
    std::uniform_int_distribution<int> count(0, 15);
    int threeWordRepairs = 0;
    for (int round = 0; round < 20000; ++round) {
        // A one-layer init message, the count bits other than the flag at random.
        const int data = 32 | count(random);
        Block received = encode(Aztec::ReedSolomon::GenericGF::AztecParam, {data >> 4, data & 15}, 5);
        std::vector<int> wrong;
        while (wrong.size() < 3) {
            const int w = word(random);
            if (std::find(wrong.begin(), wrong.end(), w) == wrong.end()) wrong.push_back(w);
        }
        for (int w : wrong) received[static_cast<std::size_t>(w)] ^= change(random);
        std::vector<int> repaired = received;
        try {
            Aztec::ReedSolomon::ReedSolomonDecoder decoder(&Aztec::ReedSolomon::GenericGF::AztecParam);
            if (decoder.decode(repaired, 5) == 3) ++threeWordRepairs;
        } catch (const std::exception&) {
        }
        BitCyclicArray ring = compactRing(received);
        BarCode record;
        record.subtype = AztecCore::Barcode::Compact;
        if (!AztecDecoder::processBullsEyeData(&record, &ring, false)) continue;
        EXPECT_LE(wordsApart(compactMessage(record), received), 2);
    }
    // The decoder alone would have taken some of them.
    EXPECT_GT(threeWordRepairs, 0);
}

}  // namespace
