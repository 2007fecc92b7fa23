// Mode messages under a glare over most of the bull's-eye: the washed-out words solved by
// every check word there is, and the data's check words left to confirm the message.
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

const std::string kText = "A symbol whose bull's-eye a glare washed out";

constexpr std::uint32_t kDark = 30;
constexpr std::uint32_t kLight = 220;
constexpr std::uint32_t kSaturated = 255;
// Half-way: a module at the glare's fading rim.
constexpr std::uint32_t kRim = 125;

ZintSymbol symbolOfSize(int zintSize) {
    AztecOptions options;
    options.size = zintSize;
    options.eccLevel = 1;
    return mustEncode(bytes(kText), options);
}

// A glare over the ring: `count` samples from `first` on saturated, and with `rim` the
// sample on either side of them half-way.
struct RingGlare {
    const char* name;
    int zintSize;
    int first;
    int count;
    bool rim;
    int erasedWords;
};

void PrintTo(const RingGlare& g, std::ostream* os) { *os << g.name; }

std::vector<std::uint32_t> glaredSamples(const ZintSymbol& symbol, int first, int count, bool rim) {
    const BitCyclicArray ring = sampleRing(symbol, Orientation{});
    const int n = ring.length();
    std::vector<std::uint32_t> samples;
    for (int i = 0; i < n; ++i) samples.push_back(ring.get(i) ? kDark : kLight);
    for (int k = 0; k < count; ++k) samples[static_cast<std::size_t>((first + k) % n)] = kSaturated;
    if (rim) {
        samples[static_cast<std::size_t>((first + n - 1) % n)] = kRim;
        samples[static_cast<std::size_t>((first + count) % n)] = kRim;
    }
    return samples;
}

ModeRing::Acceptance leftToData(int side) { return ModeRing::Acceptance{true, side}; }

class ModeLeftToData : public ::testing::TestWithParam<RingGlare> {};

// The glare leaves fewer known words than the message's own check words need to vouch for
// a solution, or half the ring washed out: read as usual nothing is taken. Left to the
// data, the washed-out words take up to every check word (the rim's too, as unknown), the
// message is the one written, marked for the data to confirm, and the data reads.
TEST_P(ModeLeftToData, WashedOutWordsAreSolvedForTheDataToConfirm) {
    const RingGlare& g = GetParam();
    const ZintSymbol symbol = symbolOfSize(g.zintSize);
    const std::vector<std::uint32_t> samples = glaredSamples(symbol, g.first, g.count, g.rim);
    BarCode usual = recordFor(symbol);
    EXPECT_FALSE(ModeRing::read(usual, samples));
    BarCode record = recordFor(symbol);
    ASSERT_TRUE(ModeRing::read(record, samples, leftToData(symbol.size)));
    EXPECT_EQ(record.getL(), symbol.layers);
    EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
    EXPECT_EQ(record.modeCorrections, g.erasedWords);
    EXPECT_TRUE(record.modeWithoutSpare);
    const auto grid = sampleGrid(symbol, Orientation{});
    const std::unique_ptr<Bytes> payload = AztecDecoder::readModules(&record, &grid);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(*payload, bytes(kText));
}

// A ring placed for another side than the message names is sampled beside its modules:
// its message is not taken.
TEST_P(ModeLeftToData, OnlyTheSideItWasPlacedFor) {
    const RingGlare& g = GetParam();
    const ZintSymbol symbol = symbolOfSize(g.zintSize);
    const std::vector<std::uint32_t> samples = glaredSamples(symbol, g.first, g.count, g.rim);
    for (int side : {symbol.size - 4, symbol.size + 4}) {
        SCOPED_TRACE(side);
        BarCode record = recordFor(symbol);
        EXPECT_FALSE(ModeRing::read(record, samples, leftToData(side)));
    }
}

INSTANTIATE_TEST_SUITE_P(Glares, ModeLeftToData,
                         ::testing::Values(RingGlare{"FullRangeSixWords", 8, 16, 24, false, 6},
                                           RingGlare{"FullRangeSixWordsWider", 8, 44, 26, false, 6},
                                           RingGlare{"CompactFiveWordsWithRim", 3, 12, 18, true, 5},
                                           RingGlare{"CompactHalfWashedOut", 3, 0, 20, false, 4}),
                         [](const ::testing::TestParamInfo<RingGlare>& info) { return info.param.name; });

