#pragma once

#include <jni.h>

#include <memory>

#include "binding/GlobalRef.h"
#include "reader/KavBarcodeReader.h"

namespace djinni_generated {

// The Java side of KavBarcodeReader: the proxy class
// pl.tessaline.kavbarcodereader.KavBarcodeReader$CppProxy and its members,
// looked up once while the library loads.
class NativeKavBarcodeReader {
public:
    // Looks up the proxy class, its (J)V constructor and its nativeRef field;
    // throws JavaPendingException when one is missing.
    explicit NativeKavBarcodeReader(JNIEnv* env);

    // The Java proxy of `reader` as a new local reference (null for a null
    // reader). Throws when the class data is not loaded or a JNI call fails.
    static jobject fromCpp(JNIEnv* env,
                           const std::shared_ptr<KAVBarcodeReader::KavBarcodeReader>& reader);

    static void load(JNIEnv* env);
    static void unload(JNIEnv* env) noexcept;

private:
    static const NativeKavBarcodeReader& loaded();
    jobject newProxy(JNIEnv* env,
                     const std::shared_ptr<KAVBarcodeReader::KavBarcodeReader>& reader) const;

    GlobalRef proxyClass_;
    jmethodID constructor_ = nullptr;
    jfieldID nativeRefField_ = nullptr;
};

}  // namespace djinni_generated
