#pragma once

#include <array>
#include <cstddef>

#include "core/barcode/BarCode.h"
#include "core/barcode/Rotation.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// The outer corners of a read symbol (the outer edges of its outermost modules) in
// the image it was read from, extrapolated from the reference-grid crossings that
// the data reading left in its record. Positions are in image coordinates where
// pixel (x, y) covers x ... x + 1 and y ... y + 1.
class SymbolCorners {
public:
    // Module space as the record's grid has it (origin at the central module's
    // centre, u and v along the symbol's sides as seen in the image) mapped into the
    // image by the crossings nearest to one corner.
    struct LocalMapping {
        Math::Transformation mapping;
        // The module position that the mapping takes as its origin.
        double originU = 0.0;
        double originV = 0.0;
        // Added to both mapped coordinates.
        double shift = 0.0;

        Math::PointF imagePosition(double u, double v) const;
    };

    // In the symbol's own order: top-left, top-right, bottom-right, bottom-left as
    // its orientation marks define them. Meaningful for a record whose data was read.
    static std::array<Math::PointF, 4> outerCorners(const BarCode& symbol);
    // The same corners in the order seen in the image: top-left, top-right,
    // bottom-right, bottom-left.
    static std::array<Math::PointF, 4> cornersAsSeen(const BarCode& symbol);
    // The mapping around each corner as seen in the image.
    static std::array<LocalMapping, 4> cornerMappings(const BarCode& symbol);
    // Modules along the record's symbol's side.
    static int side(const BarCode& symbol);
    // The module position of the corner as seen in the image (0 top-left ...
    // 3 bottom-left, clockwise) of a symbol of `side` modules.
    static Math::PointF cornerModulePosition(std::size_t seen, int side);
    // Which corner as seen in the image holds the symbol's own corner k.
    static std::size_t seenCornerOf(std::size_t k, Rotation rotation, bool mirrored);
    // Corners as seen in the image put in the symbol's own order.
    static std::array<Math::PointF, 4> inSymbolOrder(const std::array<Math::PointF, 4>& seen, Rotation rotation,
                                                     bool mirrored);

    // The bull's-eye with its mode-message ring.
    static constexpr int kCompactCoreSide = 11;

private:
    static Math::Transformation bullsEyeCornerMapping(const BarCode& symbol);
    static LocalMapping cornerMapping(const BarCode& symbol);
    static bool gridLocated(const BarCode& symbol);
    static LocalMapping bullsEyeMapping(const BarCode& symbol);
    static LocalMapping outermostCellMapping(const BarCode& symbol, std::size_t seen);
    static bool crossingsCentredOnPixels(const BarCode& symbol);
};

}  // namespace Barcode
}  // namespace AztecCore
