// What a message says beyond its bytes: ECIs with their offsets and the text
// they give, GS1, structured-append headers and the symbology identifier; in
// streams built here and in zint's symbols.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/SymbolContent.h"
#include "core/barcode/TextDecoder.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Barcode::SymbolContent;
using AztecCore::Barcode::TextDecoder;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

// A data bit stream written code by code.
class Stream {
public:
    // Appends the low width bits of value, highest first: code(2, 3) adds 0, 1, 0. The returned
    // reference lets a test write a message as one chain.
    Stream& code(int value, int width) {
        for (int i = width - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
        return *this;
    }
    // Codes are 5 bits wide except in the digit table, which d below serves with 4. The stream
    // does not track the current table; the caller must pick the width that fits.
    Stream& u(int value) { return code(value, 5); }
    Stream& d(int value) { return code(value, 4); }
    // FLG(n) through a punctuation shift, then the n digits of an ECI.
    Stream& eci(const std::string& digits) {
        // The first 0 is the shift, the second FLG(n) in the punctuation table. Digit codes start
        // at 2, so eci("7") writes 0, 0, 1 and 9 in 5 + 5 + 3 + 4 = 17 bits.
        u(0).u(0).code(static_cast<int>(digits.size()), 3);
        for (char digit : digits) d(digit - '0' + 2);
        return *this;
    }
    // An n of 0 means FNC1. In the digit table the shift is only 4 bits wide, so there the codes
    // must be written out by hand.
    Stream& fnc1() { return u(0).u(0).code(0, 3); }
    // Goes to the mixed table and straight back, so the codes after it are again upper-table
    // codes.
    Stream& appendStart() { return u(29).u(29); }  // M/L U/L
    BitCyclicArray array() const {
        BitCyclicArray out(static_cast<int>(bits_.size()));
        for (std::size_t i = 0; i < bits_.size(); ++i) out.set(static_cast<int>(i), bits_[i]);
        return out;
    }

private:
    std::vector<bool> bits_;
};

struct Decoded {
    Bytes payload;
    SymbolContent content;
};

// Runs the translation alone, without a mode message or error correction, over exactly the bits
// written. A null result fails the test and leaves the payload empty.
Decoded decode(const Stream& stream) {
    const BitCyclicArray bits = stream.array();
    Decoded out;
    const std::unique_ptr<Bytes> payload = AztecDecoder::translateFromBinaryStream(&bits, bits.length(), out.content);
    EXPECT_NE(payload, nullptr);
    if (payload) out.payload = *payload;
    return out;
}

constexpr int kA = 2;  // upper-table codes of the letters A, B, ...
constexpr int kSpace = 1;
constexpr int kLowerLatch = 28;
constexpr int kDigitLatch = 30;

TEST(MessageContent, EcisAreRecordedWhereTheyStart) {
    // Offsets count payload bytes, not codes: ECI 7 follows A and B, hence 2. The leading zeros of
    // 000026 do not change its value.
    const Decoded d = decode(Stream().u(kA).u(kA + 1).eci("7").u(kA + 2).eci("000026").u(kA + 3).eci("899"));
    EXPECT_EQ(d.payload, bytes("ABCD"));
    ASSERT_EQ(d.content.ecis.size(), 3u);
    EXPECT_EQ(d.content.ecis[0].eci, 7);
    EXPECT_EQ(d.content.ecis[0].offset, 2u);
    EXPECT_EQ(d.content.ecis[1].eci, 26);
    EXPECT_EQ(d.content.ecis[1].offset, 3u);
    EXPECT_EQ(d.content.ecis[2].eci, 899);
    EXPECT_EQ(d.content.ecis[2].offset, 4u);
    EXPECT_FALSE(d.content.gs1);
    EXPECT_EQ(d.content.symbologyIdentifier, "]z3");
}

// Digits are 4-bit codes 2 … 11; an announcement with another code is passed
// over as before, and the bytes stay the same.
TEST(MessageContent, EciWithoutDigitCodesIsPassedOver) {
    // Code 3 is the digit 1, but 14 is no digit, so the whole announcement is dropped. Both 4-bit
    // codes must still be consumed, or the B after them would be read from the wrong bit.
    const Decoded d = decode(Stream().u(kA).u(0).u(0).code(2, 3).d(3).d(14).u(kA + 1));
    EXPECT_EQ(d.payload, bytes("AB"));
    EXPECT_TRUE(d.content.ecis.empty());
    EXPECT_EQ(d.content.symbologyIdentifier, "]z0");
}

TEST(MessageContent, Fnc1FirstMarksGs1) {
    // A later FNC1 (here from the digit table: P/S FLG(0)) separates fields.
    const Decoded gs1 = decode(Stream().fnc1().u(kDigitLatch).d(3).d(2).d(0).u(0).code(0, 3).d(4));
    EXPECT_TRUE(gs1.content.gs1);
    EXPECT_EQ(gs1.payload, (Bytes{'1', '0', 29, '2'}));
    EXPECT_EQ(gs1.content.symbologyIdentifier, "]z1");
    const Decoded withEci = decode(Stream().fnc1().eci("3").u(kA));
    EXPECT_TRUE(withEci.content.gs1);
    EXPECT_EQ(withEci.content.symbologyIdentifier, "]z4");
    const Decoded later = decode(Stream().u(kA).fnc1().u(kA));
    EXPECT_FALSE(later.content.gs1);
    EXPECT_EQ(later.payload, (Bytes{'A', 29, 'A'}));
}

TEST(MessageContent, StructuredAppendHeaderIsTakenOutOfThePayload) {
    // " AB BE": ID "AB", symbol 2 of 5.
    const Decoded withId = decode(Stream()
                                      .appendStart()
                                      .u(kSpace)
                                      .u(kA)
                                      .u(kA + 1)
                                      .u(kSpace)
                                      .u(kA + 1)
                                      .u(kA + 4)
                                      .u(kLowerLatch)
                                      .u(kA + 7)
                                      .u(kA + 8));
    // The two spaces enclose the ID; the next letters give position and count by their place in
    // the alphabet, B = 2 and E = 5. None of these six codes reaches the payload.
    EXPECT_EQ(withId.payload, bytes("hi"));
    ASSERT_TRUE(withId.content.structuredAppend.has_value());
    EXPECT_EQ(withId.content.structuredAppend->id, "AB");
    EXPECT_EQ(withId.content.structuredAppend->position, 2);
    EXPECT_EQ(withId.content.structuredAppend->count, 5);
    EXPECT_EQ(withId.content.symbologyIdentifier, "]z6");

    // "AC" without an ID; an ECI right after the header starts at byte 0, and
    // an FNC1 there is the first code of the message.
    const Decoded plain = decode(Stream().appendStart().u(kA).u(kA + 2).fnc1().eci("4").u(kA + 25));
    EXPECT_EQ(plain.payload, bytes("Z"));
    ASSERT_TRUE(plain.content.structuredAppend.has_value());
    EXPECT_EQ(plain.content.structuredAppend->id, "");
    EXPECT_EQ(plain.content.structuredAppend->position, 1);
    EXPECT_EQ(plain.content.structuredAppend->count, 3);
    EXPECT_TRUE(plain.content.gs1);
    ASSERT_EQ(plain.content.ecis.size(), 1u);
    EXPECT_EQ(plain.content.ecis[0].offset, 0u);
    // The last character of the identifier works as a sum in these tests: 1 for GS1, 3 for an ECI
    // and 6 for structured append. Together they make 10, written A.
    EXPECT_EQ(plain.content.symbologyIdentifier, "]zA");
}

// A message that starts with M/L U/L but no valid header keeps all its bytes.
TEST(MessageContent, InvalidHeaderIsPartOfThePayload) {
    // Each stream breaks the header in its own way, and the characters read so far must come back
    // as data. In the first, D and B would mean symbol 4 of 2; in the third, no second space ends
    // the ID.
    const struct {
        const char* name;
        Stream stream;
        Bytes payload;
    } cases[] = {
        {"position after count", Stream().appendStart().u(kA + 3).u(kA + 1).u(kA), bytes("DBA")},
        {"digit as position", Stream().appendStart().u(kDigitLatch).d(3).d(4), bytes("12")},
        {"ID never closed", Stream().appendStart().u(kSpace).u(kA).u(kA + 1), bytes(" AB")},
        {"flag inside the header", Stream().appendStart().u(kA).eci("3").u(kA + 1), bytes("AB")},
        {"nothing after the latches", Stream().appendStart(), bytes("")},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.stream);
        EXPECT_EQ(d.payload, c.payload) << c.name;
        EXPECT_FALSE(d.content.structuredAppend.has_value()) << c.name;
    }
    // The flag came after the abandoned header's bytes.
    const Decoded flagged = decode(cases[3].stream);
    ASSERT_EQ(flagged.content.ecis.size(), 1u);
    EXPECT_EQ(flagged.content.ecis[0].offset, 1u);
}

