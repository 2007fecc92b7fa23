/*
 * Reads a symbol's data with the position taken from another picture of it, so that a failure
 * points at sampling and not at the search. One reader locates the symbol on the twin; its record
 * is shifted into the frame's coordinates, and a second reader, which never searches, decodes from
 * there.
 */
#include "barcodereader/LocatedReading.h"

#include <memory>

#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/image/GrayBuf.h"

namespace kavtest {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Math::PointF;

namespace {

std::shared_ptr<const AztecCore::Image::GrayBuf> imageOf(const Frame& frame) {
    return std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
}

}  // namespace

LocatedReading readFromTwin(const Frame& twin, const Frame& frame, int shiftX, int shiftY) {
    LocatedReading reading;
    BarCodeReader locator;
    locator.setGray(imageOf(twin));
    auto records = locator.findBarcodeSimple();
    // Copied, so that moving the centre and corners below leaves the locator's own record
    // unchanged.
    BarCode record = *(*records)[0];
    if (!locator.readBullsEye(&record)) return reading;
    reading.located = true;

    // For a twin made by padding the frame with a border of 50, shifts of 50 take twin pixel (60,
    // 70) back to (10, 20).
    auto moved = [&](const PointF& p) { return PointF(p.x - shiftX, p.y - shiftY); };
    record.center = moved(record.center);
    for (PointF& corner : record.corners) corner = moved(corner);
    BarCodeReader reader;
    reader.setGray(imageOf(frame));
    // The mapping that the accepted mode-message reading leaves: the bull's-eye corners.
    const double k = record.subtype == AztecCore::Barcode::Compact ? 3.0 : 5.0;
    const auto& c = record.corners;
    // The second reader has no mapping yet. The corners must pair up in this order, or the module
    // grid would be turned or mirrored.
    reader.setTransform(PointF(-k, -k), PointF(k, -k), PointF(k, k), PointF(-k, k), c[0], c[1], c[2], c[3]);
    const auto bytes = reader.readModules(&record);
    if (!bytes) return reading;
    reading.read = true;
    reading.payload.assign(bytes->begin(), bytes->end());
    // A static counter, so it is read before another decoding can change it.
    reading.corrections = AztecDecoder::bugCounter;
    return reading;
}

Frame padded(const Frame& frame, int border, std::uint8_t level) {
    Frame out{frame.width + 2 * border, frame.height + 2 * border, {}};
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), level);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            out.pixels[static_cast<std::size_t>(y + border) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(x + border)] = frame.at(x, y);
    return out;
}

}  // namespace kavtest
