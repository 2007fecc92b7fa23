// A mode message whose correction took every check word it has, confirmed by the data's
// check words or refused.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/ModeRing.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModeRing;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

const std::string kText = "A full-range symbol whose mode message lost three words to a glare's rim";

ZintSymbol fullRangeSymbol() {
    AztecOptions options;
    options.size = 8;
    options.eccLevel = 1;
    return mustEncode(bytes(kText), options);
}

// The mode message with one bit wrong in each of `words` words, far apart.
ZintSymbol withWrongModeWords(const ZintSymbol& clean, int words) {
    ZintSymbol symbol = clean;
    for (int k = 0; k < words; ++k) {
        const auto module = modeMessageModule(symbol, 4 * (3 * k) + k % 4);
        flipModule(symbol, symbol.size / 2 + module.first, symbol.size / 2 + module.second);
    }
    return symbol;
}

// The mode ring as the reader samples it: dark modules dark, light ones light.
std::vector<std::uint32_t> ringSamples(const ZintSymbol& symbol) {
    const BitCyclicArray ring = sampleRing(symbol, Orientation{});
    std::vector<std::uint32_t> samples;
    for (int i = 0; i < ring.length(); ++i) samples.push_back(ring.get(i) ? 30u : 220u);
    return samples;
}

// Three repaired words of a full-range message's six check words leave none over: the
// record says so, and two repaired words do not.
TEST(ModeWithoutSpare, ThreeRepairedWordsOfAFullRangeMessage) {
    const ZintSymbol clean = fullRangeSymbol();
    ASSERT_FALSE(clean.compact);
    for (int words : {0, 2, 3}) {
        SCOPED_TRACE(words);
        const ZintSymbol symbol = withWrongModeWords(clean, words);
        BarCode record = recordFor(symbol);
        ASSERT_TRUE(ModeRing::read(record, ringSamples(symbol)));
        EXPECT_EQ(record.modeCorrections, words);
        EXPECT_EQ(record.modeWithoutSpare, words == 3);
        EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    }
}

// Such a message is taken where the data's check words confirm it. One that names more
// data codewords than were written makes the symbol's own codeword pass with its first
// check words read as data, a wrong payload: with no check word of the message over,
// that reading is refused.
TEST(ModeWithoutSpare, TheDataConfirmsItOrNothingIsRead) {
    const ZintSymbol symbol = withWrongModeWords(fullRangeSymbol(), 3);
    const auto grid = sampleGrid(symbol, Orientation{});
    BarCode record = recordFor(symbol);
    ASSERT_TRUE(ModeRing::read(record, ringSamples(symbol)));
    ASSERT_TRUE(record.modeWithoutSpare);
    const std::unique_ptr<Bytes> confirmed = AztecDecoder::readModules(&record, &grid);
    ASSERT_NE(confirmed, nullptr);
    EXPECT_EQ(*confirmed, bytes(kText));
    for (const int more : {1, 2, 5}) {
        SCOPED_TRACE(more);
        BarCode tooMany = record;
        tooMany.dataCodewords += more;
        EXPECT_EQ(AztecDecoder::readModules(&tooMany, &grid), nullptr);
        tooMany.modeWithoutSpare = false;
        const std::unique_ptr<Bytes> unguarded = AztecDecoder::readModules(&tooMany, &grid);
        ASSERT_NE(unguarded, nullptr);
        EXPECT_NE(*unguarded, bytes(kText));
    }
}

}  // namespace
