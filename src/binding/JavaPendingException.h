#pragma once

#include <jni.h>

#include <exception>
#include <memory>

#include "binding/GlobalRef.h"

namespace djinni_generated {

// A Java exception that a JNI call raised, carried through native code as a
// C++ exception so that it can be raised again at the boundary. Capturing it
// clears it from the environment.
class JavaPendingException : public std::exception {
public:
    // Throws a JavaPendingException when the environment has a pending Java exception.
    static void throwIfPending(JNIEnv* env);

    const char* what() const noexcept override;

    // Makes the captured Java exception pending again in `env`.
    void raiseIn(JNIEnv* env) const noexcept;

private:
    // Takes the pending exception out of `env`; one must be pending.
    explicit JavaPendingException(JNIEnv* env);

    // Shared so that the exception object stays copyable, as thrown objects must be.
    std::shared_ptr<const GlobalRef> throwable_;
};

}  // namespace djinni_generated