// ---------------------------------------------------------------- zint symbols

struct Read {
    Bytes payload;
    BarCode record;
};

// Takes the whole path from symbol to payload. Ring and grid must be sampled in the same
// orientation, and one record passes through the mode message and then the data. A failed step is
// reported and ends the reading with an empty payload.
Read readUpright(const ZintSymbol& symbol, const Orientation& orientation = {}) {
    Read out;
    BitCyclicArray ring = sampleRing(symbol, orientation);
    out.record = recordFor(symbol);
    if (!AztecDecoder::processBullsEyeData(&out.record, &ring, false)) {
        ADD_FAILURE() << "mode message refused";
        return out;
    }
    const ModuleGrid grid = sampleGrid(symbol, orientation);
    const std::unique_ptr<Bytes> payload = AztecDecoder::readModules(&out.record, &grid);
    if (!payload) {
        ADD_FAILURE() << "data not read";
        return out;
    }
    out.payload = *payload;
    return out;
}

struct TextCase {
    const char* name;
    std::string input;  // UTF-8 for UNICODE_MODE, bytes for DATA_MODE
    AztecOptions options;
    // Kept apart from the ECI in options, since zint may choose one itself: one case asks for 0
    // and gets 4.
    int eci;            // the ECI the symbol announces (0: none)
    std::string text;   // expected text, UTF-8
    bool converted;
};

