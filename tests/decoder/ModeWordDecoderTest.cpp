// Erasures and errors together in a mode message's words: within the decoder's
// guarantee it returns the message written, whatever was erased and corrupted; on words
// that are no message it almost always refuses.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/ModeWordDecoder.h"
#include "reedsolomon/GenericGF.h"
#include "support/ReedSolomonEncoder.h"

namespace {

using AztecCore::Barcode::ModeWordDecoder;
using Aztec::ReedSolomon::GenericGF;
using kavtest::Block;

struct Form {
    const char* name;
    int words;
    int checks;
};

// Compact: 2 data and 5 check words; full range: 4 and 6.
const Form kForms[] = {{"compact", 7, 5}, {"full range", 10, 6}};

Block randomMessage(const Form& form, std::mt19937& rng) {
    std::uniform_int_distribution<int> word(0, 15);
    Block data(static_cast<std::size_t>(form.words - form.checks));
    for (int& d : data) d = word(rng);
    return kavtest::encode(GenericGF::AztecParam, data, form.checks);
}

// `count` distinct positions of the block.
std::vector<int> positions(int words, int count, std::mt19937& rng) {
    std::vector<int> all(static_cast<std::size_t>(words));
    for (int i = 0; i < words; ++i) all[static_cast<std::size_t>(i)] = i;
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(static_cast<std::size_t>(count));
    return all;
}

// Every split of the budget into erased and wrong words, at random places and values:
// the message written comes back, with the wrong words counted.
TEST(ModeWordDecoder, WithinItsGuaranteeReturnsTheMessageWritten) {
    std::mt19937 rng(1309);
    std::uniform_int_distribution<int> word(0, 15);
    std::uniform_int_distribution<int> change(1, 15);
    for (const Form& form : kForms)
        for (int spare = 0; spare <= 2; ++spare)
            for (int erased = 0; erased <= form.checks - spare; ++erased)
                for (int wrong = 0; erased + 2 * wrong <= form.checks - spare; ++wrong)
                    for (int trial = 0; trial < 200; ++trial) {
                        SCOPED_TRACE(std::string(form.name) + ", spare " + std::to_string(spare) + ", " +
                                     std::to_string(erased) + " erased, " + std::to_string(wrong) + " wrong");
                        const Block message = randomMessage(form, rng);
                        const std::vector<int> places = positions(form.words, erased + wrong, rng);
                        const std::vector<int> open(places.begin(), places.begin() + erased);
                        Block received = message;
                        for (int w : open) received[static_cast<std::size_t>(w)] = word(rng);
                        for (std::size_t k = static_cast<std::size_t>(erased); k < places.size(); ++k)
                            received[static_cast<std::size_t>(places[k])] ^= change(rng);
                        int errors = -1;
                        ASSERT_TRUE(ModeWordDecoder::decode(received, open, form.checks, spare, errors));
                        ASSERT_EQ(received, message);
                        ASSERT_EQ(errors, wrong);
                    }
}

// Words that are no message (clutter read as a ring) pass only by chance, about as
// often as the words left to confirm allow: a message within one error and two erasures
// of 16^4 … 16^6 words, with one or two check words to spare.
TEST(ModeWordDecoder, WordsThatAreNoMessageAreAlmostAlwaysRefused) {
    std::mt19937 rng(2412);
    std::uniform_int_distribution<int> word(0, 15);
    for (const Form& form : kForms)
        for (int spare = 1; spare <= 2; ++spare) {
            const int erased = 2;
            int taken = 0;
            const int trials = 4000;
            for (int trial = 0; trial < trials; ++trial) {
                Block received(static_cast<std::size_t>(form.words));
                for (int& w : received) w = word(rng);
                int errors = 0;
                if (ModeWordDecoder::decode(received, positions(form.words, erased, rng), form.checks, spare, errors))
                    ++taken;
            }
            SCOPED_TRACE(std::string(form.name) + ", spare " + std::to_string(spare));
            // Compact, spare 1: one error allowed among 5 known words over 3 check words left:
            // (1 + 5·15) / 16^3 ≈ 1.9 %; the others far fewer.
            EXPECT_LE(taken, trials * 3 / 100);
        }
}

TEST(ModeWordDecoder, ImpossibleRequestsAreRefused) {
    Block words(7, 0);
    int errors = -1;
    EXPECT_FALSE(ModeWordDecoder::decode(words, {7}, 5, 1, errors));          // erased beyond the block
    EXPECT_FALSE(ModeWordDecoder::decode(words, {-1}, 5, 1, errors));         // and before it
    EXPECT_FALSE(ModeWordDecoder::decode(words, {0, 1, 2, 3, 4, 5}, 5, 0, errors));  // more than the checks
    EXPECT_FALSE(ModeWordDecoder::decode(words, {}, 7, 0, errors));           // no data words
    EXPECT_FALSE(ModeWordDecoder::decode(words, {}, 5, -1, errors));          // no confirmation
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(ModeWordDecoder::decode(words, {}, 5, 0, errors));            // all zeros: a message
}

}  // namespace
