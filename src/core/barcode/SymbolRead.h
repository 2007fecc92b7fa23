#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// One symbol whose data a pipeline run read.
struct SymbolRead {
    std::vector<std::uint8_t> payload;
    // The record as the data reading left it, in the coordinates of the image the
    // symbol was read in (for the photo pipeline's rescaled cut-outs, not the photo's).
    BarCode symbol;
    // Codewords the data correction of this reading repaired.
    std::int32_t correctedCodewords = 0;
    // The symbol's outer corners in the picture the pipeline was given (pixel (x, y)
    // covers x ... x + 1, y ... y + 1), in the symbol's own order: top-left, top-right,
    // bottom-right, bottom-left.
    std::array<Math::PointF, 4> corners;
};

}  // namespace Barcode
}  // namespace AztecCore