std::vector<TextCase> textCases() {
    const std::string jis = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE6\xBC\xA2\xE5\xAD\x97";  // テスト漢字
    // Some literals are split after a hex escape because a following e or a would be taken as a
    // further hex digit. The binary input begins with a NUL byte, so its length is given outright.
    return {
        {"no ECI, ISO 8859-1 by default", "caf\xC3\xA9", {0, 0, UNICODE_MODE, 0}, 0, "caf\xC3\xA9", true},
        {"no ECI, raw UTF-8", "Gr\xC3\xBC\xC3\x9F" "e", {0, 0, DATA_MODE, 0}, 0, "Gr\xC3\xBC\xC3\x9F" "e", true},
        {"ECI 3", "\xC3\x85ngstr\xC3\xB6m", {0, 0, UNICODE_MODE, 3}, 3, "\xC3\x85ngstr\xC3\xB6m", true},
        {"ECI 4", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85", {0, 0, UNICODE_MODE, 4}, 4,
         "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85", true},
        {"ECI 4 chosen by zint", "\xC5\x81\xC3\xB3\xC5\xBA", {0, 0, UNICODE_MODE, 0}, 4, "\xC5\x81\xC3\xB3\xC5\xBA",
         true},
        {"ECI 7", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", {0, 0, UNICODE_MODE, 7}, 7,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true},
        {"ECI 20", jis, {0, 0, UNICODE_MODE, 20}, 20, jis, true},
        {"ECI 26", "\xE2\x82\xAC 1 \xF0\x9F\x98\x80", {0, 0, UNICODE_MODE, 26}, 26, "\xE2\x82\xAC 1 \xF0\x9F\x98\x80",
         true},
        {"ECI 899", std::string("\x00\xFF\x80" "ab", 5), {0, 0, DATA_MODE, 899}, 899, "", false},
    };
}

TEST(SymbolContent, TextOfZintSymbolsByTheirEci) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const ZintSymbol symbol = encodeAztec(c.input, c.options);
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        const Read read = readUpright(symbol, {AztecCore::Barcode::Rot270, false});
        const SymbolContent& content = read.record.content;
        if (c.eci == 0) {
            EXPECT_TRUE(content.ecis.empty());
            EXPECT_EQ(content.symbologyIdentifier, "]z0");
        } else {
            ASSERT_EQ(content.ecis.size(), 1u);
            EXPECT_EQ(content.ecis[0].eci, c.eci);
            EXPECT_EQ(content.ecis[0].offset, 0u);
            EXPECT_EQ(content.symbologyIdentifier, "]z3");
        }
        const bool cjk = c.eci == 20;
        // Only ECI 20 is excused when the platform cannot convert it, and only after its ECI and
        // identifier were checked. For the other sets a missing conversion fails the checks below.
        if (cjk && !TextDecoder::convertsEverySegment(read.payload, content)) continue;  // no converter here
        EXPECT_EQ(TextDecoder::toUtf8(read.payload, content), c.text);
        EXPECT_EQ(TextDecoder::convertsEverySegment(read.payload, content), c.converted);
    }
}

