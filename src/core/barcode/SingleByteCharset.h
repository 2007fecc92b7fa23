#pragma once

#include <array>
#include <cstdint>

namespace AztecCore {
namespace Barcode {

// A character set of one byte per character that an ECI announces: code page
// 437, ISO 8859-1 … 16, Windows-1250, -1251, -1252, -1256, ASCII and the
// invariant characters of ISO 646.
class SingleByteCharset {
public:
    // The set that an ECI announces; null for an ECI of no such set.
    static const SingleByteCharset* forEci(int eci);

    // The character of a byte; false when the set has none there.
    bool decode(std::uint8_t byte, char32_t& character) const {
        const std::uint16_t c = characters_[byte];
        if (c == kNone) return false;
        character = c;
        return true;
    }

    // Every set's characters lie in the Basic Multilingual Plane, where U+FFFF
    // is no character.
    static constexpr std::uint16_t kNone = 0xFFFF;

    explicit SingleByteCharset(const std::array<std::uint16_t, 256>& characters) : characters_(characters) {}

private:
    std::array<std::uint16_t, 256> characters_;
};

}  // namespace Barcode
}  // namespace AztecCore
