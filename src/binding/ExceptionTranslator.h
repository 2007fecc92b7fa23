#pragma once

#include <jni.h>

namespace djinni_generated {

// Turns native failures into Java exceptions at the JNI boundary.
class ExceptionTranslator {
public:
    // Raises the C++ exception currently being handled as a Java exception:
    // a captured Java exception is raised again, anything else becomes a
    // java.lang.RuntimeException carrying its what() text. Call only from
    // inside a catch block.
    static void raiseCurrent(JNIEnv* env) noexcept;

    // Raises a new Java exception of the named class (JNI class name).
    static void raiseNew(JNIEnv* env, const char* className, const char* message) noexcept;
};

}  // namespace djinni_generated
