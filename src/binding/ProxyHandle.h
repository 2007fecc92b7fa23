#pragma once

#include <jni.h>

#include <memory>

#include "reader/KavBarcodeReader.h"

namespace djinni_generated {

// What a Java proxy's nativeRef stands for: a shared reference that keeps
// the native reader alive while the proxy lives.
class ProxyHandle {
public:
    explicit ProxyHandle(std::shared_ptr<KAVBarcodeReader::KavBarcodeReader> reader);

    const std::shared_ptr<KAVBarcodeReader::KavBarcodeReader>& reader() const { return reader_; }

    // The handle's address as a Java long.
    jlong ref() const;

private:
    std::shared_ptr<KAVBarcodeReader::KavBarcodeReader> reader_;
};

}  // namespace djinni_generated
