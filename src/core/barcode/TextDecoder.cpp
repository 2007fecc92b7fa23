/*
 * Turns a payload into UTF-8 text by cutting it into segments where the announced character sets
 * change and converting each in turn onto one string. decode() drives this for both public
 * methods: toUtf8() keeps the text, convertsEverySegment() only the verdict. Bytes that cannot be
 * read become U+FFFD, while a segment marked binary adds nothing.
 */
#include "core/barcode/TextDecoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/barcode/PlatformCharsetConverter.h"
#include "core/barcode/SingleByteCharset.h"

namespace AztecCore {
namespace Barcode {

namespace {

constexpr int kNoEci = -1;  // the bytes before the first ECI
constexpr int kUtf8 = 26;
constexpr int kUtf16BigEndian = 25;
constexpr int kUtf16LittleEndian = 33;
constexpr int kUtf32BigEndian = 34;
constexpr int kUtf32LittleEndian = 35;
constexpr int kBinary = 899;
constexpr char32_t kReplacement = 0xFFFD;

using Byte = std::uint8_t;

struct Segment {
    int eci;
    std::size_t begin;
    std::size_t end;
};

// The payload cut where its ECIs start; each segment runs to the next ECI.
std::vector<Segment> segmentsOf(std::size_t size, const SymbolContent& content) {
    std::vector<SymbolContent::Eci> ecis = content.ecis;
    // The sort is stable so that, of several ECIs at one offset, the last announced governs the
    // bytes that follow.
    std::stable_sort(ecis.begin(), ecis.end(),
                     [](const SymbolContent::Eci& a, const SymbolContent::Eci& b) { return a.offset < b.offset; });
    std::vector<Segment> segments;
    int eci = kNoEci;
    std::size_t begin = 0;
    for (const SymbolContent::Eci& next : ecis) {
        // An offset past the payload is clamped to its end, and empty stretches are dropped. With
        // size 10 and ECIs at 4, 4 and 12, the segments are 0 to 4 without an ECI and 4 to 10
        // under the second.
        const std::size_t at = std::min(next.offset, size);
        if (at > begin) segments.push_back({eci, begin, at});
        eci = next.eci;
        begin = at;
    }
    if (size > begin) segments.push_back({eci, begin, size});
    return segments;
}

// Writes the shortest form without checking c, so callers replace surrogates and values above
// U+10FFFF first. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Length of the well-formed UTF-8 sequence at bytes[i] (shortest form, no
// surrogates, at most U+10FFFF), or 0.
std::size_t utf8SequenceAt(const Byte* bytes, std::size_t i, std::size_t end, char32_t& c) {
    const Byte lead = bytes[i];
    std::size_t length = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // C0 and C1 could only start overlong forms, and leads from F5 up would exceed U+10FFFF, so
    // they are refused along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Callers keep i below end, so the subtraction cannot wrap; a sequence cut off by the
    // segment's end is malformed.
    if (end - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const Byte next = bytes[i + k];
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 yields 0, below 0x800, and F4
    // 90 80 80 yields 0x110000.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < smallest || c > 0x10FFFF || isSurrogate(c)) return 0;
    return length;
}

void decodeUtf8(const Byte* bytes, std::size_t begin, std::size_t end, std::string& out) {
    for (std::size_t i = begin; i < end;) {
        char32_t c = 0;
        const std::size_t length = utf8SequenceAt(bytes, i, end, c);
        if (length == 0) {
            appendUtf8(out, kReplacement);
            // Moving on by a single byte lets decoding resume at the next valid lead: E2 82 41
            // gives two U+FFFD and then "A".
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(bytes + i), length);
            i += length;
        }
    }
}

// Valid UTF-8 holding at least one character beyond ASCII.
bool looksLikeUtf8(const Byte* bytes, std::size_t begin, std::size_t end) {
    // Stays false for plain ASCII and for an empty range, which give no evidence of UTF-8.
    bool multiByte = false;
    for (std::size_t i = begin; i < end;) {
        char32_t c = 0;
        const std::size_t length = utf8SequenceAt(bytes, i, end, c);
        if (length == 0) return false;
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte;
}

// Reads width bytes with the most significant first, walking backwards for little-endian. Bytes 20
// AC give 0x20AC big-endian and 0xAC20 little-endian. The caller ensures that width bytes remain.
char32_t unitAt(const Byte* bytes, std::size_t i, int width, bool bigEndian) {
    char32_t unit = 0;
    for (int k = 0; k < width; ++k) {
        const Byte b = bytes[i + static_cast<std::size_t>(bigEndian ? k : width - 1 - k)];
        unit = (unit << 8) | b;
    }
    return unit;
}

// UTF-16: a lone surrogate, and a last odd byte, are each one U+FFFD.
void decodeUtf16(const Byte* bytes, std::size_t begin, std::size_t end, bool bigEndian, std::string& out) {
    std::size_t i = begin;
    while (end - i >= 2) {
        const char32_t unit = unitAt(bytes, i, 2, bigEndian);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && end - i >= 2) {
            const char32_t low = unitAt(bytes, i, 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // After an unpaired high surrogate only its own two bytes are consumed, so the next unit
        // is still decoded in its own right.
        appendUtf8(out, isSurrogate(unit) ? kReplacement : unit);
    }
    if (i < end) appendUtf8(out, kReplacement);
}

void decodeUtf32(const Byte* bytes, std::size_t begin, std::size_t end, bool bigEndian, std::string& out) {
    std::size_t i = begin;
    for (; end - i >= 4; i += 4) {
        const char32_t c = unitAt(bytes, i, 4, bigEndian);
        appendUtf8(out, c > 0x10FFFF || isSurrogate(c) ? kReplacement : c);
    }
    // One to three leftover bytes together become a single U+FFFD.
    if (i < end) appendUtf8(out, kReplacement);
}

void decodeSingleByte(const SingleByteCharset& charset, const Byte* bytes, std::size_t begin, std::size_t end,
                      std::string& out) {
    for (std::size_t i = begin; i < end; ++i) {
        char32_t c = kReplacement;
        if (!charset.decode(bytes[i], c)) c = kReplacement;
        appendUtf8(out, c);
    }
}

// The platform's name of a CJK set that an ECI announces; null for other ECIs.
const char* cjkCharset(int eci) {
    switch (eci) {
        case 20: return "SHIFT_JIS";
        case 28: return "BIG5";
        case 29: return "GB2312";
        case 30: return "EUC-KR";
        case 31: return "GBK";
        case 32: return "GB18030";
        default: return nullptr;
    }
}

// One mark per byte, so the text still shows how much could not be read.
void replaceEveryByte(std::size_t begin, std::size_t end, std::string& out) {
    for (std::size_t i = begin; i < end; ++i) appendUtf8(out, kReplacement);
}

// Appends the segment's text; false when the segment has none that can be told.
bool decodeSegment(const Byte* bytes, const Segment& s, std::string& out) {
    switch (s.eci) {
        case kNoEci:
            // Without an ECI the bytes decide: C3 A9 is valid multi-byte UTF-8 and is taken as
            // such, while a lone E9 fails the test and goes through the set of ECI 3. That set
            // must exist, as its pointer is dereferenced unchecked.
            if (looksLikeUtf8(bytes, s.begin, s.end))
                decodeUtf8(bytes, s.begin, s.end, out);
            else
                decodeSingleByte(*SingleByteCharset::forEci(3), bytes, s.begin, s.end, out);
            return true;
        case kUtf8: decodeUtf8(bytes, s.begin, s.end, out); return true;
        case kUtf16BigEndian: decodeUtf16(bytes, s.begin, s.end, true, out); return true;
        case kUtf16LittleEndian: decodeUtf16(bytes, s.begin, s.end, false, out); return true;
        case kUtf32BigEndian: decodeUtf32(bytes, s.begin, s.end, true, out); return true;
        case kUtf32LittleEndian: decodeUtf32(bytes, s.begin, s.end, false, out); return true;
        case kBinary: return false;
        default: break;
    }
    if (const SingleByteCharset* charset = SingleByteCharset::forEci(s.eci)) {
        decodeSingleByte(*charset, bytes, s.begin, s.end, out);
        return true;
    }
    if (const char* name = cjkCharset(s.eci)) {
        // If the platform converter returns nothing, control falls through to the same replacement
        // as for an unknown ECI.
        if (const std::optional<std::string> text =
                PlatformCharsetConverter::toUtf8(name, bytes + s.begin, s.end - s.begin)) {
            out += *text;
            return true;
        }
    }
    replaceEveryByte(s.begin, s.end, out);
    return false;
}

// The text, and whether every segment could be converted.
bool decode(const std::vector<Byte>& payload, const SymbolContent& content, std::string& text) {
    // Remains true for an empty payload, which has no segments.
    bool every = true;
    for (const Segment& segment : segmentsOf(payload.size(), content))
        every = decodeSegment(payload.data(), segment, text) && every;
    return every;
}

}  // namespace

std::string TextDecoder::toUtf8(const std::vector<std::uint8_t>& payload, const SymbolContent& content) {
    std::string text;
    decode(payload, content, text);
    return text;
}

// Malformed bytes inside a segment of a known built-in set do not make this false; a binary
// segment, an unknown ECI or a failed platform conversion does.
bool TextDecoder::convertsEverySegment(const std::vector<std::uint8_t>& payload, const SymbolContent& content) {
    std::string text;
    return decode(payload, content, text);
}

}  // namespace Barcode
}  // namespace AztecCore
