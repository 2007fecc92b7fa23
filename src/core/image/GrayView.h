#pragma once

#include <cstddef>
#include <cstdint>

namespace AztecCore {
namespace Image {

class GrayBuf;

// A window onto 8-bit grey pixels that someone else owns: width × height pixels,
// row y starting `stride` bytes after row y - 1. The owner keeps the pixels alive and
// unchanged while the view is in use. The last row needs only `width` bytes, so a
// buffer of stride × (height - 1) + width bytes suffices.
class GrayView {
public:
    // What a read outside the view gives: the value GrayBuf gives, lighter than any pixel.
    static constexpr std::uint32_t outsideValue = 999999999u;

    // The empty view (0 × 0, not valid).
    GrayView() = default;
    // Negative sizes, a stride below the width or a null pointer for a non-empty view
    // throw std::invalid_argument.
    GrayView(const std::uint8_t* pixels, int width, int height, std::size_t stride);
    // The pixels of a grey image, packed (stride = width), with the image's size.
    static GrayView of(const GrayBuf& image);

    bool isValid() const { return width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t stride() const { return stride_; }

    // The first pixel of row y, which must lie inside the view.
    const std::uint8_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }
    // Pixel (x, y), which must lie inside the view.
    std::uint8_t at(int x, int y) const { return row(y)[x]; }
    // The pixel (0 to 255), or outsideValue outside the view.
    std::uint32_t get(int x, int y) const { return contains(x, y) ? at(x, y) : outsideValue; }
    bool contains(int x, int y) const {
        return static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(width_) &&
               static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(height_);
    }

private:
    const std::uint8_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
};

}  // namespace Image
}  // namespace AztecCore
