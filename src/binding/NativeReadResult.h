#pragma once

#include <jni.h>

#include "binding/GlobalRef.h"
#include "reader/ReadResult.h"

namespace djinni_generated {

// The Java side of ReadResult: the class pl.tessaline.kavbarcodereader.ReadResult
// and its constructor, looked up once while the library loads.
class NativeReadResult {
public:
    // Looks up the class and its constructor; throws JavaPendingException when
    // one is missing.
    explicit NativeReadResult(JNIEnv* env);

    // The Java record of `result` as a new local reference. Throws when the class
    // data is not loaded or a JNI call fails.
    static jobject fromCpp(JNIEnv* env, const KAVBarcodeReader::ReadResult& result);

    static void load(JNIEnv* env);
    static void unload(JNIEnv* env) noexcept;

private:
    static const NativeReadResult& loaded();

    GlobalRef resultClass_;
    jmethodID constructor_ = nullptr;
};

}  // namespace djinni_generated
