#pragma once

#include <cstdint>

namespace AztecCore {
namespace Image {

// Pixel formats of a raw picture. Only the numbers and their pixel sizes are fixed; a value
// outside this list is a format of 0 bytes per pixel.
enum class PicDataModes : int32_t {
    Gray8 = 1,     // 1 byte: 8-bit luminance
    Rgb565 = 2,    // 2 bytes: 5-6-5 bit red, green, blue
    Rgb888 = 3,    // 3 bytes: red, green, blue
    Rgba8888 = 4,  // 4 bytes: red, green, blue, alpha (the default)
    Yuv422 = 5,    // 2 bytes on average: packed 4:2:2 luminance and chrominance
    Bgra8888 = 6,  // 4 bytes: blue, green, red, alpha
};

} // namespace Image
} // namespace AztecCore
