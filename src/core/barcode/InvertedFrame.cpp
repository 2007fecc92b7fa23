/*
 * Builds the light-dark swapped copy of a frame and hands out a view of it, reusing the copy while
 * the frame's first-row address and size stay the same.
 */
#include "core/barcode/InvertedFrame.h"

#include <cstddef>

namespace AztecCore {
namespace Barcode {

const Image::GrayView& InvertedFrame::of(const Image::GrayView& frame) {
    // Pixel values are not compared, so a buffer refilled at the same address needs forget()
    // first, or the previous picture's copy is returned.
    const bool same = made && frame.isValid() && source == frame.row(0) && view.width() == frame.width() &&
                      view.height() == frame.height();
    if (same) return view;
    made = false;
    if (!frame.isValid()) {
        view = Image::GrayView();
        return view;
    }
    const std::size_t w = static_cast<std::size_t>(frame.width());
    const std::size_t h = static_cast<std::size_t>(frame.height());
    pixels.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = frame.row(static_cast<int>(y));
        std::uint8_t* out = pixels.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) out[x] = static_cast<std::uint8_t>(255 - row[x]);
    }
    view = Image::GrayView(pixels.data(), frame.width(), frame.height(), w);
    source = frame.row(0);
    made = true;
    return view;
}

}  // namespace Barcode
}  // namespace AztecCore
