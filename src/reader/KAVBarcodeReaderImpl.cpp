#include "reader/KAVBarcodeReaderImpl.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"

namespace KAVBarcodeReader {
namespace {

// A frame is read only when it has a positive size and the vector holds all
// of its width x height bytes; the product is taken in 64 bits so that no
// size pair can wrap into a small count.
bool frameIsComplete(const std::vector<uint8_t>& data, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    const uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return static_cast<uint64_t>(data.size()) >= needed;
}

}  // namespace

std::string KAVBarcodeReaderImpl::recognize(const std::vector<uint8_t>& data, int32_t width,
                                            int32_t height) {
    if (!frameIsComplete(data, width, height)) return {};
    try {
        // The processor's reader shares this grey image instead of copying it,
        // which saves a frame-sized buffer on every call. The status text stays here:
        // the host gets the payload or nothing.
        auto image = std::make_shared<const AztecCore::Image::GrayBuf>(data, width, height);
        AztecCore::Barcode::ImageProcessor processor;
        std::string status;
        if (processor.readAztecCamera(std::move(image), status) == 0) return {};
        return processor.getMessageString();
    } catch (const std::exception&) {
        return {};
    } catch (...) {
        // The matrix package's exceptions do not derive publicly from std::exception.
        return {};
    }
}

}  // namespace KAVBarcodeReader
