#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/KavBarcodeReader.h"

namespace AztecCore {
namespace Barcode {
class PlanePool;
}  // namespace Barcode
}  // namespace AztecCore

namespace KAVBarcodeReader {

// Nothing learnt from one frame reaches the next: every frame gets its own recognition
// driver. Only the binarised plane is kept for the next frame, with every byte set back
// to 0, so that a frame costs the pixels it binarises rather than a zero fill of its size.
class KAVBarcodeReaderImpl : public KavBarcodeReader {
public:
    KAVBarcodeReaderImpl();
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

    std::shared_ptr<AztecCore::Barcode::PlanePool> planes;
};

}  // namespace KAVBarcodeReader
