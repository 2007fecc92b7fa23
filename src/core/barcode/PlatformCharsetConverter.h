#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace AztecCore {
namespace Barcode {

// Conversion to UTF-8 through the platform's iconv, for the multi-byte
// character sets that the core has no tables for (the CJK ECIs). Platforms
// without iconv (Android before API level 28), and sets that the platform
// does not know, convert nothing.
class PlatformCharsetConverter {
public:
    PlatformCharsetConverter() = delete;

    // The bytes in UTF-8, each undecodable sequence as U+FFFD; empty when the
    // platform cannot convert from the named set.
    static std::optional<std::string> toUtf8(const char* charset, const std::uint8_t* bytes, std::size_t count);
    // Whether this build can call the platform's iconv at all.
    static bool available();
};

}  // namespace Barcode
}  // namespace AztecCore
