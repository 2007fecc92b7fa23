/*
 * Creates the concrete reader behind the abstract interface and works out how many bytes a strided
 * frame takes. The read overload without a length passes that computed size on, so its caller must
 * own at least that many bytes.
 */
#include "reader/KavBarcodeReader.h"

#include <limits>

#include "reader/KAVBarcodeReaderImpl.h"

namespace KAVBarcodeReader {

std::shared_ptr<KavBarcodeReader> KavBarcodeReader::create() {
    return std::make_shared<KAVBarcodeReaderImpl>();
}

std::optional<ReadResult> KavBarcodeReader::read(const std::uint8_t* data, int32_t width, int32_t height,
                                                 int32_t rowStride) {
    return read(data, frameLength(width, height, rowStride), width, height, rowStride);
}

std::size_t KavBarcodeReader::frameLength(int32_t width, int32_t height, int32_t rowStride) {
    if (width < 1 || height < 1 || rowStride < width) return 0;
    // The last row needs no padding: 640 x 480 at stride 704 takes 704 * 479 + 640 = 337856 bytes.
    const uint64_t length = static_cast<uint64_t>(rowStride) * static_cast<uint64_t>(height - 1) +
                            static_cast<uint64_t>(width);
    if (length > std::numeric_limits<std::size_t>::max()) return 0;
    return static_cast<std::size_t>(length);
}

}  // namespace KAVBarcodeReader
