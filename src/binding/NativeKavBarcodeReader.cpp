#include "binding/NativeKavBarcodeReader.h"

#include <stdexcept>
#include <utility>

#include "binding/JavaPendingException.h"
#include "binding/JniClassRegistry.h"
#include "binding/NativeReadResult.h"
#include "binding/ProxyCache.h"
#include "binding/ProxyHandle.h"
#include "binding/ProxyHandleTable.h"

namespace djinni_generated {
namespace {

constexpr const char* kProxyClassName = "pl/tessaline/kavbarcodereader/KavBarcodeReader$CppProxy";

// Written while the library loads and unloads, when no native method runs.
std::unique_ptr<NativeKavBarcodeReader> loadedClass;

[[maybe_unused]] const bool registered =
    JniClassRegistry::add({&NativeKavBarcodeReader::load, &NativeKavBarcodeReader::unload});

GlobalRef findClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    JavaPendingException::throwIfPending(env);
    GlobalRef global(env, local);
    env->DeleteLocalRef(local);
    if (!global) throw std::runtime_error("no global reference to the proxy class");
    return global;
}

jmethodID findConstructor(JNIEnv* env, jclass type) {
    jmethodID id = env->GetMethodID(type, "<init>", "(J)V");
    JavaPendingException::throwIfPending(env);
    return id;
}

jfieldID findNativeRefField(JNIEnv* env, jclass type) {
    jfieldID id = env->GetFieldID(type, "nativeRef", "J");
    JavaPendingException::throwIfPending(env);
    return id;
}

}  // namespace

NativeKavBarcodeReader::NativeKavBarcodeReader(JNIEnv* env)
    : proxyClass_(findClass(env, kProxyClassName)),
      constructor_(findConstructor(env, static_cast<jclass>(proxyClass_.get()))),
      nativeRefField_(findNativeRefField(env, static_cast<jclass>(proxyClass_.get()))) {}

// The result record is looked up after the proxy, so that a class path without
// the package names the proxy class in the load's error.
void NativeKavBarcodeReader::load(JNIEnv* env) {
    loadedClass = std::make_unique<NativeKavBarcodeReader>(env);
    NativeReadResult::load(env);
}

void NativeKavBarcodeReader::unload(JNIEnv* env) noexcept {
    NativeReadResult::unload(env);
    if (!loadedClass) return;
    loadedClass->proxyClass_.reset(env);
    loadedClass.reset();
}

const NativeKavBarcodeReader& NativeKavBarcodeReader::loaded() {
    if (!loadedClass) throw std::runtime_error("KavBarcodeReader$CppProxy was not found when the library loaded");
    return *loadedClass;
}

jobject NativeKavBarcodeReader::fromCpp(
    JNIEnv* env, const std::shared_ptr<KAVBarcodeReader::KavBarcodeReader>& reader) {
    if (!reader) return nullptr;
    const NativeKavBarcodeReader& javaClass = loaded();
    return ProxyCache::instance().proxyFor(env, reader.get(),
                                           [&] { return javaClass.newProxy(env, reader); });
}

// The handle stays ours until the Java object that carries its address exists;
// only then is it handed over (to the handle table, on the proxy's behalf).
// On any failure before that the handle dies here and the half-made proxy
// holds an address that resolves to nothing.
jobject NativeKavBarcodeReader::newProxy(
    JNIEnv* env, const std::shared_ptr<KAVBarcodeReader::KavBarcodeReader>& reader) const {
    auto handle = std::make_unique<ProxyHandle>(reader);
    jobject proxy = env->NewObject(static_cast<jclass>(proxyClass_.get()), constructor_, handle->ref());
    JavaPendingException::throwIfPending(env);
    if (!proxy) throw std::runtime_error("KavBarcodeReader$CppProxy could not be created");
    // A proxy that does not carry the handle's address could never give it back.
    if (env->GetLongField(proxy, nativeRefField_) != handle->ref())
        throw std::runtime_error("KavBarcodeReader$CppProxy did not keep its nativeRef");
    ProxyHandleTable::instance().adopt(std::move(handle));
    return proxy;
}

}  // namespace djinni_generated
