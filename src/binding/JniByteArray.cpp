#include "binding/JniByteArray.h"

#include <cstring>

#include "binding/JavaPendingException.h"

namespace djinni_generated {

std::vector<std::uint8_t> JniByteArray::toVector(JNIEnv* env, jbyteArray array) {
    const jsize length = env->GetArrayLength(array);
    JavaPendingException::throwIfPending(env);
    if (length <= 0) return {};
    // Allocated before the critical region: nothing may throw while the VM's
    // array is held.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    void* elements = env->GetPrimitiveArrayCritical(array, nullptr);
    if (!elements) {
        JavaPendingException::throwIfPending(env);
        return {};
    }
    std::memcpy(bytes.data(), elements, bytes.size());
    env->ReleasePrimitiveArrayCritical(array, elements, JNI_ABORT);
    return bytes;
}

}  // namespace djinni_generated
