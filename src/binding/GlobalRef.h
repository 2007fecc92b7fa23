#pragma once

#include <jni.h>

namespace djinni_generated {

// Owns one JNI global reference. The reference is released through the
// destroying thread's environment; a thread that is not attached to the VM
// (or a VM that is already gone) leaves it to the VM.
class GlobalRef {
public:
    GlobalRef() = default;
    // A new global reference to `local`; empty when `local` is null.
    GlobalRef(JNIEnv* env, jobject local);
    ~GlobalRef();

    GlobalRef(GlobalRef&& other) noexcept;
    GlobalRef& operator=(GlobalRef&& other) noexcept;
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;

    jobject get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

    // Releases the reference now, through `env`.
    void reset(JNIEnv* env) noexcept;

private:
    jobject ref_ = nullptr;
};

}  // namespace djinni_generated
