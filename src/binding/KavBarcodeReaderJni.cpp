// The library's JNI entry points: what the Java class
// pl.tessaline.kavbarcodereader.KavBarcodeReader calls, and load/unload.
// Only these symbols are exported from the shared library.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binding/ExceptionTranslator.h"
#include "binding/JavaPendingException.h"
#include "binding/JniByteArray.h"
#include "binding/JniClassRegistry.h"
#include "binding/JniEnvironment.h"
#include "binding/JniString.h"
#include "binding/NativeKavBarcodeReader.h"
#include "binding/NativeReadResult.h"
#include "binding/ProxyCache.h"
#include "binding/ProxyHandleTable.h"
#include "reader/KavBarcodeReader.h"

namespace {

using djinni_generated::ExceptionTranslator;
using KAVBarcodeReader::KavBarcodeReader;

// No handle can live in the lowest page, so such values are refused outright.
constexpr jlong kLowestHandleRef = 4096;

JNIEnv* envOf(JavaVM* vm) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

// The reader behind `nativeRef`, or null with IllegalStateException raised.
std::shared_ptr<KavBarcodeReader> resolveReader(JNIEnv* env, jlong nativeRef) {
    std::shared_ptr<KavBarcodeReader> reader;
    if (nativeRef > kLowestHandleRef)
        reader = djinni_generated::ProxyHandleTable::instance().readerOf(nativeRef);
    if (!reader)
        ExceptionTranslator::raiseNew(env, "java/lang/IllegalStateException",
                                      "nativeRef does not refer to a live reader");
    return reader;
}

// Raises the matching Java exception and returns false when the frame
// arguments cannot describe a frame held in `data`.
bool acceptFrame(JNIEnv* env, jbyteArray data, jint width, jint height) {
    if (!data) {
        ExceptionTranslator::raiseNew(env, "java/lang/NullPointerException", "data must not be null");
        return false;
    }
    if (width < 0 || height < 0) {
        ExceptionTranslator::raiseNew(env, "java/lang/IllegalArgumentException",
                                      "width and height must not be negative");
        return false;
    }
    const std::int64_t length = env->GetArrayLength(data);
    if (env->ExceptionCheck()) return false;
    if (length < static_cast<std::int64_t>(width) * height) {
        ExceptionTranslator::raiseNew(env, "java/lang/IllegalArgumentException",
                                      "data holds fewer than width * height bytes");
        return false;
    }
    return true;
}

// The payload's text by the symbol's content; recognize() gives the bytes alone.
std::string recognizeFrame(JNIEnv* env, KavBarcodeReader& reader, jbyteArray data, jint width,
                           jint height) {
    const std::vector<std::uint8_t> frame = djinni_generated::JniByteArray::toVector(env, data);
    const auto text = reader.readText(frame.data(), frame.size(), width, height, width);
    return text ? *text : std::string();
}

// Bytes a frame of these sizes takes; 0 when it has no pixels.
std::int64_t stridedFrameLength(jint width, jint height, jint rowStride) {
    if (width == 0 || height == 0) return 0;
    return static_cast<std::int64_t>(rowStride) * (height - 1) + width;
}

// Raises the matching Java exception and returns false when the sizes cannot
// describe a frame held in `length` bytes.
bool acceptStridedFrame(JNIEnv* env, std::int64_t length, jint width, jint height, jint rowStride) {
    if (width < 0 || height < 0) {
        ExceptionTranslator::raiseNew(env, "java/lang/IllegalArgumentException",
                                      "width and height must not be negative");
        return false;
    }
    if (rowStride < width) {
        ExceptionTranslator::raiseNew(env, "java/lang/IllegalArgumentException",
                                      "rowStride must not be less than width");
        return false;
    }
    if (length < stridedFrameLength(width, height, rowStride)) {
        ExceptionTranslator::raiseNew(env, "java/lang/IllegalArgumentException",
                                      "data holds fewer than rowStride * (height - 1) + width bytes");
        return false;
    }
    return true;
}

bool acceptRegion(JNIEnv* env, std::int64_t capacity, jint offset, jint length) {
    if (offset < 0 || length < 0 || static_cast<std::int64_t>(offset) + length > capacity) {
        ExceptionTranslator::raiseNew(env, "java/lang/IndexOutOfBoundsException",
                                      "offset and length lie outside the data");
        return false;
    }
    return true;
}

// The Java record of what the reader read in `length` bytes at `data`, or null.
jobject readFrame(JNIEnv* env, KavBarcodeReader& reader, const std::uint8_t* data, std::size_t length, jint width,
                  jint height, jint rowStride) {
    const auto result = reader.read(data, length, width, height, rowStride);
    if (!result) return nullptr;
    return djinni_generated::NativeReadResult::fromCpp(env, *result);
}

// The bytes [offset, offset + length) of a Java array, copied out: the reading
// takes too long to hold the array's elements meanwhile.
std::vector<std::uint8_t> arrayRegion(JNIEnv* env, jbyteArray array, jint offset, jint length) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (length > 0)
        env->GetByteArrayRegion(array, offset, length, reinterpret_cast<jbyte*>(bytes.data()));
    djinni_generated::JavaPendingException::throwIfPending(env);
    return bytes;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    djinni_generated::JniEnvironment::rememberVm(vm);
    // A failed lookup stays pending as the load's Java exception.
    if (JNIEnv* env = envOf(vm)) djinni_generated::JniClassRegistry::loadAll(env);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    // The cached global references are released while the VM is still known.
    if (JNIEnv* env = envOf(vm)) djinni_generated::JniClassRegistry::unloadAll(env);
    djinni_generated::JniEnvironment::forgetVm();
}

