#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace djinni_generated {

// Native result text → Java string.
class JniString {
public:
    // The bytes of `text` up to its first NUL, decoded from UTF-8, as a new
    // local reference. Throws JavaPendingException when NewString fails.
    static jstring fromUtf8(JNIEnv* env, const std::string& text);
    // All of `text`, NUL characters included, decoded from UTF-8.
    static jstring fromUtf8Whole(JNIEnv* env, const std::string& text);

private:
    static jstring newString(JNIEnv* env, std::string_view text);
};

}  // namespace djinni_generated
