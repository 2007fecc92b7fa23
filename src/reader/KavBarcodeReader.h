#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/ReadResult.h"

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

    // Reads the symbol at the centre of a frame whose rows lie `rowStride` bytes
    // apart, as a camera hands over its luminance plane: `data` holds
    // rowStride * (height - 1) + width bytes, and no byte beyond them is read.
    // Nothing when no symbol was read, when `data` is null, a size is below 1 or the
    // stride below the width. The same pipeline as recognize: a frame that recognize
    // reads gives its payload as `bytes`. Never throws.
    std::optional<ReadResult> read(const std::uint8_t* data, int32_t width, int32_t height,
                                   int32_t rowStride);
    // The same from a buffer of `length` bytes; a frame it does not hold gives nothing.
    virtual std::optional<ReadResult> read(const std::uint8_t* data, std::size_t length,
                                           int32_t width, int32_t height,
                                           int32_t rowStride) = 0;

    // The text of the symbol that read() reads (its payload as UTF-8 text), without the
    // measurement of the symbol's corners that read() makes; nothing where read() gives
    // nothing. For a caller that wants the text alone. Never throws.
    virtual std::optional<std::string> readText(const std::uint8_t* data, std::size_t length, int32_t width,
                                                int32_t height, int32_t rowStride) = 0;

    // Bytes a frame of these sizes takes, rowStride * (height - 1) + width; 0 for
    // sizes that describe no frame (a size below 1, a stride below the width) and
    // for frames larger than memory can be.
    static std::size_t frameLength(int32_t width, int32_t height, int32_t rowStride);

    // A new, independent reader.
    static std::shared_ptr<KavBarcodeReader> create();
};

}  // namespace KAVBarcodeReader
