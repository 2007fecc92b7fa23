#include "binding/ProxyCache.h"

#include "binding/JavaPendingException.h"

namespace djinni_generated {

ProxyCache& ProxyCache::instance() {
    static ProxyCache cache;
    return cache;
}

jobject ProxyCache::proxyFor(JNIEnv* env, const void* native, const ProxyFactory& makeProxy) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobject cached = liveProxy(env, native)) return cached;
    jobject proxy = makeProxy();
    insert(env, native, proxy);
    return proxy;
}

void ProxyCache::remove(JNIEnv* env, const void* native) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = proxies_.find(native);
    if (found == proxies_.end()) return;
    env->DeleteWeakGlobalRef(found->second);
    proxies_.erase(found);
}

// A new local reference to the cached proxy; null when there is none or it
// has been collected (the stale entry is then dropped).
jobject ProxyCache::liveProxy(JNIEnv* env, const void* native) {
    const auto found = proxies_.find(native);
    if (found == proxies_.end()) return nullptr;
    if (jobject local = env->NewLocalRef(found->second)) return local;
    env->DeleteWeakGlobalRef(found->second);
    proxies_.erase(found);
    return nullptr;
}

void ProxyCache::insert(JNIEnv* env, const void* native, jobject proxy) {
    jweak weak = env->NewWeakGlobalRef(proxy);
    JavaPendingException::throwIfPending(env);
    if (!weak) return;  // not cached; the proxy works all the same
    try {
        const auto [entry, inserted] = proxies_.emplace(native, weak);
        if (!inserted) {
            env->DeleteWeakGlobalRef(entry->second);
            entry->second = weak;
        }
    } catch (...) {
        env->DeleteWeakGlobalRef(weak);
        throw;
    }
}

}  // namespace djinni_generated
