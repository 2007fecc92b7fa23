#pragma once

#include <optional>

#include "core/barcode/BullsEyeFit.h"
#include "core/barcode/BullsEyeRings.h"
#include "core/image/GrayBuf.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// The bull's-eye of a steeply tilted symbol: its square rings come out as sheared
// parallelograms, thin on the foreshortened side, which the ring fill covers only in part
// and whose corners fail the square test. The rings' changes between dark and light along
// rays in sixteen directions through the centre give, in each direction, the length of a
// module and the centre's offset; the parallelogram through those lengths gives the
// centre and the corners, the seed of a fit to the rings (BullsEyeFit).
class ShearedRings {
public:
    struct Seed {
        Math::PointF centre;
        BullsEyeFit::Corners corners;  // clockwise as seen in the image
    };

    // Rays in this many line directions, half a turn.
    static constexpr int directions = 16;

    // The corners each form's rings give, nothing for a form whose changes too few
    // directions show at a ring's spacing.
    struct Seeds {
        std::optional<Seed> fullRange;
        std::optional<Seed> compact;
    };

    // From the binarised image (below 128 dark) round a centre in the dark central
    // module; only the fresh window's pixels count.
    static Seeds seeds(const Image::GrayBuf& mono, const BullsEyeRings::Window& fresh, const Math::PointF& centre);
};

}  // namespace Barcode
}  // namespace AztecCore
