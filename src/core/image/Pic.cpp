#include "core/image/Pic.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace AztecCore {
namespace Image {

namespace {

// For sizes that are not negative; below 2^64 for any int sizes and pixel sizes up to 4.
uint64_t byteCount(int w, int h, int pixelSize) {
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(pixelSize);
}

void checkPictureSize(int w, int h, PicDataModes mode) {
    if (w < 0 || h < 0)
        throw std::invalid_argument("Pic: negative size " + std::to_string(w) + " x " +
                                    std::to_string(h));
    if (byteCount(w, h, Pic::dataModeSize(mode)) >
        static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::invalid_argument("Pic: picture of " + std::to_string(w) + " x " +
                                    std::to_string(h) + " pixels is too large");
}

} // namespace

Pic::Pic() { _reset(); }

void Pic::set(int w, int h, PicDataModes newMode) {
    checkPictureSize(w, h, newMode);
    _allocBuf(w, h, newMode);
    width = w;
    height = h;
}

int Pic::dataModeSize(PicDataModes mode) {
    switch (mode) {
    case PicDataModes::Gray8: return 1;
    case PicDataModes::Rgb565: return 2;
    case PicDataModes::Rgb888: return 3;
    case PicDataModes::Rgba8888: return 4;
    case PicDataModes::Yuv422: return 2;
    case PicDataModes::Bgra8888: return 4;
    }
    return 0;
}

void Pic::_reset() {
    width = 0;
    height = 0;
    mode = PicDataModes::Rgba8888;
    buffer.reset();
}

void Pic::_freeBuf() { buffer.reset(); }

void Pic::_allocBuf(int w, int h, PicDataModes newMode) {
    const uint64_t needed = byteCount(w, h, dataModeSize(newMode));
    // The allocated size is weighed with the current format, so after a switch to a format
    // with fewer bytes per pixel the buffer counts as smaller than it is. That weight can
    // also exceed the real length (after a switch to a wider format at a smaller size), so
    // the buffer's own length must hold the picture as well.
    if (_ownsBuffer() && byteCount(allocWidth, allocHeight, dataModeSize(mode)) >= needed &&
        static_cast<uint64_t>(buffer->size()) >= needed) {
        mode = newMode;
        return;
    }
    auto fresh = std::make_unique<Common::MemoryBuffer>(static_cast<int>(needed));
    _freeBuf();
    mode = newMode;
    allocWidth = w;
    allocHeight = h;
    buffer = std::move(fresh);
}

} // namespace Image
} // namespace AztecCore
