#include "reader/ContentFields.h"

#include <cstddef>
#include <cstdint>

namespace KAVBarcodeReader {
namespace {

bool continuation(std::uint8_t b) { return (b & 0xC0u) == 0x80u; }

// Bytes of the well-formed sequence that starts at `at`, 0 when there is none.
std::size_t sequenceLength(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80u) return 1;
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t least = 0;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
        codePoint = lead & 0x1Fu;
        least = 0x80u;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        codePoint = lead & 0x0Fu;
        least = 0x800u;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        codePoint = lead & 0x07u;
        least = 0x10000u;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(bytes[at + i])) return 0;
        codePoint = (codePoint << 6) | (bytes[at + i] & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800u && codePoint <= 0xDFFFu;
    if (codePoint < least || codePoint > 0x10FFFFu || surrogate) return 0;
    return length;
}

}  // namespace

// The UTF-8 text of the payload. Without the symbol's ECIs this is the payload
// itself when it is well-formed UTF-8 and its ISO 8859-1 reading otherwise; with
// them, the payload's text decoded segment by segment by the ECIs it announces.
std::string ContentFields::text(const AztecCore::Barcode::SymbolRead& read) {
    if (isUtf8(read.payload)) return std::string(read.payload.begin(), read.payload.end());
    return latin1ToUtf8(read.payload);
}

// The ECIs the symbol announces, each with the payload offset where its segment
// starts; none are known without the content decoding.
std::vector<ReadResult::Eci> ContentFields::ecis(const AztecCore::Barcode::SymbolRead&) { return {}; }

// Whether the symbol starts with FNC1 (GS1 data); false without the content decoding.
bool ContentFields::gs1(const AztecCore::Barcode::SymbolRead&) { return false; }

// The AIM symbology identifier "]z0" ... "]zC" the symbol's content gives; empty
// without the content decoding.
std::string ContentFields::symbologyIdentifier(const AztecCore::Barcode::SymbolRead&) { return {}; }

// Whether the symbol carries the reader initialisation flag; false without the
// content decoding.
bool ContentFields::readerInit(const AztecCore::Barcode::SymbolRead&) { return false; }

// Whether the symbol is an Aztec rune; false without the content decoding.
bool ContentFields::rune(const AztecCore::Barcode::SymbolRead&) { return false; }

// The symbol's structured-append header: position, count and ID; none without the
// content decoding.
std::optional<ReadResult::StructuredAppend> ContentFields::structuredAppend(
    const AztecCore::Barcode::SymbolRead&) {
    return std::nullopt;
}

// The codewords that this reading's correction repaired.
int ContentFields::correctedCodewords(const AztecCore::Barcode::SymbolRead& read) {
    return read.correctedCodewords;
}

bool ContentFields::isUtf8(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string ContentFields::latin1ToUtf8(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        if (b < 0x80u) {
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(0xC0u | (b >> 6));
            text += static_cast<char>(0x80u | (b & 0x3Fu));
        }
    }
    return text;
}

}  // namespace KAVBarcodeReader
