#pragma once

#include <jni.h>

#include <functional>
#include <mutex>
#include <unordered_map>

namespace djinni_generated {

// Native object → its Java proxy, held by weak global references so that the
// cache never keeps a proxy alive. Converting the same native object twice
// gives the same Java object while that object lives.
class ProxyCache {
public:
    // Makes a new proxy and returns a local reference to it.
    using ProxyFactory = std::function<jobject()>;

    static ProxyCache& instance();

    // A local reference to the live proxy of `native`, made by `makeProxy`
    // when there is none. Throws what `makeProxy` throws.
    jobject proxyFor(JNIEnv* env, const void* native, const ProxyFactory& makeProxy);

    // Forgets the proxy of `native`, if any.
    void remove(JNIEnv* env, const void* native);

private:
    jobject liveProxy(JNIEnv* env, const void* native);
    void insert(JNIEnv* env, const void* native, jobject proxy);

    std::mutex mutex_;
    std::unordered_map<const void*, jweak> proxies_;
};

}  // namespace djinni_generated
