#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/KavBarcodeReader.h"

namespace KAVBarcodeReader {

// Stateless: every frame gets its own grey image and recognition driver, so
// nothing learnt from one frame reaches the next.
class KAVBarcodeReaderImpl : public KavBarcodeReader {
public:
    std::string recognize(const std::vector<uint8_t>& data, int32_t width,
                          int32_t height) override;
    using KavBarcodeReader::read;
    std::optional<ReadResult> read(const std::uint8_t* data, std::size_t length, int32_t width,
                                   int32_t height, int32_t rowStride) override;
    std::optional<std::string> readText(const std::uint8_t* data, std::size_t length, int32_t width,
                                        int32_t height, int32_t rowStride) override;

private:
    std::optional<ReadResult> readFrame(const std::uint8_t* data, std::size_t length, int32_t width,
                                        int32_t height, int32_t rowStride, bool measureCorners);
};

}  // namespace KAVBarcodeReader
