#include "core/barcode/SymbolCutOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/barcode/PixelCoordinates.h"

namespace AztecCore {
namespace Barcode {
namespace {

// Truncation toward zero; non-finite and out-of-range values land far outside any image.
std::int64_t truncated(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<std::int32_t>::min() / 2;
    return static_cast<std::int32_t>(v);
}

// The corner square's side in modules: corners at (+-3, +-3) for a compact bull's-eye,
// (+-5, +-5) for a full-range one.
double cornerSquareModules(const BarCode& record) { return record.subtype == Compact ? 6.0 : 10.0; }

}  // namespace

// A symbol turned by 45 degrees spans its side times the square root of two.
double SymbolCutOut::units(const BarCode& record) {
    if (record.SS() <= 0) return defaultUnits;
    const double unitsPerModule = 10.0 / cornerSquareModules(record);
    const double symbolUnits = (record.SS() * std::sqrt(2.0) + 2 * marginModules) * unitsPerModule;
    return std::max(defaultUnits, symbolUnits);
}

SymbolCutOut::Box SymbolCutOut::box(const BarCode& record) {
    const auto& c = record.corners;
    const double mx = ((c[2].x - c[3].x) + (c[1].x - c[0].x)) / 2 / 10;
    const double my = ((c[2].y - c[1].y) + (c[3].y - c[0].y)) / 2 / 10;
    const double across = units(record);
    Box b;
    b.width = truncated(across * mx);
    b.height = truncated(across * my);
    b.left = truncated(record.center.x - across / 2 * mx);
    b.top = truncated(record.center.y - across / 2 * my);
    return b;
}

double SymbolCutOut::moduleSize(const BarCode& record) {
    const auto& c = record.corners;
    const double top = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    const double bottom = std::hypot(c[2].x - c[3].x, c[2].y - c[3].y);
    const double left = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
    const double right = std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
    return (top + bottom + left + right) / 4 / cornerSquareModules(record);
}

std::unique_ptr<Image::GrayBuf> SymbolCutOut::copy(const Image::GrayView& frame, const Box& box) {
    auto image = std::make_unique<Image::GrayBuf>();
    if (box.width <= 0 || box.height <= 0 || box.width > maxPixels || box.height > maxPixels ||
        box.width * box.height > maxPixels)
        return image;
    const int w = static_cast<int>(box.width);
    const int h = static_cast<int>(box.height);
    image->setSize(w, h);
    image->clear(255);
    if (!frame.isValid()) return image;
    // Copy the part that overlaps the frame; the rest reads 999999999 and keeps its
    // low byte 255.
    const std::int64_t fx0 = std::max<std::int64_t>(box.left, 0);
    const std::int64_t fx1 = std::min<std::int64_t>(box.left + box.width, frame.width());
    const std::int64_t fy0 = std::max<std::int64_t>(box.top, 0);
    const std::int64_t fy1 = std::min<std::int64_t>(box.top + box.height, frame.height());
    if (fx1 <= fx0 || fy1 <= fy0) return image;
    std::uint8_t* dst = image->getChannel()->pixels();
    for (std::int64_t y = fy0; y < fy1; ++y)
        std::memcpy(dst + PixelCoordinates::index(fx0 - box.left, y - box.top, w), frame.row(static_cast<int>(y)) + fx0,
                    static_cast<std::size_t>(fx1 - fx0));
    return image;
}

}  // namespace Barcode
}  // namespace AztecCore
