#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "reedsolomon/GenericGF.h"
#include "reedsolomon/GenericGFPoly.h"
#include "reedsolomon/IllegalArgumentException.h"
#include "reedsolomon/ReedSolomonDecoder.h"
#include "reedsolomon/ReedSolomonException.h"

#include "ExpectThrowMessage.h"
#include "support/ReedSolomonEncoder.h"

namespace Aztec {
namespace ReedSolomon {
namespace {

using Block = std::vector<int>;

using kavtest::encode;

// The block is a codeword when it vanishes at α^1 … α^K.
bool isCodeword(GenericGF& f, const Block& block, int K) {
    for (int i = 1; i <= K; ++i) {
        int value = 0;
        for (int c : block) value = f.multiply(value, f.exp(i)) ^ c;
        if (value != 0) return false;
    }
    return true;
}

int randomBelow(std::mt19937& rng, int bound) { return static_cast<int>(rng() % static_cast<std::uint32_t>(bound)); }

Block randomData(std::mt19937& rng, int count, int size) {
    Block data(static_cast<std::size_t>(count));
    for (int& d : data) d = randomBelow(rng, size);
    return data;
}

// Adds a random nonzero error to count distinct random positions.
void corrupt(std::mt19937& rng, Block& block, int count, int size) {
    std::vector<int> positions(block.size());
    std::iota(positions.begin(), positions.end(), 0);
    for (int k = 0; k < count; ++k) {
        const int pick = k + randomBelow(rng, static_cast<int>(positions.size()) - k);
        std::swap(positions[static_cast<std::size_t>(k)], positions[static_cast<std::size_t>(pick)]);
        block[static_cast<std::size_t>(positions[static_cast<std::size_t>(k)])] ^= 1 + randomBelow(rng, size - 1);
    }
}

int differences(const Block& a, const Block& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

Block validBlock(GenericGF& f, int n, int K, unsigned seed) {
    std::mt19937 rng(seed);
    return encode(f, randomData(rng, n - K, f.getSize()), K);
}

TEST(ReedSolomonDecoderTest, EncoderOfTheTestsMakesCodewords) {
    GenericGF& f = GenericGF::AztecData8;
    const Block block = validBlock(f, 40, 12, 1);
    EXPECT_TRUE(isCodeword(f, block, 12));
    Block broken = block;
    broken[5] ^= 1;
    EXPECT_FALSE(isCodeword(f, broken, 12));
}

TEST(ReedSolomonDecoderTest, ValidBlockIsLeftAloneWithResultZero) {
    for (GenericGF* f : {&GenericGF::AztecParam, &GenericGF::AztecData12}) {
        const Block valid = validBlock(*f, 10, 6, 2);
        Block block = valid;
        EXPECT_EQ(ReedSolomonDecoder(f).decode(block, 6), 0);
        EXPECT_EQ(block, valid);
    }
    Block zeros(7, 0);
    EXPECT_EQ(ReedSolomonDecoder(&GenericGF::AztecParam).decode(zeros, 5), 0);
}

TEST(ReedSolomonDecoderTest, NoCheckWordsReturnsTheBlockLengthUnchanged) {
    Block block = {1, 2, 3, 4, 5, 6, 7};  // not a codeword
    const Block original = block;
    ReedSolomonDecoder decoder(&GenericGF::AztecParam);
    EXPECT_EQ(decoder.decode(block, 0), 7);
    EXPECT_EQ(decoder.decode(block, -3), 7);
    EXPECT_EQ(block, original);
}

// Every single error of a full-range mode message, and of its all-zero twin
// whose leading zeros the received polynomial drops.
TEST(ReedSolomonDecoderTest, EverySingleErrorOfAModeMessageIsCorrected) {
    GenericGF& f = GenericGF::AztecParam;
    ReedSolomonDecoder decoder(&f);
    for (const Block& valid : {validBlock(f, 10, 6, 3), Block(10, 0)}) {
        for (std::size_t position = 0; position < valid.size(); ++position) {
            for (int error = 1; error < 16; ++error) {
                Block block = valid;
                block[position] ^= error;
                ASSERT_EQ(decoder.decode(block, 6), 1) << position << " " << error;
                ASSERT_EQ(block, valid) << position << " " << error;
            }
        }
    }
}

TEST(ReedSolomonDecoderTest, LastWordAloneWrongIsCorrectedAtTheEnd) {
    GenericGF& f = GenericGF::AztecData6;
    const Block valid = validBlock(f, 17, 7, 4);
    Block block = valid;
    block.back() ^= 0x2A;
    EXPECT_EQ(ReedSolomonDecoder(&f).decode(block, 7), 1);
    EXPECT_EQ(block, valid);
}

// A block cut off at the front: the words that are missing act as errors
// before position 0.
TEST(ReedSolomonDecoderTest, ErrorBeforeTheBlockIsABadErrorLocation) {
    GenericGF& f = GenericGF::AztecParam;
    Block data = {0, 0, 0, 5, 0, 1, 2, 3, 4};  // one nonzero word among the first five
    const Block full = encode(f, data, 6);
    Block block(full.begin() + 5, full.end());
    expectThrowMessage<ReedSolomonException>([&] { ReedSolomonDecoder(&f).decode(block, 6); }, "Bad error location");
}

TEST(ReedSolomonDecoderTest, SingleCheckWordOnlyDetects) {
    GenericGF& f = GenericGF::AztecData8;
    Block block = validBlock(f, 20, 1, 5);
    block[3] ^= 1;
    expectThrowMessage<ReedSolomonException>([&] { ReedSolomonDecoder(&f).decode(block, 1); }, "r_{i-1} was zero");
}

TEST(ReedSolomonDecoderTest, LocatorWithoutConstantTermIsRefused) {
    GenericGF& f = GenericGF::AztecParam;
    ReedSolomonDecoder decoder(&f);
    // Syndromes S_0 = 0, S_1 = 1: the Euclidean step leaves σ̃ = x.
    expectThrowMessage<ReedSolomonException>(
        [&] { decoder.runEuclideanAlgorithm(*f.buildMonomial(2, 1), GenericGFPoly(&f, {1, 0}), 2); },
        "sigmaTilde(0) was zero");
}

TEST(ReedSolomonDecoderTest, LocatorWithARepeatedRootIsRefused) {
    GenericGF& f = GenericGF::AztecParam;
    const GenericGFPoly squared(&f, {1, 0, 1});  // (x + 1)²: one distinct root for degree 2
    expectThrowMessage<ReedSolomonException>([&] { ReedSolomonDecoder(&f).findErrorLocations(squared); },
                                             "Error locator degree does not match number of roots");
}

// The steps of decode on two known errors: the locations α^p name the words p
// places before the end, the values are the errors themselves, and without
// the scaling each value comes out multiplied by its location.
TEST(ReedSolomonDecoderTest, StepsFindLocationsAndValuesOfKnownErrors) {
    GenericGF& f = GenericGF::AztecData8;
    ReedSolomonDecoder decoder(&f);
    Block block = validBlock(f, 30, 8, 6);
    block[29] ^= 0x11;
    block[10] ^= 0xC3;
    const GenericGFPoly received(&f, block);
    Block syndromes;
    for (int i = 7; i >= 0; --i) syndromes.push_back(received.evaluateAt(f.exp(i + 1)));

    const auto sigmaOmega = decoder.runEuclideanAlgorithm(*f.buildMonomial(8, 1), GenericGFPoly(&f, syndromes), 8);
    const std::vector<int> locations = decoder.findErrorLocations(*sigmaOmega.first);
    const std::vector<int> values = decoder.findErrorMagnitudes(*sigmaOmega.second, locations, true);
    const std::vector<int> unscaled = decoder.findErrorMagnitudes(*sigmaOmega.second, locations, false);
    ASSERT_EQ(locations.size(), 2u);
    std::map<int, int> errorAt;
    for (std::size_t k = 0; k < locations.size(); ++k) {
        errorAt[29 - f.log(locations[k])] = values[k];
        EXPECT_EQ(unscaled[k], f.multiply(values[k], locations[k]));
    }
    EXPECT_EQ(errorAt, (std::map<int, int>{{10, 0xC3}, {29, 0x11}}));
}

// Mode messages with too many errors, on which the Euclidean step ends with an
// evaluator of at least the locator's degree: correcting by them would report
// success on a block that is still no codeword (the second has σ = 1 and
// would be passed as error-free).
TEST(ReedSolomonDecoderTest, LocatorThatDoesNotExplainTheSyndromesIsRefused) {
    GenericGF& f = GenericGF::AztecParam;
    for (Block block : {Block{6, 2, 7, 7, 0, 6, 15, 5, 1, 10}, Block{10, 5, 15, 11, 2, 1, 7, 6, 7, 2}}) {
        ASSERT_FALSE(isCodeword(f, block, 6));
        const Block original = block;
        expectThrowMessage<ReedSolomonException>([&] { ReedSolomonDecoder(&f).decode(block, 6); },
                                                 "Error evaluator degree not below locator degree");
        EXPECT_EQ(block, original);
    }
}

TEST(ReedSolomonDecoderTest, InputOutsideTheFieldIsRefused) {
    GenericGF& f = GenericGF::AztecParam;
    ReedSolomonDecoder decoder(&f);
    Block tooLarge = {1, 2, 16, 4, 5, 6, 7};
    EXPECT_THROW(decoder.decode(tooLarge, 5), std::out_of_range);
    Block negative = {1, 2, -3, 4, 5, 6, 7};
    EXPECT_THROW(decoder.decode(negative, 5), std::out_of_range);
    Block block = {1, 2, 3, 4, 5, 6, 7};
    const Block original = block;
    EXPECT_THROW(decoder.decode(block, 16), std::out_of_range);  // α^16 is not in the table
    EXPECT_THROW(decoder.decode(block, 0x7fffffff), std::out_of_range);
    EXPECT_EQ(block, original);
    Block empty;
    expectThrowMessage<IllegalArgumentException>([&] { decoder.decode(empty, 5); }, "Coefficients is null or empty");
    EXPECT_THROW(ReedSolomonDecoder(nullptr), IllegalArgumentException);
}

struct CodeCase {
    const char* fieldName;
    GenericGF* field;
    int n;       // block length
    int K;       // check words
    int trials;  // corrupted blocks within the correction capacity
};

std::string caseName(const testing::TestParamInfo<CodeCase>& info) {
    return std::string(info.param.fieldName) + "_n" + std::to_string(info.param.n) + "_K" +
           std::to_string(info.param.K);
}

class ReedSolomonRoundTrip : public testing::TestWithParam<CodeCase> {};

// Error counts 0 … ⌊K/2⌋, each once when there are enough trials, else spread
// over the range with both ends included.
int errorCountFor(int trial, int trials, int capacity) {
    if (trials > capacity) return trial % (capacity + 1);
    return trials == 1 ? capacity : trial * capacity / (trials - 1);
}

TEST_P(ReedSolomonRoundTrip, RestoresEveryBlockWithinTheCorrectionCapacity) {
    const CodeCase c = GetParam();
    GenericGF& f = *c.field;
    ReedSolomonDecoder decoder(&f);
    std::mt19937 rng(static_cast<unsigned>(c.n * 7919 + c.K));
    const int capacity = c.K / 2;
    for (int trial = 0; trial < c.trials; ++trial) {
        const Block valid = encode(f, randomData(rng, c.n - c.K, f.getSize()), c.K);
        const int errors = errorCountFor(trial, c.trials, capacity);
        Block block = valid;
        corrupt(rng, block, errors, f.getSize());
        ASSERT_EQ(decoder.decode(block, c.K), errors) << "trial " << trial;
        ASSERT_EQ(block, valid) << "trial " << trial;
    }
}

// Beyond the capacity the decoder either gives up or lands on some codeword,
// and then reports how many words it changed.
TEST_P(ReedSolomonRoundTrip, BeyondTheCapacityFailsOrYieldsACodeword) {
    const CodeCase c = GetParam();
    GenericGF& f = *c.field;
    ReedSolomonDecoder decoder(&f);
    std::mt19937 rng(static_cast<unsigned>(c.n * 104729 + c.K));
    const int capacity = c.K / 2;
    const int trials = std::max(2, c.trials / 2);
    for (int trial = 0; trial < trials; ++trial) {
        const Block valid = encode(f, randomData(rng, c.n - c.K, f.getSize()), c.K);
        const int errors = capacity + 1 + randomBelow(rng, std::min(c.n, c.K + 2) - capacity);
        Block block = valid;
        corrupt(rng, block, errors, f.getSize());
        const Block received = block;
        try {
            const int corrected = decoder.decode(block, c.K);
            ASSERT_TRUE(isCodeword(f, block, c.K)) << "trial " << trial << ", " << errors << " errors";
            ASSERT_EQ(differences(block, received), corrected) << "trial " << trial;
        } catch (const ReedSolomonException&) {
        }
    }
}

const CodeCase kCodeCases[] = {
    {"AztecParam", &GenericGF::AztecParam, 7, 5, 300},     // compact mode message
    {"AztecParam", &GenericGF::AztecParam, 10, 6, 300},    // full-range mode message
    {"AztecParam", &GenericGF::AztecParam, 15, 10, 100},
    {"AztecData6", &GenericGF::AztecData6, 17, 7, 100},
    {"AztecData6", &GenericGF::AztecData6, 63, 20, 40},
    {"AztecData6", &GenericGF::AztecData6, 40, 33, 40},
    {"AztecData8", &GenericGF::AztecData8, 30, 10, 40},
    {"AztecData8", &GenericGF::AztecData8, 120, 60, 20},
    {"AztecData8", &GenericGF::AztecData8, 255, 32, 20},
    {"AztecData10", &GenericGF::AztecData10, 200, 21, 12},
    {"AztecData10", &GenericGF::AztecData10, 1023, 100, 6},
    {"AztecData12", &GenericGF::AztecData12, 1437, 300, 3},  // the largest symbol
    {"AztecData12", &GenericGF::AztecData12, 4095, 16, 4},
};

INSTANTIATE_TEST_SUITE_P(AllFields, ReedSolomonRoundTrip, testing::ValuesIn(kCodeCases), caseName);

}  // namespace
}  // namespace ReedSolomon
}  // namespace Aztec
