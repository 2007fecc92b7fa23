#include "core/barcode/PlatformCharsetConverter.h"

#include <cstddef>

// Bionic declares iconv from API level 28 on; glibc always has it.
#if defined(__has_include)
#if __has_include(<iconv.h>) && (!defined(__ANDROID__) || (defined(__ANDROID_API__) && __ANDROID_API__ >= 28))
#define KAV_HAVE_ICONV 1
#endif
#endif

#ifdef KAV_HAVE_ICONV
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>
#include <type_traits>
#include <vector>
#endif

namespace AztecCore {
namespace Barcode {

#ifdef KAV_HAVE_ICONV

namespace {

const char* const kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

struct IconvCloser {
    void operator()(iconv_t handle) const { iconv_close(handle); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

IconvHandle openToUtf8(const char* charset) {
    const iconv_t handle = iconv_open("UTF-8", charset);
    if (handle == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return nullptr;
    return IconvHandle(handle);
}

}  // namespace

std::optional<std::string> PlatformCharsetConverter::toUtf8(const char* charset, const std::uint8_t* bytes,
                                                            std::size_t count) {
    const IconvHandle handle = openToUtf8(charset);
    if (!handle) return std::nullopt;
    std::string out;
    std::vector<char> input(bytes, bytes + count);
    char* in = input.data();
    std::size_t inLeft = count;
    // UTF-8 takes at most four bytes for any character of one to four input bytes.
    std::vector<char> buffer(4 * count + 16);
    while (inLeft > 0) {
        char* to = buffer.data();
        std::size_t toLeft = buffer.size();
        const std::size_t result = iconv(handle.get(), &in, &inLeft, &to, &toLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
        if (error == 0 || error == E2BIG) continue;
        // An invalid or cut-short sequence: one replacement, then on with the next byte.
        out += kReplacement;
        ++in;
        --inLeft;
        iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

bool PlatformCharsetConverter::available() { return true; }

#else

std::optional<std::string> PlatformCharsetConverter::toUtf8(const char*, const std::uint8_t*, std::size_t) {
    return std::nullopt;
}

bool PlatformCharsetConverter::available() { return false; }

#endif

}  // namespace Barcode
}  // namespace AztecCore
