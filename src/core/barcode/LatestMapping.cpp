/*
 * Answers a repeated request from a one-entry cache, otherwise solves and overwrites the entry.
 */
#include "core/barcode/LatestMapping.h"

#include <cstring>

#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {

const Math::Transformation& LatestMapping::of(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4,
                                              Math::PointF q1, Math::PointF q2, Math::PointF q3, Math::PointF q4) {
    const std::array<Math::PointF, 8> asked = {p1, p2, p3, p4, q1, q2, q3, q4};
    // Without kept, eight all-zero points would match the initial array and return a mapping never
    // solved.
    if (kept && std::memcmp(asked.data(), points.data(), sizeof(asked)) == 0) return mapping;
    // A failed solve leaves nothing kept.
    kept = false;
    mapping = Math::LinearAlgebra::calc4PointsTransformation(p1, p2, p3, p4, q1, q2, q3, q4);
    points = asked;
    kept = true;
    // Refers to the member: a later call with other points changes it under earlier callers.
    return mapping;
}

}  // namespace Barcode
}  // namespace AztecCore
