// The payload's text by its ECIs: the core's single-byte tables checked
// against glibc's iconv, the Unicode forms, the default, and the CJK sets
// through the platform.
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/PlatformCharsetConverter.h"
#include "core/barcode/SingleByteCharset.h"
#include "core/barcode/SymbolContent.h"
#include "core/barcode/TextDecoder.h"

namespace {

using AztecCore::Barcode::PlatformCharsetConverter;
using AztecCore::Barcode::SingleByteCharset;
using AztecCore::Barcode::SymbolContent;
using AztecCore::Barcode::TextDecoder;
using Bytes = std::vector<std::uint8_t>;

const std::string kReplacement = "\xEF\xBF\xBD";

// The oracle: glibc's conversion of the bytes to UTF-8, undecodable bytes as
// U+FFFD; empty when iconv does not know the set.
std::optional<std::string> iconvToUtf8(const char* charset, const Bytes& bytes) {
    const iconv_t handle = iconv_open("UTF-8", charset);
    if (handle == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return std::nullopt;
    std::string out;
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char buffer[64];
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const std::size_t result = iconv(handle, &in, &inLeft, &to, &toLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (error == EILSEQ || error == EINVAL) {
            out += kReplacement;
            ++in;
            --inLeft;
        }
    }
    iconv_close(handle);
    return out;
}

SymbolContent withEcis(std::vector<SymbolContent::Eci> ecis) {
    SymbolContent content;
    content.ecis = std::move(ecis);
    return content;
}

std::string textOf(const Bytes& payload, int eci) { return TextDecoder::toUtf8(payload, withEcis({{eci, 0}})); }

struct TableCase {
    int eci;
    const char* iconvName;
};

const TableCase kTables[] = {
    {0, "IBM437"},       {1, "ISO-8859-1"},   {2, "IBM437"},       {3, "ISO-8859-1"},   {4, "ISO-8859-2"},
    {5, "ISO-8859-3"},   {6, "ISO-8859-4"},   {7, "ISO-8859-5"},   {8, "ISO-8859-6"},   {9, "ISO-8859-7"},
    {10, "ISO-8859-8"},  {11, "ISO-8859-9"},  {12, "ISO-8859-10"}, {13, "ISO-8859-11"}, {15, "ISO-8859-13"},
    {16, "ISO-8859-14"}, {17, "ISO-8859-15"}, {18, "ISO-8859-16"}, {21, "CP1250"},      {22, "CP1251"},
    {23, "CP1252"},      {24, "CP1256"},      {27, "ASCII"},
};

// Every byte of every single-byte set, one at a time, against glibc (where
// its conversion modules are installed; a cross-built run may lack them).
TEST(TextDecoder, SingleByteTablesAgreeWithIconv) {
    int compared = 0;
    for (const TableCase& c : kTables) {
        ASSERT_NE(SingleByteCharset::forEci(c.eci), nullptr) << c.eci;
        if (!iconvToUtf8(c.iconvName, Bytes{'a'})) continue;
        ++compared;
        for (int b = 0; b < 256; ++b) {
            const Bytes byte{static_cast<std::uint8_t>(b)};
            EXPECT_EQ(textOf(byte, c.eci), *iconvToUtf8(c.iconvName, byte))
                << "ECI " << c.eci << " byte " << std::hex << b;
        }
    }
    if (compared < static_cast<int>(std::size(kTables))) GTEST_SKIP() << "iconv knows only " << compared << " sets";
}

TEST(TextDecoder, OnlyTheSetsOfTheTablesAreSingleByte) {
    for (int eci : {14, 19, 20, 25, 26, 28, 33, 899, 1000, -1})
        EXPECT_EQ(SingleByteCharset::forEci(eci), nullptr) << eci;
}

// ISO 646 leaves twelve characters of ASCII to its national versions; they,
// and bytes above 127, have no character in the invariant set.
TEST(TextDecoder, InvariantSetOfIso646) {
    EXPECT_EQ(textOf(Bytes{'A', 'z', '0', ' ', '!', '%', '?', '_'}, 170), "Az0 !%?_");
    for (char national : std::string("#$@[\\]^`{|}~")) EXPECT_EQ(textOf(Bytes{static_cast<std::uint8_t>(national)}, 170), kReplacement);
    EXPECT_EQ(textOf(Bytes{0xE9}, 170), kReplacement);
}

TEST(TextDecoder, UnicodeForms) {
    // "zł€😀" in each form.
    const std::string text = "z\xC5\x82\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(textOf(Bytes(text.begin(), text.end()), 26), text);
    EXPECT_EQ(textOf(Bytes{0x00, 'z', 0x01, 0x42, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}, 25), text);
    EXPECT_EQ(textOf(Bytes{'z', 0x00, 0x42, 0x01, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}, 33), text);
    EXPECT_EQ(textOf(Bytes{0, 0, 0, 'z', 0, 0, 1, 0x42, 0, 0, 0x20, 0xAC, 0, 1, 0xF6, 0x00}, 34), text);
    EXPECT_EQ(textOf(Bytes{'z', 0, 0, 0, 0x42, 1, 0, 0, 0xAC, 0x20, 0, 0, 0x00, 0xF6, 1, 0}, 35), text);
}

TEST(TextDecoder, MalformedUnicodeBecomesReplacementCharacters) {
    const std::string r = kReplacement;
    // UTF-8: a stray continuation byte, an overlong form, a surrogate, a cut sequence.
    EXPECT_EQ(textOf(Bytes{'a', 0x80, 'b'}, 26), "a" + r + "b");
    EXPECT_EQ(textOf(Bytes{0xC0, 0xAF}, 26), r + r);
    EXPECT_EQ(textOf(Bytes{0xED, 0xA0, 0x80}, 26), r + r + r);
    EXPECT_EQ(textOf(Bytes{'a', 0xE2, 0x82}, 26), "a" + r + r);
    // UTF-16: a lone high and a lone low surrogate, an odd last byte.
    EXPECT_EQ(textOf(Bytes{0xD8, 0x3D, 0x00, 'a', 0xDE, 0x00, 0x00}, 25), r + "a" + r + r);
    // UTF-32: beyond U+10FFFF, a surrogate, three bytes left.
    EXPECT_EQ(textOf(Bytes{0, 0x11, 0, 0, 0, 0, 0xD8, 0, 0, 0, 0}, 34), r + r + r);
}

TEST(TextDecoder, UnicodeFormsAgreeWithIconv) {
    std::mt19937 random(26);
    std::uniform_int_distribution<int> byte(0, 255);
    const TableCase forms[] = {{25, "UTF-16BE"}, {33, "UTF-16LE"}, {34, "UTF-32BE"}, {35, "UTF-32LE"}};
    for (const TableCase& form : forms) {
        // Well-formed text: the characters of a random UTF-8 string.
        std::string text;
        for (int i = 0; i < 200; ++i) {
            const char32_t c = static_cast<char32_t>(std::uniform_int_distribution<int>(1, 0x10FFFF)(random));
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            Bytes utf32{static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                        static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
            text += textOf(utf32, 34);
        }
        const iconv_t handle = iconv_open(form.iconvName, "UTF-8");
        if (handle == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
            GTEST_SKIP() << "iconv has no " << form.iconvName << " here";
        std::vector<char> in(text.begin(), text.end());
        std::vector<char> out(4 * in.size() + 8);
        char* from = in.data();
        char* to = out.data();
        std::size_t fromLeft = in.size();
        std::size_t toLeft = out.size();
        ASSERT_NE(iconv(handle, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1));
        iconv_close(handle);
        const Bytes encoded(out.data(), to);
        EXPECT_EQ(textOf(encoded, form.eci), text) << form.iconvName;
        EXPECT_EQ(textOf(encoded, form.eci), *iconvToUtf8(form.iconvName, encoded)) << form.iconvName;
    }
}

// Without an ECI, bytes are ISO 8859-1 unless they are valid UTF-8 with a
// multi-byte sequence.
TEST(TextDecoder, DefaultIsLatin1UnlessTheBytesAreUtf8) {
    const SymbolContent none;
    EXPECT_EQ(TextDecoder::toUtf8(Bytes{'c', 'a', 'f', 0xE9}, none), "caf\xC3\xA9");
    EXPECT_EQ(TextDecoder::toUtf8(Bytes{'c', 'a', 'f', 0xC3, 0xA9}, none), "caf\xC3\xA9");
    EXPECT_EQ(TextDecoder::toUtf8(Bytes{0xC3, 0xA9, 0xE9}, none), "\xC3\x83\xC2\xA9\xC3\xA9");  // not UTF-8
    EXPECT_EQ(TextDecoder::toUtf8(Bytes{'a', 0x1D, 'b'}, none), "a\x1D" "b");
    EXPECT_EQ(TextDecoder::toUtf8(Bytes{}, none), "");
    EXPECT_TRUE(TextDecoder::convertsEverySegment(Bytes{0xFF}, none));
}

// Only well-formed UTF-8 passes for UTF-8: overlong forms, surrogates, code
// points beyond U+10FFFF and cut sequences are read as ISO 8859-1 instead.
TEST(TextDecoder, DefaultTakesOnlyWellFormedUtf8) {
    const SymbolContent none;
    auto latin1 = [](const std::string& s) {
        std::string out;
        for (unsigned char b : s) {
            if (b < 0x80) {
                out += static_cast<char>(b);
            } else {
                out += static_cast<char>(0xC0 | (b >> 6));
                out += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        return out;
    };
    auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const std::string wellFormed[] = {"caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
                                      "\xEF\xBF\xBF", std::string("nul\0in\xC3\xA9", 9)};
    for (const std::string& s : wellFormed) EXPECT_EQ(TextDecoder::toUtf8(bytes(s), none), s) << s;
    const std::string malformed[] = {
        "caf\xE9",           // a lone ISO 8859-1 byte
        "\x80",              // a stray continuation byte
        "\xC0\x80",          // overlong NUL
        "\xC1\xBF",          // overlong
        "\xE0\x9F\xBF",      // overlong three-byte form
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xF5\x80\x80\x80",  // no such lead byte
        "\xE2\x82",          // cut short
        "\xF0\x9F\x98",      // cut short
        "\xC3\x28",          // no continuation after the lead
    };
    for (const std::string& s : malformed) EXPECT_EQ(TextDecoder::toUtf8(bytes(s), none), latin1(s)) << s;
}

// Each ECI holds from its offset to the next; the bytes before the first one
// follow the default.
TEST(TextDecoder, SegmentsOfSeveralEcis) {
    const Bytes payload{'A', 0xE9, 0xB6, 0xD8, 0xA3, 'z'};
    const SymbolContent content = withEcis({{7, 2}, {4, 4}, {26, 5}});
    EXPECT_EQ(TextDecoder::toUtf8(payload, content), "A\xC3\xA9\xD0\x96\xD0\xB8\xC5\x81z");
    EXPECT_TRUE(TextDecoder::convertsEverySegment(payload, content));
    // An ECI at the end announces nothing; two at one offset: the later holds.
    EXPECT_EQ(TextDecoder::toUtf8(Bytes{0xB6}, withEcis({{4, 0}, {7, 0}, {899, 1}})), "\xD0\x96");
}

TEST(TextDecoder, BinaryAndUnknownSegments) {
    const Bytes payload{'a', 'b', 0xFF, 'c'};
    EXPECT_EQ(TextDecoder::toUtf8(payload, withEcis({{899, 0}})), "");
    EXPECT_FALSE(TextDecoder::convertsEverySegment(payload, withEcis({{899, 0}})));
    EXPECT_EQ(TextDecoder::toUtf8(payload, withEcis({{3, 0}, {899, 2}})), "ab");
    // ECI 14 has no character set; every byte of its segment is U+FFFD.
    EXPECT_EQ(TextDecoder::toUtf8(payload, withEcis({{14, 1}})), "a" + kReplacement + kReplacement + kReplacement);
    EXPECT_FALSE(TextDecoder::convertsEverySegment(payload, withEcis({{14, 1}})));
    // Offsets beyond the payload are its end.
    EXPECT_EQ(TextDecoder::toUtf8(payload, withEcis({{899, 40}})), "ab\xC3\xBF" "c");
}

struct CjkCase {
    int eci;
    const char* iconvName;
    Bytes bytes;
    std::string text;
};

// The CJK sets go through the platform's iconv; where it has none, the
// segment is marked as not converted.
TEST(TextDecoder, CjkSetsThroughThePlatform) {
    const std::vector<CjkCase> cases = {
        {20, "SHIFT_JIS", {0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x8A, 0xBF}, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE6\xBC\xA2"},
        {28, "BIG5", {0xA4, 0xA4, 0xA4, 0xE5}, "\xE4\xB8\xAD\xE6\x96\x87"},
        {29, "GB2312", {0xD6, 0xD0, 0xCE, 0xC4}, "\xE4\xB8\xAD\xE6\x96\x87"},
        {30, "EUC-KR", {0xC7, 0xD1, 0xB1, 0xDB}, "\xED\x95\x9C\xEA\xB8\x80"},
        {31, "GBK", {0xD6, 0xD0, 0x81, 0x40}, "\xE4\xB8\xAD\xE4\xB8\x82"},
        {32, "GB18030", {0xD6, 0xD0, 0x81, 0x30, 0x81, 0x30}, "\xE4\xB8\xAD\xC2\x80"},
    };
    for (const CjkCase& c : cases) {
        SCOPED_TRACE(c.iconvName);
        const std::optional<std::string> oracle = iconvToUtf8(c.iconvName, c.bytes);
        const SymbolContent content = withEcis({{c.eci, 0}});
        if (!PlatformCharsetConverter::available() || !oracle) {
            EXPECT_FALSE(TextDecoder::convertsEverySegment(c.bytes, content));
            continue;
        }
        EXPECT_EQ(*oracle, c.text);
        EXPECT_EQ(TextDecoder::toUtf8(c.bytes, content), c.text);
        EXPECT_TRUE(TextDecoder::convertsEverySegment(c.bytes, content));
        // An invalid sequence is one U+FFFD, and decoding goes on after it.
        Bytes broken = c.bytes;
        broken.insert(broken.begin() + 2, 0xFF);
        EXPECT_EQ(TextDecoder::toUtf8(broken, content), *iconvToUtf8(c.iconvName, broken));
    }
}

}  // namespace
