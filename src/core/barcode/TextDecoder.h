#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/barcode/SymbolContent.h"

namespace AztecCore {
namespace Barcode {

// The text of a symbol's payload, by the character sets that its ECIs
// announce. Bytes before the first ECI are ISO 8859-1, unless they are valid
// UTF-8 with at least one multi-byte sequence (encoders that write UTF-8
// without announcing it are common).
class TextDecoder {
public:
    TextDecoder() = delete;

    // The payload's text in UTF-8. A byte that its set has no character for is
    // U+FFFD; so is every byte of a segment that cannot be converted here (an
    // unknown ECI, or a CJK set where the platform has no converter for it);
    // a binary segment (ECI 899) has no text.
    static std::string toUtf8(const std::vector<std::uint8_t>& payload, const SymbolContent& content);
    // Whether every segment of the payload has a text that toUtf8 converts (a
    // binary segment has none).
    static bool convertsEverySegment(const std::vector<std::uint8_t>& payload, const SymbolContent& content);
};

}  // namespace Barcode
}  // namespace AztecCore
