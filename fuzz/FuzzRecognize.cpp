// recognize() on frames of any size and content.
//
// Input: flags, width (16 bits), height (16 bits), then pixel bytes.
// flags bit 0/1 negate width/height; bit 2 hands the pixel bytes over as they
// are, which may be fewer than width x height (the reader must refuse);
// otherwise they are repeated to fill the frame exactly. Sides are kept small
// so that each input runs in milliseconds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "reader/KavBarcodeReader.h"

namespace {

constexpr int kMaxSide = 320;

std::vector<std::uint8_t> tiled(const kavfuzz::FuzzInput& in, std::size_t count) {
    std::vector<std::uint8_t> pixels(count, 0);
    if (in.restSize() == 0) return pixels;
    for (std::size_t i = 0; i < count; ++i) pixels[i] = in.rest()[i % in.restSize()];
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    kavfuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    std::int32_t width = in.u16() % (kMaxSide + 1);
    std::int32_t height = in.u16() % (kMaxSide + 1);
    if (flags & 1) width = -width;
    if (flags & 2) height = -height;

    std::vector<std::uint8_t> pixels;
    if (flags & 4 || width <= 0 || height <= 0)
        pixels.assign(in.rest(), in.rest() + in.restSize());
    else
        pixels = tiled(in, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // recognize() promises never to throw: an escaping exception aborts here.
    reader->recognize(pixels, width, height);
    return 0;
}
