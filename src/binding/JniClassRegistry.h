#pragma once

#include <jni.h>

namespace djinni_generated {

// Class lookups that the binding's classes register while the library's
// static objects are built, run once the VM is known (JNI_OnLoad).
class JniClassRegistry {
public:
    struct Entry {
        // Looks up and caches the class data; throws on a failed lookup.
        void (*load)(JNIEnv* env);
        // Releases what `load` cached.
        void (*unload)(JNIEnv* env);
    };

    // For static initialisers; always returns true.
    static bool add(Entry entry);

    // Runs every registered lookup in registration order. The first failure
    // stops the run and is left pending in `env` as a Java exception.
    static void loadAll(JNIEnv* env) noexcept;

    static void unloadAll(JNIEnv* env) noexcept;
};

}  // namespace djinni_generated
