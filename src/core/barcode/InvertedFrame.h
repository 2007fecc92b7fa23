#pragma once

#include <cstdint>
#include <vector>

#include "core/image/GrayView.h"

namespace AztecCore {
namespace Barcode {

// A packed copy of a frame with every pixel v turned into 255 - v, made when first
// asked for and kept for the same frame: a light-on-dark symbol's data is read from it
// as a dark-on-light one.
class InvertedFrame {
public:
    // The copy of the frame (an empty view for an empty frame).
    const Image::GrayView& of(const Image::GrayView& frame);
    // Forgets the copy, keeping its storage for the next frame.
    void forget() { made = false; }

private:
    std::vector<std::uint8_t> pixels;
    Image::GrayView view;
    const std::uint8_t* source = nullptr;
    bool made = false;
};

}  // namespace Barcode
}  // namespace AztecCore