JNIEXPORT jobject JNICALL Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_create(
    JNIEnv* env, jclass /*type*/) {
    try {
        return djinni_generated::NativeKavBarcodeReader::fromCpp(env, KavBarcodeReader::create());
    } catch (...) {
        ExceptionTranslator::raiseCurrent(env);
        return nullptr;
    }
}

JNIEXPORT jstring JNICALL
Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_native_1recognize(
    JNIEnv* env, jobject /*proxy*/, jlong nativeRef, jbyteArray data, jint width, jint height) {
    try {
        const std::shared_ptr<KavBarcodeReader> reader = resolveReader(env, nativeRef);
        if (!reader || !acceptFrame(env, data, width, height)) return nullptr;
        const std::string result = recognizeFrame(env, *reader, data, width, height);
        return djinni_generated::JniString::fromUtf8(env, result);
    } catch (...) {
        ExceptionTranslator::raiseCurrent(env);
        return nullptr;
    }
}

JNIEXPORT jobject JNICALL
Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_native_1read(
    JNIEnv* env, jobject /*proxy*/, jlong nativeRef, jbyteArray data, jint offset, jint length, jint width,
    jint height, jint rowStride) {
    try {
        const std::shared_ptr<KavBarcodeReader> reader = resolveReader(env, nativeRef);
        if (!reader) return nullptr;
        if (!data) {
            ExceptionTranslator::raiseNew(env, "java/lang/NullPointerException", "data must not be null");
            return nullptr;
        }
        const jsize capacity = env->GetArrayLength(data);
        if (env->ExceptionCheck() || !acceptRegion(env, capacity, offset, length) ||
            !acceptStridedFrame(env, length, width, height, rowStride))
            return nullptr;
        const std::vector<std::uint8_t> frame = arrayRegion(env, data, offset, length);
        return readFrame(env, *reader, frame.data(), frame.size(), width, height, rowStride);
    } catch (...) {
        ExceptionTranslator::raiseCurrent(env);
        return nullptr;
    }
}

// Read in place: the buffer's memory is the frame, nothing is copied into Java's heap.
JNIEXPORT jobject JNICALL
Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_native_1readDirect(
    JNIEnv* env, jobject /*proxy*/, jlong nativeRef, jobject buffer, jint position, jint length, jint width,
    jint height, jint rowStride) {
    try {
        const std::shared_ptr<KavBarcodeReader> reader = resolveReader(env, nativeRef);
        if (!reader) return nullptr;
        if (!buffer) {
            ExceptionTranslator::raiseNew(env, "java/lang/NullPointerException", "data must not be null");
            return nullptr;
        }
        auto* address = static_cast<const std::uint8_t*>(env->GetDirectBufferAddress(buffer));
        const jlong capacity = env->GetDirectBufferCapacity(buffer);
        if (env->ExceptionCheck()) return nullptr;
        if (!address || capacity < 0) {
            ExceptionTranslator::raiseNew(env, "java/lang/IllegalArgumentException",
                                          "data is not a direct buffer");
            return nullptr;
        }
        if (!acceptRegion(env, capacity, position, length) ||
            !acceptStridedFrame(env, length, width, height, rowStride))
            return nullptr;
        return readFrame(env, *reader, address + position, static_cast<std::size_t>(length), width, height,
                         rowStride);
    } catch (...) {
        ExceptionTranslator::raiseCurrent(env);
        return nullptr;
    }
}

JNIEXPORT void JNICALL Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_nativeDestroy(
    JNIEnv* env, jclass /*type*/, jlong nativeRef) {
    if (nativeRef == 0) return;
    try {
        std::unique_ptr<djinni_generated::ProxyHandle> handle =
            djinni_generated::ProxyHandleTable::instance().release(nativeRef);
        if (!handle) return;
        djinni_generated::ProxyCache::instance().remove(env, handle->reader().get());
        // The handle, and with its last owner the reader, goes here.
    } catch (...) {
        // nativeDestroy raises nothing; only a failing mutex could land here.
    }
}

}  // extern "C"
