#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KAVBarcodeReader {

// The reader the host sees: one camera frame in, the payload of the Aztec
// symbol at its centre out.
class KavBarcodeReader {
public:
    virtual ~KavBarcodeReader() {}

    // `data` holds the frame's 8-bit luminance row by row, top row first,
    // `width` bytes per row. Returns the payload bytes, or the empty string when
    // nothing was read or the frame is not usable. Never throws.
    virtual std::string recognize(const std::vector<uint8_t>& data, int32_t width,
                                  int32_t height) = 0;

    // A new, independent reader.
    static std::shared_ptr<KavBarcodeReader> create();
};

}  // namespace KAVBarcodeReader
