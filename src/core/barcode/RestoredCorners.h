#pragma once

#include <array>
#include <vector>

#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// Where the square of the rings puts the corners when a glare pulled some out of place,
// most trusted first: one corner put back, opposite its diagonal partner through the
// centre or completing the parallelogram of the other three; two neighbouring corners
// held and the others opposite them; one corner held and the others a quarter turn apart
// about the centre (the centre is the central module's centroid, which held).
class RestoredCorners {
public:
    // Top-left, top-right, bottom-right, bottom-left, as the reader keeps them.
    using Corners = std::array<Math::PointF, 4>;

    static std::vector<Corners> candidates(const Corners& found, const Math::PointF& centre);
};

}  // namespace Barcode
}  // namespace AztecCore
