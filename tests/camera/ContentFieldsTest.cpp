#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/ContentFields.h"

namespace {

using KAVBarcodeReader::ContentFields;

std::vector<std::uint8_t> bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

TEST(ContentFields, TellsWellFormedUtf8) {
    const std::string wellFormed[] = {"", "plain", std::string("nul\0inside", 10), "caf\xC3\xA9",
                                      "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF"};
    for (const std::string& s : wellFormed) EXPECT_TRUE(ContentFields::isUtf8(bytes(s))) << s;
    const std::string malformed[] = {
        "caf\xE9",            // a lone ISO 8859-1 byte
        "\x80",               // a stray continuation byte
        "\xC0\x80",           // overlong NUL
        "\xC1\xBF",           // overlong
        "\xE0\x9F\xBF",       // overlong three-byte form
        "\xED\xA0\x80",       // a surrogate
        "\xF4\x90\x80\x80",   // beyond U+10FFFF
        "\xF5\x80\x80\x80",   // no such lead byte
        "\xE2\x82",           // cut short
        "\xF0\x9F\x98",       // cut short
        "\xC3\x28",           // no continuation after the lead
    };
    for (const std::string& s : malformed) EXPECT_FALSE(ContentFields::isUtf8(bytes(s))) << s;
}

TEST(ContentFields, ReadsIso88591IntoUtf8) {
    EXPECT_EQ(ContentFields::latin1ToUtf8(bytes("caf\xE9")), "caf\xC3\xA9");
    EXPECT_EQ(ContentFields::latin1ToUtf8(bytes(std::string("\0\x7F\x80\xFF", 4))),
              std::string("\0\x7F\xC2\x80\xC3\xBF", 6));
    EXPECT_EQ(ContentFields::latin1ToUtf8({}), "");
}

}  // namespace