// With every check word spent on the washed-out words, one known word read wrong makes
// another message: whichever such message names the symbol's side and a wrong count of
// data codewords, the data refutes it (its block is also a codeword with more check
// words, or too far from one) and nothing is read.
TEST(ModeLeftToDataGuard, AWrongKnownWordGivesNoPayload) {
    const ZintSymbol symbol = symbolOfSize(8);
    const std::vector<std::uint32_t> clean = glaredSamples(symbol, 16, 24, false);
    const auto grid = sampleGrid(symbol, Orientation{});
    int wrongMessages = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] == kSaturated) continue;
        std::vector<std::uint32_t> samples = clean;
        samples[i] = samples[i] == kDark ? kLight : kDark;
        BarCode record = recordFor(symbol);
        if (!ModeRing::read(record, samples, leftToData(symbol.size))) continue;
        if (record.getL() == symbol.layers && record.dataCodewords == symbol.dataCodewords) continue;
        SCOPED_TRACE(i);
        ++wrongMessages;
        EXPECT_TRUE(record.modeWithoutSpare);
        EXPECT_EQ(AztecDecoder::readModules(&record, &grid), nullptr);
    }
    EXPECT_GT(wrongMessages, 0);

}

// Left to the data, a message that its own check words repaired is marked for the data's
// check words to confirm as well, however many of its check words were over: tried on so
// many placings and sides, a repair can land on a chance message. One read as written is
// taken as anywhere.
TEST(ModeLeftToDataGuard, ARepairedMessageIsLeftToTheDataToo) {
    const ZintSymbol symbol = symbolOfSize(8);
    const std::vector<std::uint32_t> clean = glaredSamples(symbol, 0, 0, false);
    std::vector<std::uint32_t> oneWrong = clean;
    const std::size_t messageBit = 5;  // of the top side, between its corner marks
    oneWrong[messageBit] = oneWrong[messageBit] == kDark ? kLight : kDark;
    struct Case {
        const std::vector<std::uint32_t>* samples;
        int corrections;
    };
    for (const Case& c : {Case{&clean, 0}, Case{&oneWrong, 1}}) {
        SCOPED_TRACE(c.corrections);
        BarCode usual = recordFor(symbol);
        ASSERT_TRUE(ModeRing::read(usual, *c.samples));
        EXPECT_EQ(usual.modeCorrections, c.corrections);
        EXPECT_FALSE(usual.modeWithoutSpare);
        BarCode record = recordFor(symbol);
        ASSERT_TRUE(ModeRing::read(record, *c.samples, leftToData(symbol.size)));
        EXPECT_EQ(record.dataCodewords, symbol.dataCodewords);
        EXPECT_EQ(record.modeWithoutSpare, c.corrections > 0);
    }
}

// Nothing but the corner marks tells one orientation's solution from another's: where
// the marks read leave two orientations (the glare over two opposite corners), the ring
// is refused, however its words solve.
TEST(ModeLeftToDataGuard, CornerMarksMustNameOneOrientation) {
    const ZintSymbol symbol = symbolOfSize(8);
    const BitCyclicArray ring = sampleRing(symbol, Orientation{});
    const int n = ring.length();
    const int side = n / 4;
    BitCyclicArray unknown(n);
    for (int corner : {1, 3})
        for (int k = corner * side - 2; k <= corner * side + 2; ++k) unknown.set(k, true);
    BarCode record = recordFor(symbol);
    int erased = 0;
    EXPECT_FALSE(AztecDecoder::processBullsEyeDataLeftToData(&record, ring, unknown, erased));
    // One corner's marks washed out leave the orientation to the other three.
    BitCyclicArray oneCorner(n);
    for (int k = side - 2; k <= side + 2; ++k) oneCorner.set(k, true);
    BarCode single = recordFor(symbol);
    ASSERT_TRUE(AztecDecoder::processBullsEyeDataLeftToData(&single, ring, oneCorner, erased));
    EXPECT_EQ(single.dataCodewords, symbol.dataCodewords);
    EXPECT_GT(erased, 0);
}

}  // namespace
