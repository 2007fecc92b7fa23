/*
 * Keeps the handles issued to Java in a map keyed by their address, with one mutex around lookups
 * and changes.
 */
#include "binding/ProxyHandleTable.h"

#include <utility>

namespace djinni_generated {

ProxyHandleTable& ProxyHandleTable::instance() {
    static ProxyHandleTable table;
    return table;
}

void ProxyHandleTable::adopt(std::unique_ptr<ProxyHandle> handle) {
    const jlong ref = handle->ref();
    std::lock_guard<std::mutex> lock(mutex_);
    handles_.emplace(ref, std::move(handle));
}

std::shared_ptr<KAVBarcodeReader::KavBarcodeReader> ProxyHandleTable::readerOf(jlong ref) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(ref);
    if (found == handles_.end()) return nullptr;
    // The shared reference is copied while the lock is held, so a concurrent release cannot
    // destroy the handle first.
    return found->second->reader();
}

std::unique_ptr<ProxyHandle> ProxyHandleTable::release(jlong ref) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(ref);
    if (found == handles_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the handle.
    std::unique_ptr<ProxyHandle> handle = std::move(found->second);
    handles_.erase(found);
    return handle;
}

}  // namespace djinni_generated
