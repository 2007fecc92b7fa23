#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/AztecDecoder.h"
#include "core/common/BitCyclicArray.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

// A data bit stream written code by code: (value, width).
class Stream {
public:
    Stream& code(int value, int width) {
        for (int i = width - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
        return *this;
    }
    Stream& u(int value) { return code(value, 5); }  // any 5-bit table
    Stream& d(int value) { return code(value, 4); }  // digit table
    Stream& zeros(int count) {
        bits_.insert(bits_.end(), static_cast<std::size_t>(count), false);
        return *this;
    }
    int size() const { return static_cast<int>(bits_.size()); }
    BitCyclicArray array() const {
        BitCyclicArray out(size());
        for (int i = 0; i < size(); ++i) out.set(i, bits_[static_cast<std::size_t>(i)]);
        return out;
    }

private:
    std::vector<bool> bits_;
};

Bytes decode(const Stream& stream) {
    const BitCyclicArray bits = stream.array();
    std::unique_ptr<Bytes> out = AztecDecoder::translateFromBinaryStream(&bits);
    EXPECT_NE(out, nullptr);
    return out ? *out : Bytes{};
}

// Codes of the tables that the cases use.
constexpr int kPunctShift = 0;
constexpr int kLowerLatch = 28;
constexpr int kUpperShiftFromLower = 28;
constexpr int kMixedLatch = 29;
constexpr int kDigitLatch = 30;
constexpr int kBinaryShift = 31;
constexpr int kPunctLatchFromMixed = 30;
constexpr int kFlag = 0;  // in the punctuation table

struct Case {
    const char* name;
    Stream stream;
    Bytes expected;
};

TEST(CharacterDecoding, TablesLatchesAndShifts) {
    const std::vector<Case> cases = {
        {"upper", Stream().u(2).u(3).u(4), {65, 66, 67}},
        {"lower latch", Stream().u(kLowerLatch).u(2).u(3), {97, 98}},
        {"upper shift from lower", Stream().u(kLowerLatch).u(kUpperShiftFromLower).u(2).u(2), {65, 97}},
        {"digits", Stream().u(kDigitLatch).d(3).d(4).d(13), {49, 50, 46}},
        {"upper shift from digits", Stream().u(kDigitLatch).d(15).u(2).d(2), {65, 48}},
        {"two-byte punctuation, then back to upper", Stream().u(kPunctShift).u(2).u(2), {13, 10, 65}},
        {"other two-byte codes", Stream().u(kPunctShift).u(3).u(kPunctShift).u(4).u(kPunctShift).u(5),
         {46, 32, 44, 32, 58, 32}},
        {"mixed", Stream().u(kMixedLatch).u(2).u(15).u(27).u(20), {1, 27, 127, 64}},
        {"punctuation latch, then upper latch",
         Stream().u(kMixedLatch).u(kPunctLatchFromMixed).u(6).u(30).u(31).u(2), {33, 125, 65}},
        {"punctuation shift from digits returns to digits", Stream().u(kDigitLatch).d(0).u(6).d(2), {33, 48}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.stream), c.expected) << c.name;
}

TEST(CharacterDecoding, BinaryShift) {
    EXPECT_EQ(decode(Stream().u(kBinaryShift).u(3).code(0, 8).code(200, 8).code(65, 8).u(2)),
              (Bytes{0, 200, 65, 65}));

    // A zero length announces 31 + the 11-bit length: here 32 bytes.
    Stream longRun;
    longRun.u(kBinaryShift).u(0).code(1, 11);
    Bytes expected;
    for (int i = 0; i < 32; ++i) {
        longRun.code(128 + i, 8);
        expected.push_back(static_cast<std::uint8_t>(128 + i));
    }
    longRun.u(3);  // back in the upper table: B
    expected.push_back(66);
    EXPECT_EQ(decode(longRun), expected);

    // A run that the stream cuts short keeps the bytes it has.
    EXPECT_EQ(decode(Stream().u(kBinaryShift).u(5).code(7, 8).code(9, 8)), (Bytes{7, 9}));
}

// A binary shift reached through the upper shift of the digit table hands
// back to the upper table, not to digits: the codes after the bytes are 5 bits.
TEST(CharacterDecoding, BinaryShiftAfterUpperShiftGoesOnInUpper) {
    constexpr int kUpperShiftFromDigits = 15;
    const Stream stream = Stream()
                              .u(kDigitLatch)
                              .d(3)
                              .d(4)
                              .d(kUpperShiftFromDigits)
                              .u(kBinaryShift)
                              .u(2)
                              .code(0xE9, 8)
                              .code(0x00, 8)
                              .u(2)
                              .u(3)
                              .u(27);
    EXPECT_EQ(decode(stream), (Bytes{49, 50, 0xE9, 0x00, 65, 66, 90}));
}

TEST(CharacterDecoding, LongTwoBytePunctuationRun) {
    Stream stream;
    stream.u(kMixedLatch).u(kPunctLatchFromMixed);
    Bytes expected;
    for (int i = 0; i < 200; ++i) {
        stream.u(2);
        expected.push_back(13);
        expected.push_back(10);
    }
    EXPECT_EQ(decode(stream), expected);
}

TEST(CharacterDecoding, ShortStreamsGiveNothing) {
    EXPECT_TRUE(decode(Stream()).empty());
    EXPECT_TRUE(decode(Stream().code(2, 4)).empty());
    EXPECT_TRUE(decode(Stream().u(2).code(1, 4)) == Bytes{65});  // leftover bits ignored
    const std::unique_ptr<Bytes> none = AztecDecoder::translateFromBinaryStream(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
}

// FLG(n) is followed by n: 0 is FNC1, 1–6 the digit count of an ECI, 7 invalid.
TEST(CharacterDecoding, Fnc1AtTheStartMarksGs1AndElsewhereSeparates) {
    EXPECT_EQ(decode(Stream().u(kPunctShift).u(kFlag).code(0, 3).u(2).u(kPunctShift).u(kFlag).code(0, 3).u(3)),
              (Bytes{65, 29, 66}));
    // In the digit table the shift returns to digits after the flag.
    EXPECT_EQ(decode(Stream().u(kDigitLatch).d(3).d(kPunctShift).u(kFlag).code(0, 3).d(4)), (Bytes{49, 29, 50}));
    // In a latched punctuation table the flag stays there.
    EXPECT_EQ(decode(Stream().u(kMixedLatch).u(kPunctLatchFromMixed).u(kFlag).code(0, 3).u(6).u(kFlag)
                         .code(0, 3).u(6)),
              (Bytes{33, 29, 33}));
}

TEST(CharacterDecoding, EciDigitsAreSkipped) {
    // ECI 26: FLG(2), digit codes of 2 and 6, then "A"; ECI 811800 has six digits.
    EXPECT_EQ(decode(Stream().u(kPunctShift).u(kFlag).code(2, 3).d(4).d(8).u(2)), (Bytes{65}));
    EXPECT_EQ(decode(Stream().u(2).u(kPunctShift).u(kFlag).code(6, 3).d(10).d(3).d(3).d(10).d(2).d(2).u(3)),
              (Bytes{65, 66}));
    // An ECI first does not make a later FNC1 the GS1 marker.
    EXPECT_EQ(decode(Stream().u(kPunctShift).u(kFlag).code(1, 3).d(5).u(kPunctShift).u(kFlag).code(0, 3).u(2)),
              (Bytes{29, 65}));
}

TEST(CharacterDecoding, ReservedFlagFailsTheRead) {
    const BitCyclicArray bits = Stream().u(2).u(kPunctShift).u(kFlag).code(7, 3).u(2).array();
    EXPECT_EQ(AztecDecoder::translateFromBinaryStream(&bits), nullptr);
}

TEST(CharacterDecoding, FlagCutShortByTheEndGivesNothing) {
    EXPECT_TRUE(decode(Stream().u(kPunctShift).u(kFlag)).empty());
    EXPECT_EQ(decode(Stream().u(2).u(kPunctShift).u(kFlag).code(3, 3).d(4)), (Bytes{65}));
}

// The unstuffed stream ends in as many unused 0 bits as stuffed bits were
// removed; read to its full length they would look like an FNC1.
TEST(CharacterDecoding, StopsAtTheRealEndOfTheStream) {
    Stream stream;
    stream.u(2).zeros(13);
    const BitCyclicArray bits = stream.array();
    const std::unique_ptr<Bytes> full = AztecDecoder::translateFromBinaryStream(&bits);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(*full, (Bytes{65, 29}));
    const std::unique_ptr<Bytes> ended = AztecDecoder::translateFromBinaryStream(&bits, 5);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(*ended, (Bytes{65}));
    // An end beyond the array is the array's end; a negative one reads nothing.
    EXPECT_EQ(*AztecDecoder::translateFromBinaryStream(&bits, 1000), *full);
    EXPECT_TRUE(AztecDecoder::translateFromBinaryStream(&bits, -3)->empty());
}

}  // namespace
