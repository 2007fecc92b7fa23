#pragma once

#include <jni.h>

#include <atomic>

namespace djinni_generated {

// The Java VM the library was loaded into. Written once while loading and
// forgotten on unload; read by code that has no JNIEnv of its own (the
// releases of global references).
class JniEnvironment {
public:
    static void rememberVm(JavaVM* vm) noexcept;
    static void forgetVm() noexcept;

    // The calling thread's environment, or null when the library is not loaded
    // or the thread is not attached to the VM.
    static JNIEnv* attachedEnv() noexcept;

private:
    static std::atomic<JavaVM*> vm_;
};

}  // namespace djinni_generated
