/*
 * Checks a bit array whose indexes run round in a circle, and the decoder helpers that pack its
 * bits into integers and back. Any index, negative or beyond the end, is first reduced to a
 * position inside the array, and an array of length zero ignores writes and reads as false. The
 * helpers rely on that wrapping when a word crosses the end of the array.
 */
#include "core/common/BitCyclicArray.h"

#include <climits>

#include <gtest/gtest.h>

#include "core/barcode/AztecDecoder.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Common::BitCyclicArray;

TEST(BitCyclicArray, IndexesWrapAroundBothEnds) {
    BitCyclicArray bits(28);
    bits.set(27, true);
    EXPECT_TRUE(bits.get(-1));
    // -29 is one full round of 28 below -1, so it reaches bit 27 again.
    EXPECT_TRUE(bits.get(-29));
    EXPECT_FALSE(bits.get(28));
    EXPECT_FALSE(bits.get(-28));
    bits.set(0, true);
    EXPECT_TRUE(bits.get(28));
    EXPECT_TRUE(bits.get(-28));
    EXPECT_EQ(bits.wrapIndex(-1), 27);
    EXPECT_EQ(bits.wrapIndex(-56), 0);
    // INT_MIN has no positive counterpart in int, so wrapping must not negate it. The remainder is
    // -16, which gives index 12.
    EXPECT_EQ(bits.wrapIndex(INT_MIN), bits.wrapIndex(INT_MIN % 28 + 28));
    EXPECT_EQ(bits.wrapIndex(INT_MAX), INT_MAX % 28);
}

TEST(BitCyclicArray, SetWrapsToo) {
    BitCyclicArray bits(28);
    bits.set(30, true);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(bits.get(i), i == 2) << i;
}

TEST(BitCyclicArray, SetEachOverwritesEveryBit) {
    BitCyclicArray bits(40);
    // Bit 0 is set beforehand and the rule gives false for it, which shows that setEach clears
    // bits as well as setting them.
    bits.set(0, true);
    bits.setEach([](std::size_t i) { return i % 3 == 1; });
    EXPECT_EQ(bits.length(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bits.get(i), i % 3 == 1) << i;
    BitCyclicArray empty(0);
    empty.setEach([](std::size_t) { return true; });
    EXPECT_FALSE(empty.get(0));
}

TEST(BitCyclicArray, NewArrayIsAllFalse) {
    BitCyclicArray bits(40);
    EXPECT_EQ(bits.length(), 40);
    for (int i = -40; i < 80; ++i) EXPECT_FALSE(bits.get(i));
}

TEST(BitCyclicArray, EmptyArrayRefusesQuietly) {
    for (int n : {0, -5}) {
        // A negative length is treated as zero, and the later calls must not divide by that
        // length.
        BitCyclicArray bits(n);
        EXPECT_EQ(bits.length(), 0);
        bits.set(3, true);
        EXPECT_FALSE(bits.get(3));
        EXPECT_EQ(bits.wrapIndex(-7), 0);
    }
}

// Builds an array from text with the first character at index 0; anything other than '1' becomes
// false.
BitCyclicArray fromString(const char* text) {
    BitCyclicArray bits(static_cast<int>(std::char_traits<char>::length(text)));
    for (int i = 0; text[i] != '\0'; ++i) bits.set(i, text[i] == '1');
    return bits;
}

TEST(BitWords, ExtractIntReadsMostSignificantFirstAndAdvances) {
    BitCyclicArray bits = fromString("1011");
    int position = 0;
    EXPECT_EQ(AztecDecoder::extractInt(&bits, position, 4), 11);
    EXPECT_EQ(position, 4);
}

TEST(BitWords, ExtractIntWrapsAtTheEnd) {
    BitCyclicArray bits(28);
    bits.set(26, true);
    bits.set(1, true);  // bits 26, 27, 0, 1 read 1 0 0 1
    int position = 26;
    EXPECT_EQ(AztecDecoder::extractInt(&bits, position, 4), 9);
    // The position moves on by the width and is not wrapped itself: 26 + 4 gives 30, not 2.
    EXPECT_EQ(position, 30);
}

TEST(BitWords, Bits2IntsAndInts2BitsRoundTrip) {
    BitCyclicArray bits = fromString("110100111000");
    EXPECT_EQ(AztecDecoder::bits2Ints(&bits, 0, 3, 4), (std::vector<int>{13, 3, 8}));
    // The arguments are start, word count and width. From bit 2 on, the bits 01001 and 11000 read
    // as 9 and 24.
    EXPECT_EQ(AztecDecoder::bits2Ints(&bits, 2, 2, 5), (std::vector<int>{9, 24}));
    EXPECT_EQ(AztecDecoder::bits2Ints(&bits, 10, 1, 4), (std::vector<int>{3}));  // wraps: 0 0 1 1

    BitCyclicArray out(12);
    // Only the low width bits of a word count.
    AztecDecoder::ints2Bits(std::vector<int>{13 + 32, 3, 8}, 3, 4, &out);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out.get(i), bits.get(i)) << i;
}

TEST(BitWords, NullArraysAreHarmless) {
    int position = 3;
    EXPECT_EQ(AztecDecoder::extractInt(nullptr, position, 5), 0);
    // Four words are asked for, yet the result is empty rather than four zeros.
    EXPECT_TRUE(AztecDecoder::bits2Ints(nullptr, 0, 4, 4).empty());
    AztecDecoder::ints2Bits(std::vector<int>{1}, 1, 4, nullptr);
    // These two calls return nothing to compare; the test passes if they come back without
    // touching the null array.
    AztecDecoder::correctAztecMode(nullptr, true);
}

}  // namespace
