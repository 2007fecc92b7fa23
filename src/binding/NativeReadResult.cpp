/*
 * Builds the Java record of a finished read. load resolves the record's class and constructor once
 * and keeps them in loadedClass, which fromCpp needs, so load has to run before a conversion and
 * unload after the last one. fromCpp turns the native fields into Java arrays and strings, holds
 * these as scoped local references and passes them to the constructor. JNI calls that can raise
 * are followed by a check for a pending exception, so a failure leaves as a C++ exception before
 * the next conversion starts.
 */
#include "binding/NativeReadResult.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "binding/JavaPendingException.h"
#include "binding/JniString.h"

namespace djinni_generated {
namespace {

constexpr const char* kResultClassName = "pl/tessaline/kavbarcodereader/ReadResult";
// (bytes, text, ecis as eci/offset pairs, gs1, symbologyIdentifier, compact,
// layers, dataCodewords, checkCodewords, correctedCodewords, mirrored, inverted,
// readerInit, rune, structured-append position, count and id, corners, stage, status)
constexpr const char* kConstructorSignature =
    "([BLjava/lang/String;[IZLjava/lang/String;ZIIIIZZZZIILjava/lang/String;[FILjava/lang/String;)V";

// Written while the library loads and unloads, when no native method runs.
std::unique_ptr<NativeReadResult> loadedClass;

// A local reference that is deleted when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        // JNI permits DeleteLocalRef while an exception is pending, so this also works when a
        // failed conversion unwinds.
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    // A copy would delete the same reference a second time.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return ref_; }

private:
    JNIEnv* env_;
    jobject ref_;
};

// A jsize is a signed 32-bit value, so a larger size would turn negative or be cut short in the
// cast.
jsize javaLength(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<jsize>::max()))
        throw std::length_error("too many elements for a Java array");
    return static_cast<jsize>(n);
}

jbyteArray byteArray(JNIEnv* env, const std::vector<std::uint8_t>& bytes) {
    const jsize n = javaLength(bytes.size());
    jbyteArray array = env->NewByteArray(n);
    JavaPendingException::throwIfPending(env);
    if (!array) throw std::runtime_error("NewByteArray failed");
    // An empty vector gives an array of length zero, not null; the copy is skipped because data()
    // may then be null.
    if (n > 0) env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(bytes.data()));
    JavaPendingException::throwIfPending(env);
    return array;
}

// Flattens the entries to alternating values: {eci 26, offset 0} and {eci 3, offset 5} become 26,
// 0, 3, 5.
jintArray eciPairs(JNIEnv* env, const std::vector<KAVBarcodeReader::ReadResult::Eci>& ecis) {
    std::vector<jint> pairs;
    pairs.reserve(ecis.size() * 2);
    for (const auto& e : ecis) {
        pairs.push_back(static_cast<jint>(e.eci));
        if (e.offset > static_cast<std::size_t>(std::numeric_limits<jint>::max()))
            throw std::length_error("ECI offset beyond a Java int");
        pairs.push_back(static_cast<jint>(e.offset));
    }
    // Checked on the flattened size, which is twice the number of entries.
    const jsize n = javaLength(pairs.size());
    jintArray array = env->NewIntArray(n);
    JavaPendingException::throwIfPending(env);
    if (!array) throw std::runtime_error("NewIntArray failed");
    if (n > 0) env->SetIntArrayRegion(array, 0, n, pairs.data());
    JavaPendingException::throwIfPending(env);
    return array;
}

// Interleaves the coordinates in the order of the corners: corner 2 lands in values[4] (x) and
// values[5] (y).
jfloatArray cornerArray(JNIEnv* env, const std::array<KAVBarcodeReader::ReadResult::Point, 4>& corners) {
    jfloat values[8];
    for (std::size_t k = 0; k < corners.size(); ++k) {
        values[2 * k] = static_cast<jfloat>(corners[k].x);
        values[2 * k + 1] = static_cast<jfloat>(corners[k].y);
    }
    jfloatArray array = env->NewFloatArray(8);
    JavaPendingException::throwIfPending(env);
    if (!array) throw std::runtime_error("NewFloatArray failed");
    env->SetFloatArrayRegion(array, 0, 8, values);
    JavaPendingException::throwIfPending(env);
    return array;
}

