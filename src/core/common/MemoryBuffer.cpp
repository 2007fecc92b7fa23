/*
 * Keeps a fixed run of bytes and sends each single-byte read or write through one index check.
 */
#include "core/common/MemoryBuffer.h"

#include <stdexcept>
#include <string>

namespace AztecCore {
namespace Common {

namespace {

// Runs in the constructor's initializer, before the vector is built: a negative int converted
// directly would ask for an enormous allocation.
std::size_t checkedLength(int n) {
    if (n < 0)
        throw std::invalid_argument("MemoryBuffer: negative length " + std::to_string(n));
    return static_cast<std::size_t>(n);
}

} // namespace

MemoryBuffer::MemoryBuffer(int n) : bytes(checkedLength(n), 0) {}

void MemoryBuffer::setB(int i, uint8_t v) { bytes[checkedIndex(i)] = v; }

uint8_t MemoryBuffer::getB(int i) const { return bytes[checkedIndex(i)]; }

std::size_t MemoryBuffer::checkedIndex(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= bytes.size())
        throw std::out_of_range("MemoryBuffer: index " + std::to_string(i) + " outside " +
                                std::to_string(bytes.size()) + " bytes");
    return static_cast<std::size_t>(i);
}

} // namespace Common
} // namespace AztecCore
