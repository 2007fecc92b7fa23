// read() on frames of any size, row stride and buffer length.
//
// Input: flags, width (16 bits), height (16 bits), the stride's excess over the
// width (signed 16 bits, so it may fall short of the width), the buffer's length
// less the frame's (signed 16 bits), then pixel bytes, repeated to fill the buffer.
// flags bit 0/1/2 negate width/height/stride; bit 3 passes a null buffer; bit 4
// also reads through the call without a length whenever the buffer holds the frame.
// The buffer is allocated to exactly its length, so that a read past it shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "reader/KavBarcodeReader.h"

namespace {

constexpr int kMaxSide = 320;
constexpr std::int64_t kMaxLength = 400000;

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
    std::int32_t stride = width + in.s16() % 256;
    const std::int32_t lengthChange = in.s16();
    if (flags & 1) width = -width;
    if (flags & 2) height = -height;
    if (flags & 4) stride = -stride;

    const std::size_t needed = KAVBarcodeReader::KavBarcodeReader::frameLength(width, height, stride);
    const std::int64_t length = std::clamp<std::int64_t>(static_cast<std::int64_t>(needed) + lengthChange, 0, kMaxLength);
    const std::vector<std::uint8_t> buffer = tiled(in, static_cast<std::size_t>(length));
    const std::uint8_t* pixels = (flags & 8) ? nullptr : buffer.data();
    // read() promises never to throw: an escaping exception aborts here.
    reader->read(pixels, buffer.size(), width, height, stride);
    if ((flags & 16) && needed > 0 && buffer.size() >= needed) reader->read(pixels, width, height, stride);
    return 0;
}
