/*
 * Converts UTF-8 to UTF-16 one sequence at a time. The lead byte selects a length and a permitted
 * range, the continuation bytes are folded into a code point, and the range check then accepts or
 * replaces it. Failures travel as -1 and end in the same check.
 */
#include "binding/Utf8Decoder.h"

namespace djinni_generated {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// What a lead byte opens: how many continuation bytes follow and the range a
// well-formed (not overlong) code point of that length lies in.
struct SequenceForm {
    std::size_t continuations;
    std::int32_t smallest;
    std::int32_t largest;
};

SequenceForm formOf(unsigned lead) {
    // 0xC0 and 0xC1 pass here, but their values stay below 0x80 and fail the range check.
    if (lead >= 0xC0 && lead <= 0xDF) return {1, 0x80, 0x7FF};
    if (lead >= 0xE0 && lead <= 0xEF) return {2, 0x800, 0xFFFF};
    if (lead >= 0xF0 && lead <= 0xF7) return {3, 0x10000, 0x10FFFF};
    return {0, 0, 0};
}

unsigned byteAt(std::string_view text, std::size_t at) {
    return static_cast<std::uint8_t>(text[at]);
}

bool isContinuation(unsigned byte) { return (byte & 0xC0u) == 0x80u; }

void appendCodePoint(std::u16string& out, std::int32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // U+1F600 leaves offset 0xF600 and becomes 0xD83D, 0xDE00.
    const std::int32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

}  // namespace

std::u16string Utf8Decoder::toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    // Each step consumes at least one byte, so the loop ends.
    for (std::size_t at = 0; at < utf8.size();) at += appendSequence(utf8, at, out);
    return out;
}

std::size_t Utf8Decoder::appendSequence(std::string_view utf8, std::size_t at,
                                        std::u16string& out) {
    const unsigned lead = byteAt(utf8, at);
    if (lead < 0x80) {
        out.push_back(static_cast<char16_t>(lead));
        return 1;
    }
    const SequenceForm form = formOf(lead);
    const std::int32_t codePoint =
        form.continuations ? decodeSequence(utf8, at, form.continuations) : -1;
    // -1 lies below each form's smallest value. Just the lead is consumed, so a truncated E2 82
    // yields two replacements.
    if (codePoint < form.smallest || codePoint > form.largest) {
        out.push_back(kReplacement);
        return 1;
    }
    appendCodePoint(out, codePoint);
    return 1 + form.continuations;
}

std::int32_t Utf8Decoder::decodeSequence(std::string_view utf8, std::size_t at,
                                         std::size_t count) {
    if (utf8.size() - at <= count) return -1;
    // The lead byte carries 6 - count payload bits (5, 4 or 3).
    std::int32_t codePoint = static_cast<std::int32_t>(byteAt(utf8, at) & (0x3Fu >> count));
    for (std::size_t i = 1; i <= count; ++i) {
        const unsigned next = byteAt(utf8, at + i);
        if (!isContinuation(next)) return -1;
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | static_cast<std::int32_t>(next & 0x3Fu);
    }
    return codePoint;
}

}  // namespace djinni_generated
