// A mode message whose correction took every check word it has, or solved around a glare
// with one check word over, confirmed by the data's check words or refused.
#include <cstdint>
#include <memory>
#include <ostream>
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

// A glare over the ring: `count` samples from `first` on saturated.
struct RingGlare {
    const char* name;
    int zintSize;
    int first;
    int count;
    int erasedWords;
    bool oneCheckOver;
};

void PrintTo(const RingGlare& g, std::ostream* os) { *os << g.name; }

class ModeSolvedAroundGlare : public ::testing::TestWithParam<RingGlare> {};

std::vector<std::uint32_t> glaredSamples(const ZintSymbol& symbol, int first, int count) {
    std::vector<std::uint32_t> samples = ringSamples(symbol);
    for (int k = 0; k < count; ++k) samples[static_cast<std::size_t>(first + k) % samples.size()] = 255;
    return samples;
}

ZintSymbol symbolOfSize(int zintSize) {
    AztecOptions options;
    options.size = zintSize;
    options.eccLevel = 1;
    return mustEncode(bytes(kText), options);
}

// The washed-out words solved from the check words: with two or more of them over the
// message vouches for itself; with one over (five of a full-range message's six, four of
// a compact one's five) it is marked for the data's check words to confirm, and they do.
TEST_P(ModeSolvedAroundGlare, OneCheckWordOverIsLeftToTheData) {
    const RingGlare& g = GetParam();
    const ZintSymbol symbol = symbolOfSize(g.zintSize);
    BarCode record = recordFor(symbol);
    ASSERT_TRUE(ModeRing::read(record, glaredSamples(symbol, g.first, g.count)));
    EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    EXPECT_EQ(record.modeCorrections, g.erasedWords);
    EXPECT_EQ(record.modeOneCheckOver, g.oneCheckOver);
    EXPECT_FALSE(record.modeWithoutSpare);
    const auto grid = sampleGrid(symbol, Orientation{});
    const std::unique_ptr<Bytes> payload = AztecDecoder::readModules(&record, &grid);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(*payload, bytes(kText));
}

const RingGlare kRingGlares[] = {
    {"CompactThreeErased", 3, 0, 14, 3, false},
    {"CompactFourErased", 3, 0, 18, 4, true},
    {"FullRangeFourErased", 8, 0, 20, 4, false},
    {"FullRangeFiveErased", 8, 0, 24, 5, true},
};

INSTANTIATE_TEST_SUITE_P(Glares, ModeSolvedAroundGlare, ::testing::ValuesIn(kRingGlares),
                         [](const ::testing::TestParamInfo<RingGlare>& info) { return info.param.name; });

// So marked, a message naming data codewords too many is refuted by the data: its block
// is also a codeword with two check words more. Unmarked, the block passes and gives a
// wrong payload.
TEST(ModeOneCheckOverGuard, TooManyDataCodewordsAreRefuted) {
    for (const RingGlare& g : kRingGlares) {
        if (!g.oneCheckOver) continue;
        SCOPED_TRACE(g.name);
        const ZintSymbol symbol = symbolOfSize(g.zintSize);
        BarCode record = recordFor(symbol);
        ASSERT_TRUE(ModeRing::read(record, glaredSamples(symbol, g.first, g.count)));
        ASSERT_TRUE(record.modeOneCheckOver);
        const auto grid = sampleGrid(symbol, Orientation{});
        for (const int more : {2, 3}) {
            SCOPED_TRACE(more);
            BarCode tooMany = record;
            tooMany.dataCodewords += more;
            EXPECT_EQ(AztecDecoder::readModules(&tooMany, &grid), nullptr);
            tooMany.modeOneCheckOver = false;
            const std::unique_ptr<Bytes> unguarded = AztecDecoder::readModules(&tooMany, &grid);
            ASSERT_NE(unguarded, nullptr);
            EXPECT_NE(*unguarded, bytes(kText));
        }
    }
}

}  // namespace
