/*
 * Keeps the VM pointer in an atomic, so any thread can ask for its own environment; GetEnv looks
 * it up without attaching the thread.
 */
#include "binding/JniEnvironment.h"

namespace djinni_generated {

std::atomic<JavaVM*> JniEnvironment::vm_{nullptr};

void JniEnvironment::rememberVm(JavaVM* vm) noexcept { vm_.store(vm); }

void JniEnvironment::forgetVm() noexcept { vm_.store(nullptr); }

JNIEnv* JniEnvironment::attachedEnv() noexcept {
    JavaVM* vm = vm_.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

}  // namespace djinni_generated
