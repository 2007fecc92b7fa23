#pragma once

#include <cstdint>
#include <memory>

#include "core/common/MemoryBuffer.h"
#include "core/image/PicDataModes.h"

namespace AztecCore {
namespace Image {

// A raw picture of a given size and pixel format over a byte buffer that it owns. The
// buffer is never shrunk: a smaller size or a format with fewer bytes per pixel reuses it.
class Pic {
public:
    Pic();

    // Makes the picture w x h pixels in the given format, reusing the buffer when it is
    // large enough. Negative sizes, or a picture of more than INT32_MAX bytes, throw
    // std::invalid_argument and leave the picture as it was.
    void set(int w, int h, PicDataModes mode);

    // The picture's bytes (owned by the picture), null before the first set.
    Common::MemoryBuffer* getBuffer() { return buffer.get(); }
    const Common::MemoryBuffer* getBuffer() const { return buffer.get(); }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    PicDataModes getMode() const { return mode; }
    int getPixelSize() const { return dataModeSize(mode); }
    int getScanlineSize() const { return width * getPixelSize(); }

    // Bytes per pixel of a format; 0 for a value outside the list of formats.
    static int dataModeSize(PicDataModes mode);

private:
    void _reset();
    void _freeBuf();
    void _allocBuf(int w, int h, PicDataModes newMode);
    bool _ownsBuffer() const { return buffer != nullptr; }

    int32_t width = 0;
    int32_t height = 0;
    PicDataModes mode = PicDataModes::Rgba8888;
    std::unique_ptr<Common::MemoryBuffer> buffer;
    // The size the buffer was allocated for; weighed with the current format.
    int32_t allocWidth = 0;
    int32_t allocHeight = 0;
};

} // namespace Image
} // namespace AztecCore
