/*
 * Checks how bytes in UTF-8 come out as UTF-16 code units, for well-formed text and for broken
 * input. A table of named cases feeds one parameterised test, which compares the whole decoded
 * string. A second test needs no table: it walks through the 256 byte values and works out the
 * expected unit itself.
 */
#include "binding/Utf8Decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using djinni_generated::Utf8Decoder;

struct DecodeCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    // Carries its own length, so a NUL can be part of the input; such a case must pass the length,
    // since a plain literal would end there.
    std::string utf8;
    std::u16string utf16;
};

// Each malformed byte gives one U+FFFD and decoding goes on at the next byte,
// so the continuation bytes of a refused sequence show up as U+FFFD of their own.
const std::vector<DecodeCase>& decodeCases() {
    // In FourBytesAsPair the bytes carry 0x1F600; less 0x10000 that is 0xF600, whose upper ten
    // bits 0x3D give D83D and lower ten 0x200 give DE00. Literals before an "a" or "A" are split
    // because a hex escape would swallow the letter as another digit.
    static const std::vector<DecodeCase> cases = {
        {"Empty", "", u""},
        {"Ascii", "Aztec 1", u"Aztec 1"},
        {"DelIsAscii", "\x7F", u"\x7F"},
        {"TwoBytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"SmallestTwoBytes", "\xC2\x80", u"\u0080"},
        {"LargestTwoBytes", "\xDF\xBF", u"\u07FF"},
        {"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
        {"SmallestThreeBytes", "\xE0\xA0\x80", u"\u0800"},
        {"LargestThreeBytes", "\xEF\xBF\xBF", u"\uFFFF"},
        {"SurrogateValuePasses", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
        {"FourBytesAsPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"SmallestFourBytes", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
        {"LargestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"LoneLeadByte", "caf\xE9", u"caf\uFFFD"},
        {"StrayContinuation", "a\x80z", u"a\uFFFDz"},
        {"OverlongTwoBytes", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"OverlongC1", "\xC1\xBF", u"\uFFFD\uFFFD"},
        {"OverlongThreeBytes", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"AboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5LeadInRangeButTooLarge", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"LeadF8", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"LeadFF", "\xFF" "a", u"\uFFFD" "a"},
        {"TruncatedAtEnd", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
        {"TruncatedFourAtEnd", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"InterruptedByAscii", "\xC3" "A", u"\uFFFD" "A"},
        {"InterruptedByLead", "\xE2\xC3\xA9", u"\uFFFD\u00E9"},
        {"NulIsAscii", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    return cases;
}

class Utf8DecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecoderTest, DecodesAsJavaReceivesIt) {
    EXPECT_EQ(Utf8Decoder::toUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8DecoderTest, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte value alone: ASCII passes, everything else is malformed on its own.
TEST(Utf8DecoderSingleByte, OnlyAsciiStandsAlone) {
    for (int byte = 0; byte < 256; ++byte) {
        // The count of one keeps byte 0 as a real character.
        const std::u16string decoded = Utf8Decoder::toUtf16(std::string(1, static_cast<char>(byte)));
        const char16_t expected = byte < 0x80 ? static_cast<char16_t>(byte) : char16_t(0xFFFD);
        EXPECT_EQ(decoded, std::u16string(1, expected)) << "byte " << byte;
    }
}

}  // namespace
