/*
 * Builds read-only windows over grey pixels without copying them; an image's plane goes through
 * the same checked constructor as a raw buffer.
 */
#include "core/image/GrayView.h"

#include <stdexcept>

#include "core/image/GrayBuf.h"

namespace AztecCore {
namespace Image {

GrayView::GrayView(const std::uint8_t* pixels, int width, int height, std::size_t stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {
    if (width < 0 || height < 0) throw std::invalid_argument("GrayView: negative image size");
    // The sign test has to come first: cast to size_t, a width of -1 would become huge and be
    // reported as a stride error.
    if (stride < static_cast<std::size_t>(width)) throw std::invalid_argument("GrayView: row stride below the width");
    if (pixels == nullptr && width > 0 && height > 0) throw std::invalid_argument("GrayView: null pixel buffer");
}

GrayView GrayView::of(const GrayBuf& image) {
    return GrayView(image.getChannel()->pixels(), image.getWidth(), image.getHeight(),
                    static_cast<std::size_t>(image.getWidth()));
}

}  // namespace Image
}  // namespace AztecCore
