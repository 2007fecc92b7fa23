#include "binding/JniClassRegistry.h"

#include <vector>

#include "binding/ExceptionTranslator.h"

namespace djinni_generated {
namespace {

// Built on first use, so registrations from any translation unit's static
// initialisers find it ready.
std::vector<JniClassRegistry::Entry>& entries() {
    static std::vector<JniClassRegistry::Entry> registered;
    return registered;
}

}  // namespace

bool JniClassRegistry::add(Entry entry) {
    entries().push_back(entry);
    return true;
}

void JniClassRegistry::loadAll(JNIEnv* env) noexcept {
    try {
        for (const Entry& entry : entries()) entry.load(env);
    } catch (...) {
        ExceptionTranslator::raiseCurrent(env);
    }
}

void JniClassRegistry::unloadAll(JNIEnv* env) noexcept {
    for (const Entry& entry : entries()) entry.unload(env);
}

}  // namespace djinni_generated
