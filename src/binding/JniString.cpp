/*
 * Decodes UTF-8 to UTF-16 natively and passes NewString an explicit length, so embedded NULs
 * survive unless the caller chose the cutting variant.
 */
#include "binding/JniString.h"

#include <limits>
#include <stdexcept>
#include <string_view>

#include "binding/JavaPendingException.h"
#include "binding/Utf8Decoder.h"

namespace djinni_generated {
namespace {

std::string_view untilFirstNul(const std::string& text) {
    // Without a NUL, find returns npos and substr keeps the whole text; "ab", NUL, "c" gives "ab".
    return std::string_view(text).substr(0, text.find('\0'));
}

}  // namespace

jstring JniString::fromUtf8(JNIEnv* env, const std::string& text) { return newString(env, untilFirstNul(text)); }

jstring JniString::fromUtf8Whole(JNIEnv* env, const std::string& text) { return newString(env, text); }

jstring JniString::newString(JNIEnv* env, std::string_view text) {
    const std::u16string utf16 = Utf8Decoder::toUtf16(text);
    // jsize is a signed 32-bit type, so a larger count would not survive the cast below.
    if (utf16.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max()))
        throw std::length_error("text too long for a Java string");
    static_assert(sizeof(char16_t) == sizeof(jchar), "UTF-16 units are Java chars");
    jstring string = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                    static_cast<jsize>(utf16.size()));
    JavaPendingException::throwIfPending(env);
    if (!string) throw std::runtime_error("NewString failed");
    return string;
}

}  // namespace djinni_generated
