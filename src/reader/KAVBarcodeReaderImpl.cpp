#include "reader/KAVBarcodeReaderImpl.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "core/barcode/ImageProcessor.h"
#include "core/barcode/PlanePool.h"
#include "core/image/GrayView.h"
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

}  // namespace

KAVBarcodeReaderImpl::KAVBarcodeReaderImpl() : planes(std::make_shared<AztecCore::Barcode::PlanePool>()) {}

std::string KAVBarcodeReaderImpl::recognize(const std::vector<uint8_t>& data, int32_t width,
                                            int32_t height) {
    if (!frameIsComplete(data, width, height)) return {};
    try {
        // The reader reads the host's frame in place. The status text stays here:
        // the host gets the payload or nothing.
        const AztecCore::Image::GrayView frame(data.data(), width, height, static_cast<std::size_t>(width));
        AztecCore::Barcode::ImageProcessor processor;
        processor.takePlanesFrom(planes);
        std::string status;
        if (processor.readAztecCamera(frame, status) == 0) return {};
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
    return readFrame(data, length, width, height, rowStride, true);
}

std::optional<std::string> KAVBarcodeReaderImpl::readText(const std::uint8_t* data, std::size_t length,
                                                          int32_t width, int32_t height, int32_t rowStride) {
    std::optional<ReadResult> result = readFrame(data, length, width, height, rowStride, false);
    if (!result) return std::nullopt;
    return std::move(result->text);
}

std::optional<ReadResult> KAVBarcodeReaderImpl::readFrame(const std::uint8_t* data, std::size_t length,
                                                          int32_t width, int32_t height, int32_t rowStride,
                                                          bool measureCorners) {
    const std::size_t needed = frameLength(width, height, rowStride);
    if (data == nullptr || needed == 0 || length < needed) return std::nullopt;
    try {
        AztecCore::Barcode::ImageProcessor processor;
        processor.takePlanesFrom(planes);
        processor.measureCorners = measureCorners;
        std::string status;
        const AztecCore::Image::GrayView frame(data, width, height, static_cast<std::size_t>(rowStride));
        const int32_t stage = processor.readAztecCamera(frame, status);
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
