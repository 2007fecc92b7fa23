// The whole-frame bull's-eye scan on frames of any size, stride and content.
//
// Input: flags, width (16 bits), height (16 bits), then pixel bytes, as for the
// recognize fuzzer, whose seeds serve here too. flags bit 0/1 negate width/height,
// bit 2 passes a null frame, bits 3–7 add up to 31 bytes of stride beyond the width.
// The pixel bytes are repeated to fill exactly width + stride * (height - 1) bytes,
// so that a read beyond the frame's last pixel is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "core/barcode/BullsEyeScanner.h"

namespace {

constexpr int kMaxSide = 700;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AztecCore::Barcode::BullsEyeScanner scanner;
    kavfuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    std::int32_t width = in.u16() % (kMaxSide + 1);
    std::int32_t height = in.u16() % (kMaxSide + 1);
    const std::int32_t stride = width + (flags >> 3);
    if (flags & 1) width = -width;
    if (flags & 2) height = -height;

    std::vector<std::uint8_t> pixels;
    if (width > 0 && height > 0) {
        pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                      static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < pixels.size() && in.restSize() > 0; ++i)
            pixels[i] = in.rest()[i % in.restSize()];
    }
    const std::uint8_t* frame = (flags & 4) != 0 || pixels.empty() ? nullptr : pixels.data();
    for (const auto& c : scanner.scan(frame, width, height, stride)) {
        // Every candidate lies in the frame and has a size.
        if (!(c.centre.x >= -1.0 && c.centre.x <= width && c.centre.y >= -1.0 &&
              c.centre.y <= height && c.moduleSize > 0.0))
            __builtin_trap();
    }
    return 0;
}
