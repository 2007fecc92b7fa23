/*
 * Moves a pending Java throwable into a shared global reference, which outlasts the native call's
 * local references until it is thrown again.
 */
#include "binding/JavaPendingException.h"

namespace djinni_generated {
namespace {

GlobalRef takePendingThrowable(JNIEnv* env) {
    jthrowable local = env->ExceptionOccurred();
    // Must come before NewGlobalRef, which JNI does not permit while an exception is pending.
    env->ExceptionClear();
    GlobalRef global(env, local);
    if (local) env->DeleteLocalRef(local);
    return global;
}

}  // namespace

JavaPendingException::JavaPendingException(JNIEnv* env)
    : throwable_(std::make_shared<const GlobalRef>(takePendingThrowable(env))) {}

void JavaPendingException::throwIfPending(JNIEnv* env) {
    if (env->ExceptionCheck()) throw JavaPendingException(env);
}

const char* JavaPendingException::what() const noexcept { return "Java exception pending"; }

void JavaPendingException::raiseIn(JNIEnv* env) const noexcept {
    // An empty reference raises nothing.
    if (throwable_ && *throwable_) env->Throw(static_cast<jthrowable>(throwable_->get()));
}

}  // namespace djinni_generated
