#pragma once

#include <memory>

#include "core/math/PointF.h"
#include "core/math/StraightLine.h"
#include "core/math/Transformation.h"

namespace Aztec::Math {
class Matrix;
}

namespace AztecCore::Math {

class LinearAlgebra {
public:
    // -1 or +1 for the two sides of the line, 0 within 1e-4 of it. The sign
    // follows the direction in which the line was defined.
    static int sideOfLine(StraightLine line, PointF p);

    // The mapping that sends p1..p4 to q1..q4. Degenerate correspondences are
    // not reported; they give unusable coefficients.
    static Transformation calc4PointsTransformation(PointF p1, PointF p2, PointF p3, PointF p4,
                                                    PointF q1, PointF q2, PointF q3, PointF q4);

    // Writes the two equations of p → q into rows row and row + 1 of the 8×8
    // system a and the 8×1 right-hand side b.
    static void setPointEquations(PointF p, PointF q, const std::shared_ptr<Aztec::Math::Matrix>& a,
                                  const std::shared_ptr<Aztec::Math::Matrix>& b, int row);
};

}  // namespace AztecCore::Math