// FindClass gives a local reference that ends with the current native call, so the class is kept
// by a global one. The local is deleted before the test, which frees it on both outcomes.
GlobalRef findClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    JavaPendingException::throwIfPending(env);
    GlobalRef global(env, local);
    env->DeleteLocalRef(local);
    if (!global) throw std::runtime_error("no global reference to the ReadResult class");
    return global;
}

// A method ID holds as long as its class stays loaded, which the global reference in resultClass_
// ensures.
jmethodID findConstructor(JNIEnv* env, jclass type) {
    jmethodID id = env->GetMethodID(type, "<init>", kConstructorSignature);
    JavaPendingException::throwIfPending(env);
    return id;
}

}  // namespace

// Members are initialised in the order the header declares them, so resultClass_ must stay ahead
// of constructor_, whose lookup reads it.
NativeReadResult::NativeReadResult(JNIEnv* env)
    : resultClass_(findClass(env, kResultClassName)),
      constructor_(findConstructor(env, static_cast<jclass>(resultClass_.get()))) {}

// The assignment happens after both lookups succeed; if one throws, loadedClass keeps its former
// value.
void NativeReadResult::load(JNIEnv* env) { loadedClass = std::make_unique<NativeReadResult>(env); }

// Releases the global reference with the caller's env before the object holding it is destroyed. A
// repeated call, or one after a failed load, finds nothing and returns.
void NativeReadResult::unload(JNIEnv* env) noexcept {
    if (!loadedClass) return;
    loadedClass->resultClass_.reset(env);
    loadedClass.reset();
}

const NativeReadResult& NativeReadResult::loaded() {
    if (!loadedClass) throw std::runtime_error("ReadResult was not found when the library loaded");
    return *loadedClass;
}

// Each temporary is owned by a LocalRef as soon as it exists, so a later conversion that throws
// still releases the earlier ones.
jobject NativeReadResult::fromCpp(JNIEnv* env, const KAVBarcodeReader::ReadResult& r) {
    const NativeReadResult& javaClass = loaded();
    const LocalRef bytes(env, byteArray(env, r.bytes));
    const LocalRef text(env, JniString::fromUtf8Whole(env, r.text));
    const LocalRef ecis(env, eciPairs(env, r.ecis));
    const LocalRef identifier(env, JniString::fromUtf8Whole(env, r.symbologyIdentifier));
    const LocalRef appendId(env, JniString::fromUtf8Whole(env, r.structuredAppend ? r.structuredAppend->id : ""));
    const LocalRef corners(env, cornerArray(env, r.corners));
    const LocalRef status(env, JniString::fromUtf8Whole(env, r.status));
    // Zero for both tells Java there is no structured append; the Aztec decoder counts the letters
    // A to Z from 1.
    const jint position = r.structuredAppend ? r.structuredAppend->position : 0;
    const jint count = r.structuredAppend ? r.structuredAppend->count : 0;
    // NewObject is variadic, so the compiler checks neither order nor types: arguments and casts
    // must match kConstructorSignature one by one. The result is not put in a LocalRef because the
    // caller receives it.
    jobject result = env->NewObject(
        static_cast<jclass>(javaClass.resultClass_.get()), javaClass.constructor_, bytes.get(), text.get(), ecis.get(),
        static_cast<jboolean>(r.gs1), identifier.get(), static_cast<jboolean>(r.compact), static_cast<jint>(r.layers),
        static_cast<jint>(r.dataCodewords), static_cast<jint>(r.checkCodewords),
        static_cast<jint>(r.correctedCodewords), static_cast<jboolean>(r.mirrored), static_cast<jboolean>(r.inverted),
        static_cast<jboolean>(r.readerInit), static_cast<jboolean>(r.rune), position, count, appendId.get(),
        corners.get(), static_cast<jint>(r.stage), status.get());
    JavaPendingException::throwIfPending(env);
    if (!result) throw std::runtime_error("ReadResult could not be created");
    return result;
}

}  // namespace djinni_generated
