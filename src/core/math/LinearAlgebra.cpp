#include "core/math/LinearAlgebra.h"

#include <array>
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

namespace {

// The two equations that a point pair p -> q contributes: the entries of A
// (row 0 or 1 of the pair, column, value) and the two values of B.
struct PointEquations {
    struct Entry {
        int row;
        int column;
        double value;
    };
    std::array<Entry, 10> a;
    std::array<double, 2> b;
};

PointEquations pointEquations(PointF p, PointF q) {
    return {{{{0, 0, -p.x},
              {0, 1, -p.y},
              {0, 2, -1.0},
              {0, 6, q.x * p.x},
              {0, 7, q.x * p.y},
              {1, 3, -p.x},
              {1, 4, -p.y},
              {1, 5, -1.0},
              {1, 6, q.y * p.x},
              {1, 7, q.y * p.y}}},
            {-q.x, -q.y}};
}

// The same equations on the system given row by row (8 values a row).
void putPointEquations(PointF p, PointF q, std::vector<double>& a, std::vector<double>& b, std::size_t row) {
    const PointEquations e = pointEquations(p, q);
    for (const PointEquations::Entry& entry : e.a)
        a[(row + static_cast<std::size_t>(entry.row)) * 8 + static_cast<std::size_t>(entry.column)] = entry.value;
    b[row] = e.b[0];
    b[row + 1] = e.b[1];
}

}  // namespace

void LinearAlgebra::setPointEquations(PointF p, PointF q, const std::shared_ptr<Matrix>& a,
                                      const std::shared_ptr<Matrix>& b, int row) {
    if (!a || !b) throw Aztec::Math::MatrixNullException();
    const PointEquations e = pointEquations(p, q);
    // Each equation's A entries, then its B value.
    for (int equation = 0; equation < 2; ++equation) {
        for (const PointEquations::Entry& entry : e.a)
            if (entry.row == equation) a->setMatrixValue(row + equation, entry.column, entry.value);
        b->setMatrixValue(row + equation, 0, e.b[static_cast<std::size_t>(equation)]);
    }
}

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
