#include "binding/ProxyHandle.h"

#include <cstdint>
#include <utility>

namespace djinni_generated {

ProxyHandle::ProxyHandle(std::shared_ptr<KAVBarcodeReader::KavBarcodeReader> reader)
    : reader_(std::move(reader)) {}

jlong ProxyHandle::ref() const {
    // Widened without sign extension, so a 32-bit address stays positive.
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(this));
}

}  // namespace djinni_generated
