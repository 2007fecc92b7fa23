#include "core/barcode/SymbolCutOut.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace Barcode
}  // namespace AztecCore
