#pragma once

#include <jni.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "binding/ProxyHandle.h"
#include "reader/KavBarcodeReader.h"

namespace djinni_generated {

// The live proxy handles, by nativeRef. A handle handed to Java is kept here
// until the proxy gives it back, so that a nativeRef that was never issued or
// was already destroyed is refused instead of being followed.
class ProxyHandleTable {
public:
    static ProxyHandleTable& instance();

    // Takes ownership of `handle`; from now on `handle->ref()` resolves to it.
    void adopt(std::unique_ptr<ProxyHandle> handle);

    // The reader behind a live nativeRef (a shared reference, so that a
    // concurrent destroy cannot free it mid-call); null for any other value.
    std::shared_ptr<KAVBarcodeReader::KavBarcodeReader> readerOf(jlong ref) const;

    // Gives up ownership of the handle behind `ref`; null when there is none.
    std::unique_ptr<ProxyHandle> release(jlong ref);

private:
    mutable std::mutex mutex_;
    std::unordered_map<jlong, std::unique_ptr<ProxyHandle>> handles_;
};

}  // namespace djinni_generated
