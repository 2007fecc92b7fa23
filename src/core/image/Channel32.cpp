/*
 * Manages the storage behind the pixel plane: copying, growing and filling it. Sizes are checked
 * before anything changes, so a rejected size leaves the plane as it was.
 */
#include "core/image/Channel32.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace AztecCore {
namespace Image {

Channel32::Channel32() : data(1, 0) {}

Channel32::Channel32(const Channel32* other) {
    if (other == nullptr)
        throw std::invalid_argument("Channel32: cannot copy a null channel");
    data = other->data;
    width = other->width;
}

// Bytes keep their array index, not their coordinates: going from width 4 to 3, the pixel at (0,
// 1) becomes (1, 1).
void Channel32::setSize(int w, int h) {
    if (w < 0 || h < 0)
        throw std::invalid_argument("Channel32::setSize: negative size");
    const uint64_t wanted = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (wanted > data.max_size())
        throw std::length_error("Channel32::setSize: size too large");
    if (wanted > data.size())
        data.resize(static_cast<std::size_t>(wanted), 0);
    width = w;
}

void Channel32::assign(const uint8_t* bytes, int w, int h) {
    if (w < 0 || h < 0)
        throw std::invalid_argument("Channel32::setSize: negative size");
    const uint64_t wanted = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (wanted > data.max_size())
        throw std::length_error("Channel32::setSize: size too large");
    const std::size_t count = static_cast<std::size_t>(wanted);
    // A larger image replaces the whole array; otherwise the bytes past count keep their old
    // values. An empty image skips the copy, so bytes may then be null.
    if (count > data.size())
        data.assign(bytes, bytes + count);
    else if (count > 0)
        std::memcpy(data.data(), bytes, count);
    width = w;
}

void Channel32::throwIndexOutOfRange(int64_t index) {
    throw std::out_of_range("Channel32: pixel index " + std::to_string(index) +
                            " out of range");
}

} // namespace Image
} // namespace AztecCore
