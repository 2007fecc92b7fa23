#pragma once

#include <jni.h>

#include <cstdint>
#include <vector>

namespace djinni_generated {

// Java byte[] → native byte vector. The Java array is only read, never written back.
class JniByteArray {
public:
    // `array` must not be null. Throws JavaPendingException when a JNI call
    // raised one; an array whose elements cannot be had gives an empty vector.
    static std::vector<std::uint8_t> toVector(JNIEnv* env, jbyteArray array);
};

}  // namespace djinni_generated