TEST(SymbolContent, Gs1SymbolsAreFlagged) {
    const ZintSymbol gs1 = encodeAztec("[01]12345678901231[10]ABC", {0, 0, GS1_MODE, 0});
    ASSERT_TRUE(gs1.ok()) << gs1.errorText;
    const Read read = readUpright(gs1);
    EXPECT_TRUE(read.record.content.gs1);
    EXPECT_EQ(read.record.content.symbologyIdentifier, "]z1");
    // The brackets only mark the application identifiers for zint. No byte 29 follows the data of
    // 01, which has a fixed length of 14 digits, nor that of 10, which ends the message.
    EXPECT_EQ(read.payload, bytes("0112345678901231" "10ABC"));

    const ZintSymbol withEci = encodeAztec("[01]12345678901231", {0, 0, GS1_MODE, 3});
    ASSERT_TRUE(withEci.ok()) << withEci.errorText;
    EXPECT_EQ(readUpright(withEci).record.content.symbologyIdentifier, "]z4");

    // The same digits without FNC1: the flag comes from the code, not from what the bytes look
    // like.
    const ZintSymbol plain = mustEncode(bytes("0112345678901231"), {0, 0, DATA_MODE, 0});
    EXPECT_FALSE(readUpright(plain).record.content.gs1);
}

TEST(SymbolContent, StructuredAppendOfZintSymbols) {
    const std::vector<std::string> ids = {"", "X", "seq42"};
    // Up to 7 parts each position is tried; with 26 the step of 5 takes 1, 6, 11, 16, 21 and 26,
    // so the first and last are included.
    for (const std::string& id : ids)
        for (int count : {2, 3, 7, 26})
            for (int position = 1; position <= count; position += count > 7 ? 5 : 1) {
                SCOPED_TRACE("ID '" + id + "', " + std::to_string(position) + " of " + std::to_string(count));
                const std::string payload = "part " + std::to_string(position) + " of the message";
                const ZintSymbol symbol =
                    encodeAztec(bytes(payload), {0, 0, DATA_MODE, 0}, structuredAppend(position, count, id));
                ASSERT_TRUE(symbol.ok()) << symbol.errorText;
                const Read read = readUpright(symbol, {AztecCore::Barcode::Rot90, true});
                EXPECT_EQ(read.payload, bytes(payload));
                const SymbolContent& content = read.record.content;
                ASSERT_TRUE(content.structuredAppend.has_value());
                EXPECT_EQ(content.structuredAppend->position, position);
                EXPECT_EQ(content.structuredAppend->count, count);
                EXPECT_EQ(content.structuredAppend->id, id);
                EXPECT_EQ(content.symbologyIdentifier, "]z6");
            }
}

TEST(SymbolContent, StructuredAppendWithEci) {
    const ZintSymbol symbol = encodeAztec(std::string("\xC5\x81\xC3\xB3\xC5\xBA"), {0, 0, UNICODE_MODE, 4});
    ASSERT_TRUE(symbol.ok());
    const ZintSymbol part =
        encodeAztec(bytes("\xC5\x81\xC3\xB3\xC5\xBA"), {0, 0, UNICODE_MODE, 4}, structuredAppend(3, 4, "AB"));
    ASSERT_TRUE(part.ok()) << part.errorText;
    const Read read = readUpright(part);
    // The symbol outside a sequence serves as the reference: the header must leave neither extra
    // bytes nor a shifted ECI offset behind.
    EXPECT_EQ(read.payload, readUpright(symbol).payload);
    ASSERT_EQ(read.record.content.ecis.size(), 1u);
    EXPECT_EQ(read.record.content.ecis[0].offset, 0u);
    EXPECT_EQ(TextDecoder::toUtf8(read.payload, read.record.content), "\xC5\x81\xC3\xB3\xC5\xBA");
    EXPECT_EQ(read.record.content.symbologyIdentifier, "]z9");
}

// An ordinary symbol's record says nothing of ECIs, GS1 or sequences, also
// after the record has held another symbol's content.
TEST(SymbolContent, OrdinarySymbolsCarryNoContent) {
    const ZintSymbol symbol = mustEncode(bytes("Plain text 123"), {0, 0, DATA_MODE, 0});
    Read read = readUpright(symbol);
    EXPECT_TRUE(read.record.content.ecis.empty());
    EXPECT_FALSE(read.record.content.gs1);
    EXPECT_FALSE(read.record.content.structuredAppend.has_value());
    EXPECT_EQ(read.record.content.symbologyIdentifier, "]z0");

    // The copy already holds the result of the mode message, so readModules can run on it at once.
    // The planted ECI and GS1 flag show that readModules itself resets them; otherwise they would
    // leak into the next symbol read with the same record.
    BarCode record = read.record;
    record.content.ecis.push_back({26, 0});
    record.content.gs1 = true;
    const ModuleGrid grid = sampleGrid(symbol, {});
    ASSERT_NE(AztecDecoder::readModules(&record, &grid), nullptr);
    EXPECT_TRUE(record.content.ecis.empty());
    EXPECT_FALSE(record.content.gs1);
}

}  // namespace
