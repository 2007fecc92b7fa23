#pragma once

#include <array>

#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// The four-point mapping solved last, kept for the same points: the mode ring's readings
// of one bull's-eye (scales, nearest pixels) ask for its corners' mapping again and again.
class LatestMapping {
public:
    // The mapping that sends p1 … p4 to q1 … q4; solved again unless the points are the
    // latest ones bit for bit (signed zeros and NaNs included).
    const Math::Transformation& of(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4,
                                   Math::PointF q1, Math::PointF q2, Math::PointF q3, Math::PointF q4);

private:
    std::array<Math::PointF, 8> points{};
    Math::Transformation mapping;
    bool kept = false;
};

}  // namespace Barcode
}  // namespace AztecCore
