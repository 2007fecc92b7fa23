// AztecDecoder::translateFromBinaryStream on any bit stream, with what the
// message says beyond its bytes and the text that TextDecoder makes of it.
//
// Input: flags, an end offset (16 bits, signed), then the stream's bits.
// Both overloads are run; the one without an end must agree with the one
// given the stream's own length, and the one that reads the content must give
// the same bytes. The content must be consistent (ECI offsets in order and
// within the payload, a structured-append place within its sequence, an AIM
// identifier), and the text must be well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/StructuredAppendCollector.h"
#include "core/barcode/SymbolContent.h"
#include "core/barcode/TextDecoder.h"
#include "core/common/BitCyclicArray.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::SymbolContent;
using AztecCore::Barcode::TextDecoder;
using AztecCore::Common::BitCyclicArray;
using Payload = std::unique_ptr<std::vector<std::uint8_t>>;

constexpr std::size_t kMaxBits = 8 * 4096;

bool samePayload(const Payload& a, const Payload& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

bool consistent(const SymbolContent& content, std::size_t payloadSize) {
    std::size_t previous = 0;
    for (const SymbolContent::Eci& eci : content.ecis) {
        if (eci.offset < previous || eci.offset > payloadSize || eci.eci < 0 || eci.eci > 999999) return false;
        previous = eci.offset;
    }
    if (content.structuredAppend) {
        const SymbolContent::StructuredAppend& part = *content.structuredAppend;
        if (part.position < 1 || part.position > part.count || part.count > 26) return false;
        if (part.id.find(' ') != std::string::npos) return false;
    }
    const std::string& id = content.symbologyIdentifier;
    return id.size() == 3 && id.compare(0, 2, "]z") == 0 && std::string("0123456789AB").find(id[2]) != std::string::npos;
}

// Length of the UTF-8 sequence that a lead byte starts and the value bits it
// holds; 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead, std::uint32_t& bits) {
    struct Form {
        unsigned char first, last, valueMask;
        std::size_t length;
    };
    static const Form forms[] = {{0x00, 0x7F, 0x7F, 1}, {0xC2, 0xDF, 0x1F, 2}, {0xE0, 0xEF, 0x0F, 3}, {0xF0, 0xF4, 0x07, 4}};
    for (const Form& form : forms)
        if (lead >= form.first && lead <= form.last) {
            bits = lead & form.valueMask;
            return form.length;
        }
    return 0;
}

// Shortest forms, no surrogates, nothing beyond U+10FFFF.
bool wellFormedUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]), c);
        if (length == 0 || text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3Fu);
        }
        const std::uint32_t smallest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavfuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::int16_t endOffset = in.s16();
    const std::size_t bits = in.bitsLeft() < kMaxBits ? in.bitsLeft() : kMaxBits;
    // flags bit 0 drops up to 7 bits so that lengths need not be whole bytes.
    const int length = static_cast<int>(bits) - static_cast<int>(flags & 1 ? flags >> 5 : 0);
    BitCyclicArray stream(length);
    for (int i = 0; i < stream.length(); ++i) stream.set(i, in.bit(static_cast<std::size_t>(i)));

    const Payload whole = AztecDecoder::translateFromBinaryStream(&stream);
    const Payload upToLength = AztecDecoder::translateFromBinaryStream(&stream, stream.length());
    if (!samePayload(whole, upToLength)) std::abort();
    // An end anywhere, before the start and past the length included.
    const int end = flags & 2 ? endOffset : length + endOffset;
    const Payload part = AztecDecoder::translateFromBinaryStream(&stream, end);
    SymbolContent content;
    const Payload withContent = AztecDecoder::translateFromBinaryStream(&stream, end, content);
    if (!samePayload(part, withContent)) std::abort();
    if (!withContent) return 0;
    if (!consistent(content, withContent->size())) std::abort();
    if (!wellFormedUtf8(TextDecoder::toUtf8(*withContent, content))) std::abort();
    (void)TextDecoder::convertsEverySegment(*withContent, content);
    if (content.structuredAppend) {
        AztecCore::Barcode::StructuredAppendCollector collector;
        const SymbolContent::StructuredAppend& place = *content.structuredAppend;
        std::size_t expected = 0;
        for (int position = 1; position <= place.count; ++position) {
            SymbolContent::StructuredAppend other = place;
            other.position = position;
            expected += withContent->size();
            const auto joined = collector.add(other, *withContent);
            if (joined.has_value() != (position == place.count)) std::abort();
            if (joined && joined->size() != expected) std::abort();
        }
    }
    return 0;
}
