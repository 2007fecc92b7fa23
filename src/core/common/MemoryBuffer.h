#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Common {

// A zero-filled byte array of fixed length.
class MemoryBuffer {
public:
    // n zero bytes. A negative n throws std::invalid_argument.
    explicit MemoryBuffer(int n);

    // Byte i := v; an index outside the array throws std::out_of_range.
    void setB(int i, uint8_t v);
    // Byte i; an index outside the array throws std::out_of_range.
    uint8_t getB(int i) const;

    std::size_t size() const { return bytes.size(); }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }

private:
    std::size_t checkedIndex(int i) const;

    std::vector<uint8_t> bytes;
};

} // namespace Common
} // namespace AztecCore
