/*
 * Checks the linear solver against hand-worked systems, its error cases and a reference
 * implementation kept here. Inputs go in as storage handles, as a flat row-by-row vector or as
 * shared Matrix objects, and the forms must agree. The reference works on plain nested vectors, so
 * gridOf and columnOf first copy the shared storage into values. Since results are compared bit by
 * bit, the order of the floating-point operations in the reference is part of what is tested: a
 * rearranged sum can round differently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "MatrixTestSupport.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixDimensionException.h"
#include "matrix/MatrixNotSquareException.h"
#include "matrix/MatrixNullException.h"
#include "matrix/MatrixSingularException.h"

namespace Aztec::Math {
namespace {

using namespace Testing;
using Grid = std::vector<std::vector<double>>;

// Straightforward transcription of the solver's contract (Crout, implicit
// row scaling, ties to the later row, 1e-20 for zero pivots), used to check
// the library bit for bit.
std::vector<double> referenceSolve(Grid a, std::vector<double> x) {
    const int n = static_cast<int>(a.size());
    std::vector<double> scale(n);
    // Each row's scale is the reciprocal of its largest absolute element, so pivots are chosen by
    // relative size. A row of zeros would give an infinite scale; the systems passed in have none.
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            if (std::abs(a[i][j]) > big) big = std::abs(a[i][j]);
        scale[i] = 1.0 / big;
    }
    std::vector<int> perm(n);
    int p = 0;
    for (int j = 0; j < n; ++j) {
        // Elements above the diagonal. Row 0 needs no reduction, hence the start at 1.
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        // The diagonal and below, where the largest scaled candidate becomes the pivot. With >= a
        // tie moves on to the later row, and even an all-zero column sets p.
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            if (scale[i] * std::abs(sum) >= big) {
                big = scale[i] * std::abs(sum);
                p = i;
            }
        }
        // The scale is copied one way only, because scale[j] is not read again once column j is
        // done.
        if (p != j) {
            std::swap(a[p], a[j]);
            scale[p] = scale[j];
        }
        perm[j] = p;
        if (j != n - 1) {
            // Keeps the division below finite. The last column has no multipliers to compute, so
            // its pivot gets the same treatment after the loop.
            if (a[j][j] == 0.0) a[j][j] = 1e-20;
            const double f = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= f;
        }
    }
    if (a[n - 1][n - 1] == 0.0) a[n - 1][n - 1] = 1e-20;
    // Forward substitution, undoing the row swaps on the way. first marks the first non-zero
    // right-hand value; before it the products would all be zero and are skipped.
    int first = -1;
    for (int i = 0; i < n; ++i) {
        double sum = x[perm[i]];
        x[perm[i]] = x[i];
        if (first != -1)
            for (int k = first; k < i; ++k) sum -= a[i][k] * x[k];
        else if (sum != 0.0)
            first = i;
        x[i] = sum;
    }
    // Back substitution runs upwards because each unknown needs the ones after it.
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int k = i + 1; k < n; ++k) sum -= a[i][k] * x[k];
        x[i] = sum / a[i][i];
    }
    return x;
}

Grid gridOf(const MatrixData& m) {
    Grid g;
    for (const auto& row : *m) g.push_back(*row);
    return g;
}

std::vector<double> columnOf(const MatrixData& m) {
    std::vector<double> c;
    for (const auto& row : *m) c.push_back(row->at(0));
    return c;
}

TEST(SolveLinearTest, SmallSystems) {
    // 2x + y = 3 and x + 3y = 5 have determinant 5, so x = 4/5 and y = 7/5.
    const MatrixData x = Matrix::solveLinear(fromRows({{2, 1}, {1, 3}}), fromRows({{3}, {5}}));
    EXPECT_NEAR(element(x, 0, 0), 0.8, 1e-15);
    EXPECT_NEAR(element(x, 1, 0), 1.4, 1e-15);
    const MatrixData single = Matrix::solveLinear(fromRows({{4}}), fromRows({{2}}));
    EXPECT_EQ(element(single, 0, 0), 0.5);
}

TEST(SolveLinearTest, SingularSystemWithoutZeroRowIsNotReported) {
    // Both rows scale to 0.5, so the second becomes the pivot row. Eliminating leaves 0 in the
    // last pivot, replaced by 1e-20, and 0 on the right: y = 0 / 1e-20 = 0 and x = 2 / 2 = 1, one
    // of infinitely many solutions.
    const MatrixData x = Matrix::solveLinear(fromRows({{1, 2}, {2, 4}}), fromRows({{1}, {2}}));
    EXPECT_EQ(element(x, 0, 0), 1.0);
    EXPECT_EQ(element(x, 1, 0), 0.0);
}

TEST(SolveLinearTest, Failures) {
    const MatrixData b2 = fromRows({{1}, {2}});
    EXPECT_THROW(Matrix::solveLinear(randomMatrix(2, 3, 4), b2), MatrixNotSquareException);
    EXPECT_THROW(Matrix::solveLinear(randomMatrix(2, 2, 5), fromRows({{1}, {2}, {3}})),
                 MatrixDimensionException);
    EXPECT_THROW(Matrix::solveLinear(randomMatrix(2, 2, 6), randomMatrix(2, 2, 7)),
                 MatrixDimensionException);
    // A right-hand side without rows is a size mismatch, whereas a coefficient matrix without rows
    // counts as null.
    EXPECT_THROW(Matrix::solveLinear(randomMatrix(2, 2, 6), withoutRows()), MatrixDimensionException);
    // A row of zeros is the singular case that is reported, as it cannot be scaled.
    EXPECT_THROW(Matrix::solveLinear(fromRows({{1, 2}, {0, 0}}), b2), MatrixSingularException);
    EXPECT_THROW(Matrix::solveLinear(withoutRows(), b2), MatrixNullException);
    EXPECT_THROW(Matrix::solveLinear(MatrixData(), b2), MatrixNullException);
    EXPECT_THROW(Matrix::solveLinear(randomMatrix(2, 2, 8), MatrixData()), MatrixNullException);
    EXPECT_THROW(Matrix::solveLinear(fromRows({{1, 2}, {3}}), b2), std::out_of_range);
    EXPECT_THROW(Matrix::solveLinear(fromRows({{1, 2}, {3, 4}}), fromRows({{1}, {}})),
                 std::out_of_range);
    EXPECT_THROW(Matrix::solveLinear(std::shared_ptr<Matrix>(), std::make_shared<Matrix>(1, 1)),
                 MatrixNullException);
}

TEST(SolveLinearTest, InputsStayUnchanged) {
    const MatrixData a = randomMatrix(4, 4, 9);
    const MatrixData b = randomMatrix(4, 1, 10);
    // Copies of the values are needed; a second handle would change along with the storage.
    const Grid aBefore = gridOf(a);
    const Grid bBefore = gridOf(b);
    Matrix::solveLinear(a, b);
    EXPECT_EQ(gridOf(a), aBefore);
    EXPECT_EQ(gridOf(b), bBefore);
}

TEST(SolveLinearTest, MatchesReferenceBitForBit) {
    std::vector<std::pair<MatrixData, MatrixData>> systems;
    for (unsigned seed = 0; seed < 30; ++seed) {
        // Sizes cycle through 1 to 8. The seed offsets keep the matrix and right-hand side
        // sequences apart.
        const int n = 1 + static_cast<int>(seed % 8);
        systems.emplace_back(randomMatrix(n, n, 100 + seed), randomMatrix(n, 1, 200 + seed));
    }
    // Equal scaled candidates (the tie goes to the later row), zero pivots and
    // a zero right-hand side prefix.
    systems.emplace_back(fromRows({{1, 2, 3}, {2, 4, 6.5}, {3, 1, 1}}), fromRows({{0}, {0}, {1}}));
    systems.emplace_back(fromRows({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}), fromRows({{1}, {2}, {3}}));
    // The first two rows are equal, so the second and third pivots both come out as zero and are
    // replaced by 1e-20.
    systems.emplace_back(fromRows({{1, 1, 1}, {1, 1, 1}, {1, 1, 2}}), fromRows({{1}, {1}, {2}}));
    for (const auto& [a, b] : systems) {
        const std::vector<double> expected = referenceSolve(gridOf(a), columnOf(b));
        std::vector<double> rows;
        for (const auto& row : gridOf(a)) rows.insert(rows.end(), row.begin(), row.end());
        const std::vector<std::vector<double>> solutions = {columnOf(Matrix::solveLinear(a, b)),
                                                            Matrix::solveLinearRows(rows, columnOf(b))};
        for (const std::vector<double>& actual : solutions) {
            ASSERT_EQ(actual.size(), expected.size());
            // Comparing bytes is stricter than ==, which would accept -0.0 for 0.0.
            for (std::size_t i = 0; i < actual.size(); ++i)
                EXPECT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(double)), 0)
                    << describe(a) << " row " << i << ": " << actual[i] << " vs " << expected[i];
        }
    }
}

TEST(SolveLinearTest, RowFormRefusesSizesThatDoNotFit) {
    EXPECT_THROW(Matrix::solveLinearRows({}, {}), MatrixDimensionException);
    EXPECT_THROW(Matrix::solveLinearRows({1, 2, 3}, {1, 2}), MatrixDimensionException);
    EXPECT_THROW(Matrix::solveLinearRows({1, 2, 3, 4}, {1}), MatrixDimensionException);
    // For two right-hand values exactly 4 coefficients fit; 3 and 5 are both refused. The last
    // case has the right size and gets as far as the check for a zero row.
    EXPECT_THROW(Matrix::solveLinearRows({1, 2, 3, 4, 5}, {1, 2}), MatrixDimensionException);
    EXPECT_THROW(Matrix::solveLinearRows({1, 2, 0, 0}, {1, 2}), MatrixSingularException);
}

TEST(SolveLinearTest, SharedHandleFormReturnsNewColumn) {
    const auto a = std::make_shared<Matrix>(fromRows({{2, 1}, {1, 3}}));
    const auto b = std::make_shared<Matrix>(fromRows({{3}, {5}}));
    const auto x = Matrix::solveLinear(a, b);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getNumberRows(), 2);
    EXPECT_EQ(x->getNumberColumns(), 1);
    EXPECT_EQ(x->getMatrixValue(1, 0), element(Matrix::solveLinear(a->getMatrix(), b->getMatrix()), 1, 0));
}

}  // namespace
}  // namespace Aztec::Math
