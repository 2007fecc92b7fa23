#include "core/math/LinearAlgebra.h"

#include "matrix/Matrix.h"
#include "matrix/MatrixNullException.h"

namespace AztecCore::Math {

using Aztec::Math::Matrix;

int LinearAlgebra::sideOfLine(StraightLine line, PointF p) {
    constexpr double band = 1e-4;
    const double v = line.a * p.x + line.b * p.y + line.c;
    if (v < -band) return -1;
    if (v > band) return 1;
    return 0;
}

void LinearAlgebra::setPointEquations(PointF p, PointF q, const std::shared_ptr<Matrix>& a,
                                      const std::shared_ptr<Matrix>& b, int row) {
    if (!a || !b) throw Aztec::Math::MatrixNullException();
    a->setMatrixValue(row, 0, -p.x);
    a->setMatrixValue(row, 1, -p.y);
    a->setMatrixValue(row, 2, -1.0);
    a->setMatrixValue(row, 6, q.x * p.x);
    a->setMatrixValue(row, 7, q.x * p.y);
    b->setMatrixValue(row, 0, -q.x);
    a->setMatrixValue(row + 1, 3, -p.x);
    a->setMatrixValue(row + 1, 4, -p.y);
    a->setMatrixValue(row + 1, 5, -1.0);
    a->setMatrixValue(row + 1, 6, q.y * p.x);
    a->setMatrixValue(row + 1, 7, q.y * p.y);
    b->setMatrixValue(row + 1, 0, -q.y);
}

Transformation LinearAlgebra::calc4PointsTransformation(PointF p1, PointF p2, PointF p3, PointF p4,
                                                        PointF q1, PointF q2, PointF q3,
                                                        PointF q4) {
    Transformation t;
    const auto a = std::make_shared<Matrix>(8, 8);
    const auto b = std::make_shared<Matrix>(8, 1);
    setPointEquations(p1, q1, a, b, 0);
    setPointEquations(p2, q2, a, b, 2);
    setPointEquations(p3, q3, a, b, 4);
    setPointEquations(p4, q4, a, b, 6);
    const auto x = Matrix::solveLinear(a, b);
    t.c0 = x->getMatrixValue(0, 0);
    t.c1 = x->getMatrixValue(1, 0);
    t.c2 = x->getMatrixValue(2, 0);
    t.c3 = x->getMatrixValue(3, 0);
    t.c4 = x->getMatrixValue(4, 0);
    t.c5 = x->getMatrixValue(5, 0);
    t.c6 = x->getMatrixValue(6, 0);
    t.c7 = x->getMatrixValue(7, 0);
    return t;
}

}  // namespace AztecCore::Math
