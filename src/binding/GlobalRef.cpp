/*
 * Moving hands the reference over and leaves the source empty, so two objects don't delete the
 * same one.
 */
#include "binding/GlobalRef.h"

#include <utility>

#include "binding/JniEnvironment.h"

namespace djinni_generated {

GlobalRef::GlobalRef(JNIEnv* env, jobject local)
    : ref_(local ? env->NewGlobalRef(local) : nullptr) {}

GlobalRef::~GlobalRef() { reset(JniEnvironment::attachedEnv()); }

GlobalRef::GlobalRef(GlobalRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}

GlobalRef& GlobalRef::operator=(GlobalRef&& other) noexcept {
    // A self-move must skip the reset, which would delete the reference before it could be taken.
    if (this != &other) {
        reset(JniEnvironment::attachedEnv());
        ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
}

void GlobalRef::reset(JNIEnv* env) noexcept {
    if (ref_ && env) env->DeleteGlobalRef(ref_);
    ref_ = nullptr;
}

}  // namespace djinni_generated
