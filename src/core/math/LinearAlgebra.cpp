#include "core/math/LinearAlgebra.h"

#include <cstddef>
#include <utility>
#include <vector>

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

namespace {

// setPointEquations on the system given row by row (8 values a row).
void putPointEquations(PointF p, PointF q, std::vector<double>& a, std::vector<double>& b, std::size_t row) {
    double* first = &a[row * 8];
    double* second = first + 8;
    first[0] = -p.x;
    first[1] = -p.y;
    first[2] = -1.0;
    first[6] = q.x * p.x;
    first[7] = q.x * p.y;
    b[row] = -q.x;
    second[3] = -p.x;
    second[4] = -p.y;
    second[5] = -1.0;
    second[6] = q.y * p.x;
    second[7] = q.y * p.y;
    b[row + 1] = -q.y;
}

}  // namespace

Transformation LinearAlgebra::calc4PointsTransformation(PointF p1, PointF p2, PointF p3, PointF p4,
                                                        PointF q1, PointF q2, PointF q3,
                                                        PointF q4) {
    // The system of setPointEquations, solved as Matrix::solveLinear solves it.
    std::vector<double> a(64, 0.0);
    std::vector<double> b(8, 0.0);
    putPointEquations(p1, q1, a, b, 0);
    putPointEquations(p2, q2, a, b, 2);
    putPointEquations(p3, q3, a, b, 4);
    putPointEquations(p4, q4, a, b, 6);
    const std::vector<double> x = Matrix::solveLinearRows(a, std::move(b));
    Transformation t;
    t.c0 = x[0];
    t.c1 = x[1];
    t.c2 = x[2];
    t.c3 = x[3];
    t.c4 = x[4];
    t.c5 = x[5];
    t.c6 = x[6];
    t.c7 = x[7];
    return t;
}

}  // namespace AztecCore::Math
