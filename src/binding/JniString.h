#pragma once

#include <jni.h>

#include <string>

namespace djinni_generated {

// Native result text → Java string.
class JniString {
public:
    // The bytes of `text` up to its first NUL, decoded from UTF-8, as a new
    // local reference. Throws JavaPendingException when NewString fails.
    static jstring fromUtf8(JNIEnv* env, const std::string& text);
};

}  // namespace djinni_generated
