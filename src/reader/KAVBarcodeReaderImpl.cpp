#include "reader/KAVBarcodeReaderImpl.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "reader/ResultAssembler.h"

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

// The grey image of a frame whose rows lie rowStride bytes apart, packed row by row
// (the one copy the packed path makes as well). The caller has checked that the
// buffer holds the frame.
std::shared_ptr<const AztecCore::Image::GrayBuf> greyFrame(const std::uint8_t* data, int32_t width,
                                                           int32_t height, int32_t rowStride) {
    if (rowStride == width) return std::make_shared<const AztecCore::Image::GrayBuf>(data, width, height);
    auto image = std::make_shared<AztecCore::Image::GrayBuf>();
    image->setSize(width, height);
    std::uint8_t* pixels = image->getChannel()->pixels();
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t stride = static_cast<std::size_t>(rowStride);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        std::memcpy(pixels + y * w, data + y * stride, w);
    return image;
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

std::optional<ReadResult> KAVBarcodeReaderImpl::read(const std::uint8_t* data, std::size_t length,
                                                     int32_t width, int32_t height, int32_t rowStride) {
    const std::size_t needed = frameLength(width, height, rowStride);
    if (data == nullptr || needed == 0 || length < needed) return std::nullopt;
    try {
        AztecCore::Barcode::ImageProcessor processor;
        processor.measureCorners = true;
        std::string status;
        const int32_t stage =
            processor.readAztecCamera(greyFrame(data, width, height, rowStride), status);
        if (stage != 2 || processor.getReads().empty()) return std::nullopt;
        return ResultAssembler::assemble(processor.getReads().back(), stage, status);
    } catch (const std::exception&) {
        return std::nullopt;
    } catch (...) {
        // The matrix package's exceptions do not derive publicly from std::exception.
        return std::nullopt;
    }
}

}  // namespace KAVBarcodeReader
