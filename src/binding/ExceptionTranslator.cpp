#include "binding/ExceptionTranslator.h"

#include <exception>

#include "binding/JavaPendingException.h"

namespace djinni_generated {

void ExceptionTranslator::raiseCurrent(JNIEnv* env) noexcept {
    try {
        throw;
    } catch (const JavaPendingException& e) {
        e.raiseIn(env);
    } catch (const std::exception& e) {
        raiseNew(env, "java/lang/RuntimeException", e.what());
    } catch (...) {
        // Nothing may unwind into the VM, whatever its type.
        raiseNew(env, "java/lang/RuntimeException", "unknown native exception");
    }
}

void ExceptionTranslator::raiseNew(JNIEnv* env, const char* className,
                                   const char* message) noexcept {
    jclass type = env->FindClass(className);
    if (!type) return;  // FindClass left its own error pending
    env->ThrowNew(type, message);
    env->DeleteLocalRef(type);
}

}  // namespace djinni_generated
