#pragma once

#include "core/math/PointF.h"

namespace AztecCore::Math {

// Projective plane mapping
//   x' = (c0·x + c1·y + c2) / (c6·x + c7·y + 1)
//   y' = (c3·x + c4·y + c5) / (c6·x + c7·y + 1).
// The default mapping sends every point to (0, 0).
class Transformation {
public:
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double c3 = 0.0;
    double c4 = 0.0;
    double c5 = 0.0;
    double c6 = 0.0;
    double c7 = 0.0;

    // `in` and `out` must be distinct: the input is read again after x' is
    // stored. A null pointer leaves everything untouched.
    void transform(const PointF* in, PointF* out) const;
};

}  // namespace AztecCore::Math
