#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace djinni_generated {

// UTF-8 → UTF-16 as the Java side receives payloads: every malformed byte
// (stray continuation, lead byte 0xF8–0xFF, truncated or overlong sequence,
// code point above U+10FFFF) becomes U+FFFD and decoding resumes at the next
// byte. Three-byte sequences for surrogate values pass as one unit.
class Utf8Decoder {
public:
    static std::u16string toUtf16(std::string_view utf8);

private:
    // Decodes the sequence starting at `at`, appends it and returns the
    // number of bytes it took.
    static std::size_t appendSequence(std::string_view utf8, std::size_t at, std::u16string& out);
    // The code point of the lead byte at `at` and its `count` continuation
    // bytes, or -1 when one is missing or is no continuation byte.
    static std::int32_t decodeSequence(std::string_view utf8, std::size_t at, std::size_t count);
};

}  // namespace djinni_generated
