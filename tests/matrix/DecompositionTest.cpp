/*
 * Tests determinant, inverse, LU, singular values, rank, pseudo-inverse, eigenvectors and small
 * helpers of a matrix class. Where the result is known it is compared directly; for random
 * matrices the factors are multiplied together again and must reproduce the input, so no reference
 * values are needed. Failures come in two kinds: a wrong shape or missing rows throws, while an
 * iteration that does not converge prints a line and returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "MatrixTestSupport.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixDeterminentZeroException.h"
#include "matrix/MatrixNotSquareException.h"
#include "matrix/MatrixNullException.h"
#include "matrix/MatrixSingularException.h"
#include "matrix/VectorDimensionException.h"

namespace Aztec::Math {
namespace {

using namespace Testing;

MatrixData product(const MatrixData& a, const MatrixData& b) {
    return Matrix::multiply(a, b);
}

MatrixData product(const MatrixData& a, const MatrixData& b, const MatrixData& c) {
    return Matrix::multiply(Matrix::multiply(a, b), c);
}

double nan() {
    return std::numeric_limits<double>::quiet_NaN();
}

struct Shape {
    int rows, columns;
};

TEST(DeterminantTest, Values) {
    struct Case {
        MatrixData m;
        double det;
    };
    const Case cases[] = {
        {fromRows({{1, 2}, {3, 4}}), -2.0},
        {fromRows({{0, 1}, {1, 0}}), -1.0},
        {fromRows({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}), 0.0},
        {fromRows({{5}}), 5.0},
        {fromRows({{0, 0, 2}, {0, 3, 0}, {4, 0, 0}}), -24.0},
    };
    // The zero row gives 0 and not an exception, unlike in LU. The last matrix needs one row
    // exchange, which turns 2·3·4 = 24 into -24.
    for (const Case& c : cases) EXPECT_NEAR(Matrix::det(c.m), c.det, 1e-12) << describe(c.m);
}

TEST(DeterminantTest, IsMultiplicative) {
    for (unsigned seed = 0; seed < 5; ++seed) {
        const MatrixData a = randomMatrix(4, 4, seed);
        const MatrixData b = randomMatrix(4, 4, seed + 50);
        const double expected = Matrix::det(a) * Matrix::det(b);
        // The bound scales with the determinant, because an absolute one would be too strict or
        // too loose depending on the size of the product.
        EXPECT_NEAR(Matrix::det(product(a, b)), expected, 1e-9 * std::abs(expected));
    }
}

TEST(DeterminantTest, Failures) {
    EXPECT_THROW(Matrix::det(randomMatrix(2, 3, 1)), MatrixNotSquareException);
    EXPECT_THROW(Matrix::det(withoutRows()), MatrixNullException);
    EXPECT_THROW(Matrix::det(MatrixData()), MatrixNullException);
}

TEST(InverseTest, KnownInverse) {
    // The determinant is 4·6 - 7·2 = 10, so the rows of the inverse are (6, -7) and (-2, 4),
    // divided by 10.
    const MatrixData inverse = Matrix::inverse(fromRows({{4, 7}, {2, 6}}));
    EXPECT_LT(maxDifference(inverse, fromRows({{0.6, -0.7}, {-0.2, 0.4}})), 1e-15);
    EXPECT_THROW(Matrix::inverse(fromRows({{1, 2}, {2, 4}})), MatrixDeterminentZeroException);
    EXPECT_THROW(Matrix::inverse(randomMatrix(3, 2, 2)), MatrixNotSquareException);
    EXPECT_THROW(Matrix::inverse(withoutRows()), MatrixNullException);
}

// Matrices whose pivot vanishes without row exchanges: the first at once,
// the second after one elimination step.
TEST(InverseTest, ZeroPivotsAreRepaired) {
    // In the second matrix, taking row 0 from row 1 leaves (0, 0, 1), so the next pivot is zero
    // though the matrix can be inverted.
    const MatrixData cases[] = {
        fromRows({{0, 1}, {1, 0}}),
        fromRows({{1, 1, 0}, {1, 1, 1}, {0, 1, 1}}),
        fromRows({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}),
    };
    for (const MatrixData& a : cases) {
        const MatrixData inverse = Matrix::inverse(a);
        EXPECT_LT(maxDifference(product(a, inverse), Matrix::identity(rowsOf(a))), 1e-14)
            << describe(inverse);
    }
}

TEST(InverseTest, RandomMatricesTimesInverseIsIdentity) {
    for (unsigned seed = 0; seed < 6; ++seed) {
        const int n = 2 + static_cast<int>(seed);
        const MatrixData a = randomMatrix(n, n, 300 + seed);
        const MatrixData inverse = Matrix::inverse(a);
        EXPECT_LT(maxDifference(product(a, inverse), Matrix::identity(n)), 1e-10);
        EXPECT_LT(maxDifference(product(inverse, a), Matrix::identity(n)), 1e-10);
    }
}

TEST(LUTest, TwoByTwo) {
    MatrixData l, u, p;
    const MatrixData a = fromRows({{1, 2}, {3, 4}});
    // The larger 3 comes up as first pivot, so p exchanges the rows; the factor is 1/3 and the
    // last pivot 2 - 4/3 = 2/3.
    Matrix::LU(a, l, u, p);
    EXPECT_EQ(maxDifference(p, fromRows({{0, 1}, {1, 0}})), 0.0);
    EXPECT_LT(maxDifference(l, fromRows({{1, 0}, {1.0 / 3.0, 1}})), 1e-15);
    EXPECT_LT(maxDifference(u, fromRows({{3, 4}, {0, 2.0 / 3.0}})), 1e-15);
    EXPECT_LT(maxDifference(product(p, a), product(l, u)), 1e-15);
}

TEST(LUTest, RandomMatricesSatisfyPAEqualsLU) {
    for (unsigned seed = 0; seed < 6; ++seed) {
        const int n = 1 + static_cast<int>(seed);
        const MatrixData a = randomMatrix(n, n, 400 + seed);
        MatrixData l, u, p;
        Matrix::LU(a, l, u, p);
        EXPECT_LT(maxDifference(product(p, a), product(l, u)), 1e-12) << describe(a);
        // l must have ones on its diagonal and zeros above it, u zeros below. Without this the
        // product alone would accept other factors, such as l = p·a with u the identity.
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(element(l, i, i), 1.0);
            for (int j = i + 1; j < n; ++j) EXPECT_EQ(element(l, i, j), 0.0);
            for (int j = 0; j < i; ++j) EXPECT_EQ(element(u, i, j), 0.0);
        }
    }
}

TEST(LUTest, ZeroPivotBecomesTiny) {
    MatrixData l, u, p;
    Matrix::LU(fromRows({{1, 2}, {2, 4}}), l, u, p);
    // The rows are dependent, so elimination leaves 0 in the last place with either row on top;
    // 1e-20 takes its place and keeps a division by this pivot finite.
    EXPECT_EQ(element(u, 1, 1), 1e-20);
}

TEST(LUTest, Failures) {
    MatrixData l, u, p;
    // A row of zeros throws, whereas the dependent rows above do not.
    EXPECT_THROW(Matrix::LU(fromRows({{1, 2}, {0, 0}}), l, u, p), MatrixSingularException);
    EXPECT_THROW(Matrix::LU(randomMatrix(2, 3, 1), l, u, p), MatrixNotSquareException);
    EXPECT_THROW(Matrix::LU(withoutRows(), l, u, p), MatrixNullException);
}

TEST(SingularValueDecompositionTest, ReproducesPaddedInput) {
    const Shape shapes[] = {{2, 3}, {3, 2}, {4, 4}, {1, 5}, {5, 1}, {6, 3}};
    unsigned seed = 500;
    for (const Shape& shape : shapes) {
        const MatrixData a = randomMatrix(shape.rows, shape.columns, seed++);
        MatrixData w, u, v;
        Matrix::singularValueDecomposition(a, w, u, v);
        // A 2×3 input is padded to 3×3, so the factors take the larger dimension.
        const int size = std::max(shape.rows, shape.columns);
        ASSERT_EQ(rowsOf(w), size);
        ASSERT_EQ(columnsOf(u), size);
        ASSERT_EQ(rowsOf(v), size);
        EXPECT_LT(maxDifference(product(u, w, Matrix::transpose(v)), padded(a, size)), 1e-12)
            << describe(a);
        EXPECT_LT(maxDifference(product(Matrix::transpose(v), v), Matrix::identity(size)), 1e-12);
        for (int i = 0; i < size; ++i) {
            EXPECT_GE(element(w, i, i), 0.0);
            for (int j = 0; j < size; ++j) {
                if (i != j) {
                    EXPECT_EQ(element(w, i, j), 0.0);
                }
            }
        }
    }
}

TEST(SingularValueDecompositionTest, NoConvergenceIsReportedOnStandardOutput) {
    MatrixData w, u, v;
    // Capturing has to begin before the call, as the message is printed during it. NaN fails
    // ordered comparisons, and here the iteration runs into its limit of 30.
    testing::internal::CaptureStdout();
    Matrix::singularValueDecomposition(fromRows({{1, nan()}, {nan(), 1}}), w, u, v);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "No convergence in 30 SCDCMP iterations\n");
    EXPECT_EQ(rowsOf(w), 2);
    EXPECT_THROW(Matrix::singularValueDecomposition(withoutRows(), w, u, v), MatrixNullException);
}

TEST(RankTest, Values) {
    struct Case {
        MatrixData m;
        int rank;
    };
    // Rank counts independent rows: {2, 4, 6} is twice {1, 2, 3}, which leaves 1, and a 4×3 matrix
    // can reach 3 at most.
    const Case cases[] = {
        {fromRows({{2, 0}, {0, 0}}), 1},
        {Matrix::identity(3), 3},
        {fromRows({{0, 0}, {0, 0}}), 0},
        {fromRows({{1, 2, 3}, {2, 4, 6}}), 1},
        {randomMatrix(4, 3, 7), 3},
    };
    for (const Case& c : cases) EXPECT_EQ(Matrix::rank(c.m), c.rank) << describe(c.m);
    EXPECT_THROW(Matrix::rank(withoutRows()), MatrixNullException);
}

// Checks the four Moore-Penrose conditions: a·x·a = a, x·a·x = x, and both a·x and x·a symmetric.
// Exactly one matrix x meets all four, so passing them identifies the pseudo-inverse without a
// reference.
void expectMoorePenrose(const MatrixData& a, const MatrixData& x) {
    constexpr double tolerance = 1e-10;
    EXPECT_LT(maxDifference(product(a, x, a), a), tolerance) << describe(a);
    EXPECT_LT(maxDifference(product(x, a, x), x), tolerance) << describe(a);
    const MatrixData ax = product(a, x);
    const MatrixData xa = product(x, a);
    EXPECT_LT(maxDifference(ax, Matrix::transpose(ax)), tolerance) << describe(a);
    EXPECT_LT(maxDifference(xa, Matrix::transpose(xa)), tolerance) << describe(a);
}

TEST(PseudoInverseTest, MoorePenroseConditions) {
    // Covers tall, wide and square inputs, and one whose second column is twice the first, where
    // no ordinary or one-sided inverse exists.
    const MatrixData cases[] = {
        randomMatrix(3, 2, 600), randomMatrix(2, 3, 601), randomMatrix(4, 4, 602),
        randomMatrix(5, 2, 603), fromRows({{1, 2}, {2, 4}, {3, 6}}),
    };
    for (const MatrixData& a : cases) {
        const MatrixData x = Matrix::pinv(a);
        EXPECT_EQ(rowsOf(x), columnsOf(a));
        EXPECT_EQ(columnsOf(x), rowsOf(a));
        expectMoorePenrose(a, x);
    }
}

TEST(PseudoInverseTest, EqualsInverseForInvertibleMatrix) {
    const MatrixData a = randomMatrix(4, 4, 604);
    // For an invertible matrix the inverse itself meets the four conditions, so both results must
    // agree.
    EXPECT_LT(maxDifference(Matrix::pinv(a), Matrix::inverse(a)), 1e-10);
    EXPECT_THROW(Matrix::pinv(withoutRows()), MatrixNullException);
}

TEST(EigenTest, TwoByTwo) {
    MatrixData d, v;
    Matrix::eigen(fromRows({{2, 1}, {1, 2}}), d, v);
    // The test does not rely on the order of the eigenvalues, so it sorts them before comparing
    // with 1 and 3.
    const double low = std::min(element(d, 0, 0), element(d, 1, 0));
    const double high = std::max(element(d, 0, 0), element(d, 1, 0));
    EXPECT_NEAR(low, 1.0, 1e-14);
    EXPECT_NEAR(high, 3.0, 1e-14);
    for (int i = 0; i < 2; ++i) {
        // Column i of v belongs to entry i of d, so the pair must be read with the same index.
        const double x = element(v, 0, i), y = element(v, 1, i);
        EXPECT_NEAR(std::hypot(x, y), 1.0, 1e-14);
        // Eigenvalue 3 pairs with (1, 1), eigenvalue 1 with (1, −1).
        EXPECT_NEAR(element(d, i, 0) > 2 ? x - y : x + y, 0.0, 1e-14);
    }
}

TEST(EigenTest, RandomSymmetricMatrices) {
    for (unsigned seed = 0; seed < 5; ++seed) {
        const int n = 2 + static_cast<int>(seed);
        const MatrixData r = randomMatrix(n, n, 700 + seed);
        // A matrix plus its transpose is symmetric, which gives real eigenvalues and allows
        // orthonormal eigenvectors.
        const MatrixData a = Matrix::add(r, Matrix::transpose(r));
        MatrixData d, v;
        Matrix::eigen(a, d, v);
        ASSERT_EQ(rowsOf(d), n);
        ASSERT_EQ(columnsOf(d), 1);
        // d is a column, so it is spread onto a diagonal; v·lambda then scales column i of v by
        // eigenvalue i, while lambda·v would scale the rows.
        MatrixData lambda = Matrix::identity(n);
        for (int i = 0; i < n; ++i) (*lambda)[i]->at(i) = element(d, i, 0);
        EXPECT_LT(maxDifference(product(a, v), product(v, lambda)), 1e-10) << describe(a);
        EXPECT_LT(maxDifference(product(Matrix::transpose(v), v), Matrix::identity(n)), 1e-12);
    }
}

TEST(EigenTest, NoConvergenceIsReportedOnStandardOutput) {
    MatrixData d, v;
    testing::internal::CaptureStdout();
    Matrix::eigen(fromRows({{1, nan()}, {nan(), 1}}), d, v);
    // The blank before the line end is part of the message.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Too many iterations in routine jacobi \n");
    EXPECT_THROW(Matrix::eigen(randomMatrix(2, 3, 1), d, v), MatrixNotSquareException);
    EXPECT_THROW(Matrix::eigen(withoutRows(), d, v), MatrixNullException);
}

TEST(VectorProductTest, Values) {
    // The order matters: x cross y gives z, and exchanged operands would give -z.
    const MatrixData cross = Matrix::crossProduct(fromRows({{1}, {0}, {0}}), fromRows({{0}, {1}, {0}}));
    EXPECT_EQ(maxDifference(cross, fromRows({{0}, {0}, {1}})), 0.0);
    EXPECT_EQ(Matrix::dotProduct(fromRows({{1}, {2}, {3}}), fromRows({{4}, {5}, {6}})), 32.0);
    EXPECT_EQ(Matrix::vectorMagnitude(fromRows({{2}, {3}, {6}})), 7.0);
}

TEST(VectorProductTest, OperandsMustBeThreeByOne) {
    const MatrixData good = fromRows({{1}, {2}, {3}});
    // One has too many columns, one too few rows, and one is a row instead of a column.
    for (const MatrixData& bad : {randomMatrix(3, 2, 1), randomMatrix(2, 1, 2), randomMatrix(1, 3, 3)}) {
        EXPECT_THROW(Matrix::crossProduct(good, bad), VectorDimensionException);
        EXPECT_THROW(Matrix::dotProduct(bad, good), VectorDimensionException);
        EXPECT_THROW(Matrix::vectorMagnitude(bad), VectorDimensionException);
    }
    EXPECT_THROW(Matrix::vectorMagnitude(withoutRows()), MatrixNullException);
}

TEST(SmallFunctionsTest, Values) {
    EXPECT_EQ(Matrix::PYTHAG(3, 4), 5.0);
    EXPECT_EQ(Matrix::PYTHAG(-4, 3), 5.0);
    EXPECT_EQ(Matrix::PYTHAG(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(Matrix::PYTHAG(3e200, 4e200), 5e200);  // no overflow of the squares
    // Takes the size of the first and the sign of the second argument, with 0 counted as positive.
    EXPECT_EQ(Matrix::sign(2, -0.5), -2.0);
    EXPECT_EQ(Matrix::sign(-2, 0), 2.0);
    EXPECT_EQ(Matrix::SQR(-3), 9.0);
    EXPECT_EQ(maxDifference(Matrix::identity(2), fromRows({{1, 0}, {0, 1}})), 0.0);
    EXPECT_EQ(rowsOf(Matrix::identity(0)), 0);
}

TEST(SmallFunctionsTest, SwapRowsAndRotateInPlace) {
    const MatrixData m = fromRows({{1, 2}, {3, 4}});
    Matrix::swapRows(m, 0, 1);
    EXPECT_EQ(maxDifference(m, fromRows({{3, 4}, {1, 2}})), 0.0);
    // A bad index must be rejected before anything moves, as the next line confirms.
    EXPECT_THROW(Matrix::swapRows(m, 0, 2), std::out_of_range);
    EXPECT_EQ(maxDifference(m, fromRows({{3, 4}, {1, 2}})), 0.0);

    // The new values are 4 - 0.5·2 = 3 and 1 + 0.5·3.75 = 2.875. The second uses the old g of 4,
    // so both elements must be read before either is written.
    Matrix::rot(0, 0, 0.5, 0.25, m, 0, 1, 1, 0);  // g = 4, h = 1
    EXPECT_EQ(element(m, 0, 1), 4 - 0.5 * (1 + 4 * 0.25));
    EXPECT_EQ(element(m, 1, 0), 1 + 0.5 * (4 - 1 * 0.25));
}

TEST(PrintMatTest, Layout) {
    // Blanks count here: the padding of an entry depends on the others, as 1.000000 has two in
    // front in this row and four when it stands above -1.000000.
    EXPECT_EQ(Matrix::printMat(fromRows({{1, -1}})), "  1.000000   -1.000000");
    EXPECT_EQ(Matrix::printMat(fromRows({{1}, {-1}})), "    1.000000\n   -1.000000");
    EXPECT_EQ(Matrix::printMat(fromRows({{10, 0.5}, {2, -300}})),
              "  10.000000        0.500000\n    2.000000   -300.000000");
    EXPECT_EQ(Matrix(fromRows({{1.5}})).toString(), "  1.500000");
    EXPECT_THROW(Matrix::printMat(withoutRows()), MatrixNullException);
}

}  // namespace
}  // namespace Aztec::Math
