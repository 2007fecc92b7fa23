/*
 * Tests Reed-Solomon decoding when some bad positions are known in advance (erasures) and others
 * are not (errors). Random codewords are built, damaged in a controlled number of places, decoded
 * in place, then compared with the original or checked for being codewords. With e erasures, v
 * errors and K check words, the tests work on both sides of the bound e + 2v <= K, then turn to
 * refused arguments and undamaged input. Each test seeds its own generator, so its draws do not
 * depend on which other tests ran before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/IllegalArgumentException.h"
#include "reedsolomon/ReedSolomonDecoder.h"
#include "reedsolomon/ReedSolomonException.h"

#include "support/ReedSolomonEncoder.h"

namespace Aztec {
namespace ReedSolomon {
namespace {

using Block = std::vector<int>;

// Evaluates the block as a polynomial, highest power first, at exp(1) to exp(K); a codeword gives
// zero at all K points. This needs neither the original data nor the decoder's own verdict.
bool isCodeword(GenericGF& f, const Block& block, int K) {
    for (int i = 1; i <= K; ++i) {
        int value = 0;
        // Horner's rule, with XOR as the field's addition: words a, b, c give a*x^2 + b*x + c at x
        // = exp(i).
        for (int c : block) value = f.multiply(value, f.exp(i)) ^ c;
        if (value != 0) return false;
    }
    return true;
}

// The bound must be positive, since it is the divisor; results run from 0 to bound - 1.
int randomBelow(std::mt19937& rng, int bound) { return static_cast<int>(rng() % static_cast<std::uint32_t>(bound)); }

// Needs n > K: the n - K data words are drawn from the whole field, zero included, and the K check
// words come from the encoder.
Block randomCodeword(std::mt19937& rng, GenericGF& f, int n, int K) {
    Block data(static_cast<std::size_t>(n - K));
    for (int& d : data) d = randomBelow(rng, f.getSize());
    return kavtest::encode(f, data, K);
}

// n distinct positions of the block in random order.
std::vector<int> shuffledPositions(std::mt19937& rng, int n) {
    std::vector<int> positions(static_cast<std::size_t>(n));
    std::iota(positions.begin(), positions.end(), 0);
    std::shuffle(positions.begin(), positions.end(), rng);
    return positions;
}

// The first `erased` positions become erasures (their words replaced by anything,
// the true value included), the next `wrong` ones errors (a nonzero change).
struct Damage {
    Block block;
    // In shuffled order, not sorted, so the decoder is also tested with positions in arbitrary
    // order.
    std::vector<int> erasures;
};

// Erasures and errors take consecutive slices of one shuffled list, so they never share a
// position. Callers must keep erased + wrong within the block's length.
Damage damage(std::mt19937& rng, GenericGF& f, const Block& valid, int erased, int wrong) {
    Damage d{valid, {}};
    const std::vector<int> positions = shuffledPositions(rng, static_cast<int>(valid.size()));
    for (int k = 0; k < erased; ++k) {
        const int p = positions[static_cast<std::size_t>(k)];
        d.erasures.push_back(p);
        d.block[static_cast<std::size_t>(p)] = randomBelow(rng, f.getSize());
    }
    for (int k = erased; k < erased + wrong; ++k) {
        const auto p = static_cast<std::size_t>(positions[static_cast<std::size_t>(k)]);
        // XOR with a nonzero value always changes the word, and the field size being a power of
        // two keeps it in range: with 16 elements the change is 1 to 15.
        d.block[p] ^= 1 + randomBelow(rng, f.getSize() - 1);
    }
    return d;
}

// n counts all words of the block, K the check words among them.
struct Code {
    GenericGF* field;
    int n;
    int K;
};

// Aztec's fields with short and long blocks, odd and even check counts, and a block
// of every codeword the smallest data field has room for.
const Code kCodes[] = {
    {&GenericGF::AztecParam, 7, 5},   {&GenericGF::AztecParam, 10, 6},  {&GenericGF::AztecData6, 26, 9},
    {&GenericGF::AztecData6, 63, 20}, {&GenericGF::AztecData8, 60, 17}, {&GenericGF::AztecData10, 120, 40},
    {&GenericGF::AztecData12, 90, 31},
};

TEST(ErasureDecodingTest, EverySplitOfErasuresAndErrorsWithinTheGuaranteeIsCorrectedExactly) {
    std::mt19937 rng(11);
    for (const Code& code : kCodes) {
        ReedSolomonDecoder decoder(code.field);
        for (int erased = 0; erased <= code.K; ++erased) {
            // For K = 5 and two erasures this tries zero and one error, as 2 + 2 * 1 = 4 fits but
            // 2 + 2 * 2 = 6 does not.
            for (int wrong = 0; erased + 2 * wrong <= code.K; ++wrong) {
                for (int trial = 0; trial < 4; ++trial) {
                    const Block valid = randomCodeword(rng, *code.field, code.n, code.K);
                    Damage d = damage(rng, *code.field, valid, erased, wrong);
                    // The return value counts only the errors found, not the erasures filled in.
                    ASSERT_EQ(decoder.decodeWithErasures(d.block, code.K, d.erasures), wrong)
                        << code.n << "/" << code.K << " erased " << erased << " wrong " << wrong;
                    ASSERT_EQ(d.block, valid) << code.n << "/" << code.K << " erased " << erased << " wrong " << wrong;
                }
            }
        }
    }
}

// Erasures cost half what errors cost: a block with more wrong words than the plain
// decoder can repair reads once the known-bad ones among them are named.
TEST(ErasureDecodingTest, NamedErasuresReachBeyondWhatErrorsAloneAllow) {
    std::mt19937 rng(12);
    GenericGF& f = GenericGF::AztecData8;
    const Block valid = randomCodeword(rng, f, 40, 10);
    // Exactly at the limit for ten check words: 8 + 2 * 1 = 10.
    Damage d = damage(rng, f, valid, 8, 1);
    for (const int p : d.erasures) d.block[static_cast<std::size_t>(p)] ^= 0x55;  // surely wrong
    Block plain = d.block;
    // Ten check words guarantee plain decoding only up to five errors. Throwing and ending on a
    // different block both pass; only recovering the original fails.
    try {
        ReedSolomonDecoder(&f).decode(plain, 10);
        EXPECT_NE(plain, valid);
    } catch (const ReedSolomonException&) {
    }
    EXPECT_EQ(ReedSolomonDecoder(&f).decodeWithErasures(d.block, 10, d.erasures), 1);
    EXPECT_EQ(d.block, valid);
}

// Beyond e + 2v <= K the decoder refuses the block or, rarely, reaches another codeword,
// never anything in between, and never fails otherwise.
TEST(ErasureDecodingTest, BeyondTheGuaranteeRefusesOrYieldsACodeword) {
    std::mt19937 rng(13);
    for (const Code& code : kCodes) {
        // One decoder serves all trials of a code, so anything a refused block left behind in it
        // could show up in later trials.
        ReedSolomonDecoder decoder(code.field);
        int refused = 0;
        int trials = 0;
        for (int erased = 0; erased <= code.K; ++erased) {
            // The smallest error count past the bound: for K = 5 and two erasures, 3 / 2 + 1 = 2,
            // and 2 + 2 * 2 = 6 exceeds 5.
            const int firstWrong = (code.K - erased) / 2 + 1;
            // The length check matters for short blocks: with n = 7 and five erasures, only two
            // positions are left for errors.
            for (int wrong = firstWrong; wrong <= firstWrong + 2 && erased + wrong <= code.n; ++wrong) {
                for (int trial = 0; trial < 6; ++trial, ++trials) {
                    const Block valid = randomCodeword(rng, *code.field, code.n, code.K);
                    Damage d = damage(rng, *code.field, valid, erased, wrong);
                    try {
                        const int found = decoder.decodeWithErasures(d.block, code.K, d.erasures);
                        ASSERT_TRUE(isCodeword(*code.field, d.block, code.K));
                        // Even a wrong codeword must be reached by a correction that lies within
                        // the bound.
                        ASSERT_LE(erased + 2 * found, code.K);
                    } catch (const ReedSolomonException&) {
                        ++refused;
                    } catch (const ArithmeticException&) {
                        ++refused;
                    }
                }
            }
        }
        // Refusal must be the outcome in more than half of the trials for each code; without this,
        // a decoder that always produced some codeword would pass.
        EXPECT_GT(2 * refused, trials) << code.n << "/" << code.K;
    }
}

TEST(ErasureDecodingTest, MoreErasuresThanCheckWordsAreRefused) {
    std::mt19937 rng(14);
    GenericGF& f = GenericGF::AztecData6;
    Block block = randomCodeword(rng, f, 20, 6);
    const Block original = block;
    // Seven distinct, valid positions against six check words: the arguments are well formed, so
    // the decoding exception is expected here, not the one for illegal arguments.
    EXPECT_THROW(ReedSolomonDecoder(&f).decodeWithErasures(block, 6, {0, 1, 2, 3, 4, 5, 6}), ReedSolomonException);
    EXPECT_EQ(block, original);
}

TEST(ErasureDecodingTest, BadArgumentsAreRefusedAndLeaveTheBlockAlone) {
    std::mt19937 rng(15);
    GenericGF& f = GenericGF::AztecParam;
    const Block valid = randomCodeword(rng, f, 10, 6);
    ReedSolomonDecoder decoder(&f);
    struct Case {
        Block block;
        int twoS;
        std::vector<int> erasures;
    };
    Block outsideTheField = valid;
    // The field has 16 elements, so 15 is the largest word and 16 the first value outside.
    outsideTheField[2] = 16;
    // Each case breaks one rule: a position below 0 or past 9, a repeated position, no check
    // words, more check words than the ten words of the block, a block longer than the field's 15
    // nonzero elements, a word outside the field.
    const Case cases[] = {
        {valid, 6, {-1}},       {valid, 6, {10}},        {valid, 6, {3, 3}}, {valid, 0, {}},
        {valid, 11, {}},        {Block(16, 0), 6, {}},   {outsideTheField, 6, {}},
    };
    for (const Case& c : cases) {
        Block block = c.block;
        EXPECT_THROW(decoder.decodeWithErasures(block, c.twoS, c.erasures), IllegalArgumentException);
        EXPECT_EQ(block, c.block);
    }
}

TEST(ErasureDecodingTest, ValidBlockWithErasuresNamedIsLeftAsItIs) {
    std::mt19937 rng(16);
    GenericGF& f = GenericGF::AztecData10;
    const Block valid = randomCodeword(rng, f, 50, 12);
    Block block = valid;
    // Naming a position does not claim its word is wrong: the true values must come back, with no
    // errors counted. Positions 0 and 49 cover both ends of the block.
    EXPECT_EQ(ReedSolomonDecoder(&f).decodeWithErasures(block, 12, {0, 7, 49}), 0);
    EXPECT_EQ(block, valid);
}

}  // namespace
}  // namespace ReedSolomon
}  // namespace Aztec
