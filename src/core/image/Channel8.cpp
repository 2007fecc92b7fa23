/*
 * Creates the zeroed colour plane after checking its size, and reports pixel indexes that fall
 * outside it.
 */
#include "core/image/Channel8.h"

#include <stdexcept>
#include <string>

namespace AztecCore {
namespace Image {

namespace {

std::size_t planeLength(int w, int h) {
    if (w < 0 || h < 0)
        throw std::invalid_argument("Channel8: negative size");
    // Widened before multiplying: the product of two non-negative ints fits 64 bits but can
    // overflow an int.
    const uint64_t length = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (length > std::vector<uint8_t>().max_size())
        throw std::length_error("Channel8: size too large");
    return static_cast<std::size_t>(length);
}

} // namespace

Channel8::Channel8(int w, int h) : data(planeLength(w, h), 0), width(w) {}

void Channel8::throwIndexOutOfRange(int64_t index) {
    throw std::out_of_range("Channel8: pixel index " + std::to_string(index) +
                            " out of range");
}

} // namespace Image
} // namespace AztecCore
