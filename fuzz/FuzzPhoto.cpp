// ImageProcessor::readAztecPhoto on small colour pictures of any content.
//
// Input: width, height (one byte each, 1 … 128 pixels), then red-green-blue
// bytes, repeated to fill the picture. The rescaled cut-outs are limited to
// a few hundred pixels a side so that each input stays fast.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/RGBBuf.h"

namespace {

constexpr int kMaxSide = 128;
constexpr int kMaxScaledSide = 192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavfuzz::FuzzInput in(data, size);
    const int width = 1 + in.byte() % kMaxSide;
    const int height = 1 + in.byte() % kMaxSide;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    if (in.restSize() > 0)
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = in.rest()[i % in.restSize()];

    AztecCore::Image::RGBBuf photo;
    photo.fromWriteableBitmapRGB(rgb, width, height);
    AztecCore::Barcode::ImageProcessor processor;
    processor.maxImageSide = kMaxScaledSide;
    std::string status;
    const int stage = processor.readAztecPhoto(&photo, status);
    if (stage < 0 || stage > 2 || status.empty()) __builtin_trap();
    return 0;
}
