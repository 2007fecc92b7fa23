/*
 * Maps one point projectively; a zero denominator is not trapped and gives infinite or
 * not-a-number coordinates.
 */
#include "core/math/Transformation.h"

namespace AztecCore::Math {

void Transformation::transform(const PointF* in, PointF* out) const {
    if (in == nullptr || out == nullptr) return;
    out->x = (c0 * in->x + c1 * in->y + c2) / (c6 * in->x + c7 * in->y + 1.0);
    out->y = (c3 * in->x + c4 * in->y + c5) / (c6 * in->x + c7 * in->y + 1.0);
}

}  // namespace AztecCore::Math
