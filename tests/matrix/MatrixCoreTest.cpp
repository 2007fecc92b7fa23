/*
 * Pins down how Matrix stores and hands out its data, what its static operations return for good
 * input, and which exception each kind of bad input raises. MatrixData is a shared handle to a
 * list of rows, each row a shared vector of its own, so several tests look at what two holders of
 * one handle see. Expected values are built with fromRows and compared through maxDifference,
 * which itself throws when shapes differ. The last part checks the exception types alone, without
 * a matrix.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "MatrixTestSupport.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixDeterminentZeroException.h"
#include "matrix/MatrixDimensionException.h"
#include "matrix/MatrixLibraryExceptions.h"
#include "matrix/MatrixNotSquareException.h"
#include "matrix/MatrixNullException.h"
#include "matrix/MatrixSingularException.h"
#include "matrix/VectorDimensionException.h"

namespace Aztec::Math {
namespace {

using namespace Testing;

TEST(MatrixObjectTest, ConstructionGivesZerosAndCounts) {
    const Matrix m(2, 3);
    EXPECT_EQ(m.getNumberRows(), 2);
    EXPECT_EQ(m.getNumberColumns(), 3);
    EXPECT_EQ(maxDifference(m.getMatrix(), fromRows({{0, 0, 0}, {0, 0, 0}})), 0.0);
    // These helpers report the last valid indices, not the counts: a 2×3 storage gives 1 and 2.
    int lastRow = 0, lastColumn = 0;
    Matrix::findRowAndColumn(m.getMatrix(), lastRow, lastColumn);
    EXPECT_EQ(lastRow, 1);
    EXPECT_EQ(lastColumn, 2);
    Matrix::findRow(m.getMatrix(), lastRow);
    EXPECT_EQ(lastRow, 1);
}

TEST(MatrixObjectTest, ElementAccessIsBoundsTested) {
    Matrix m(2, 3);
    m.setMatrixValue(1, 2, 7.5);
    EXPECT_EQ(m.getMatrixValue(1, 2), 7.5);
    // Row 2 and column 3 are the first indices past the end of a 2×3 matrix. Negative indices must
    // raise the same exception, whereas a negative size in the constructor is a dimension error.
    EXPECT_THROW(m.getMatrixValue(2, 0), std::out_of_range);
    EXPECT_THROW(m.getMatrixValue(0, 3), std::out_of_range);
    EXPECT_THROW(m.getMatrixValue(-1, 0), std::out_of_range);
    EXPECT_THROW(m.setMatrixValue(0, -1, 1.0), std::out_of_range);
    EXPECT_THROW(Matrix(-1, 2), MatrixDimensionException);
}

TEST(MatrixObjectTest, GetMatrixSharesStorage) {
    Matrix m(1, 1);
    // The handle refers to the matrix's own rows, so a write through it shows up in getMatrixValue
    // without any setter.
    const MatrixData shared = m.getMatrix();
    (*shared)[0]->at(0) = 3.0;
    EXPECT_EQ(m.getMatrixValue(0, 0), 3.0);
}

TEST(MatrixObjectTest, CopyConstructorIsDeep) {
    const MatrixData source = fromRows({{1, 2}, {3, 4}});
    Matrix copy(source);
    copy.setMatrixValue(0, 0, 9.0);
    EXPECT_EQ(element(source, 0, 0), 1.0);
    EXPECT_EQ(copy.getNumberRows(), 2);
    EXPECT_EQ(copy.getNumberColumns(), 2);
    // A handle with no rows and a null handle fail differently here. The braces matter: with
    // parentheses each statement would parse as a declaration, and nothing would be constructed or
    // thrown.
    EXPECT_THROW(Matrix{withoutRows()}, std::out_of_range);
    EXPECT_THROW(Matrix{MatrixData()}, MatrixNullException);
}

TEST(MatrixObjectTest, ResizingRebuildsZeros) {
    Matrix m(2, 3);
    m.setMatrixValue(0, 0, 1.0);
    // Changing one dimension keeps the other but drops the contents: the 1.0 set above must be
    // gone, so the result equals a fresh 4×3 matrix.
    m.setNumberRows(4);
    EXPECT_EQ(m.getNumberRows(), 4);
    EXPECT_EQ(m.getNumberColumns(), 3);
    EXPECT_EQ(maxDifference(m.getMatrix(), Matrix(4, 3).getMatrix()), 0.0);
    m.setNumberColumns(1);
    EXPECT_EQ(m.getNumberRows(), 4);
    EXPECT_EQ(m.getNumberColumns(), 1);
    // The stored counts and the real shape of the storage are checked separately, as a resize has
    // to change both together.
    EXPECT_EQ(rowsOf(m.getMatrix()), 4);
    EXPECT_EQ(columnsOf(m.getMatrix()), 1);
}

TEST(MatrixObjectTest, ClearKeepsRowsHeldElsewhere) {
    Matrix m(1, 2);
    m.setMatrixValue(0, 1, 5.0);
    // Clearing lets go of the matrix's handle without emptying the rows behind it. The handle
    // taken before still reads 5.0, while the matrix itself now counts as null, so access raises
    // MatrixNullException instead of out_of_range.
    const MatrixData earlier = m.getMatrix();
    m.clearMatrixObject();
    EXPECT_EQ(m.getNumberRows(), 0);
    EXPECT_EQ(m.getNumberColumns(), 0);
    EXPECT_EQ(element(earlier, 0, 1), 5.0);
    EXPECT_THROW(m.getMatrixValue(0, 0), MatrixNullException);
    EXPECT_THROW(m.toString(), MatrixNullException);
}

TEST(MatrixOperationTest, ElementwiseAndProducts) {
    const MatrixData a = fromRows({{1, 2, 3}, {4, 5, 6}});
    const MatrixData b = fromRows({{6, 5, 4}, {3, 2, 1}});
    // A difference of exactly 0.0 can be demanded because these small integers, and the halves
    // further down, have exact double representations.
    EXPECT_EQ(maxDifference(Matrix::add(a, b), fromRows({{7, 7, 7}, {7, 7, 7}})), 0.0);
    EXPECT_EQ(maxDifference(Matrix::subtract(a, b), fromRows({{-5, -3, -1}, {1, 3, 5}})), 0.0);
    EXPECT_EQ(maxDifference(Matrix::transpose(a), fromRows({{1, 4}, {2, 5}, {3, 6}})), 0.0);
    EXPECT_EQ(maxDifference(Matrix::scalarMultiply(2, a), fromRows({{2, 4, 6}, {8, 10, 12}})), 0.0);
    // The scalar comes first but is the divisor: element (0, 0) is 1 / 2 = 0.5, not 2 / 1.
    EXPECT_EQ(maxDifference(Matrix::scalarDivide(2, a), fromRows({{0.5, 1, 1.5}, {2, 2.5, 3}})), 0.0);

    const MatrixData c = fromRows({{1, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 0, 2}});
    // 2×3 times 3×4 gives 2×4. Element (0, 0) is 1*1 + 2*0 + 3*1 = 4 and element (1, 3) is 4*1 +
    // 5*1 + 6*2 = 21.
    const MatrixData product = Matrix::multiply(a, c);
    EXPECT_EQ(maxDifference(product, fromRows({{4, 5, 4, 9}, {10, 11, 13, 21}})), 0.0);
}

TEST(MatrixOperationTest, ShapeErrors) {
    const MatrixData m23 = randomMatrix(2, 3, 1);
    const MatrixData m32 = randomMatrix(3, 2, 2);
    EXPECT_THROW(Matrix::add(m23, m32), MatrixDimensionException);
    EXPECT_THROW(Matrix::subtract(m23, m32), MatrixDimensionException);
    // Equal shapes are not enough for a product: the left side has 3 columns but the right side
    // only 2 rows.
    EXPECT_THROW(Matrix::multiply(m23, m23), MatrixDimensionException);
    // Unlike the constructor, the static operations treat a storage without rows just like a null
    // handle, whichever operand it is.
    for (const MatrixData& empty : {withoutRows(), MatrixData()}) {
        EXPECT_THROW(Matrix::add(m23, empty), MatrixNullException);
        EXPECT_THROW(Matrix::add(empty, m23), MatrixNullException);
        EXPECT_THROW(Matrix::multiply(empty, m32), MatrixNullException);
        EXPECT_THROW(Matrix::transpose(empty), MatrixNullException);
        EXPECT_THROW(Matrix::scalarMultiply(1, empty), MatrixNullException);
        EXPECT_THROW(Matrix::scalarDivide(1, empty), MatrixNullException);
    }
    // Rows of unequal length surface as out-of-range, not as a null matrix.
    EXPECT_THROW(Matrix::transpose(fromRows({{1, 2}, {3}})), std::out_of_range);
}

TEST(MatrixOperationTest, EqualityWithinTolerance) {
    const MatrixData base = randomMatrix(3, 3, 3);
    const Matrix m1(base);
    Matrix m2(base);
    EXPECT_TRUE(Matrix::isEqual(&m1, &m2));
    EXPECT_TRUE(m1 == m2);
    m2.setMatrixValue(2, 2, m2.getMatrixValue(2, 2) + 1.0);
    EXPECT_FALSE(Matrix::isEqual(&m1, &m2));

    const MatrixData ones = fromRows({{1, 1}, {1, 1}});
    // Near 1.0 the sum rounds to about 1 + 1.1e-15, which must still count as equal. Together with
    // the 1e-13 case below, this brackets the tolerance without fixing its exact value.
    const Matrix close(Matrix::add(ones, fromRows({{1e-15, 1e-15}, {1e-15, 1e-15}})));
    EXPECT_TRUE(Matrix(ones) == close);
    // Only one of the four elements is off, which must be enough to make the matrices unequal.
    const Matrix apart(Matrix::add(ones, fromRows({{0, 0}, {0, 1e-13}})));
    EXPECT_FALSE(Matrix(ones) == apart);

    // Matrices of different shapes are an error to compare, not simply unequal.
    EXPECT_THROW(Matrix(2, 2) == Matrix(3, 3), MatrixDimensionException);
    EXPECT_THROW(Matrix::isEqual(&m1, nullptr), MatrixNullException);
}

// Throws an Exception and reports which handler gets it. The inner handler takes whatever derives
// from std::exception; a type outside that hierarchy passes it by and reaches the outer handler,
// which returns its text. A fixed text as the result therefore proves both the message and the
// separate hierarchy.
template <typename Exception>
std::string caughtBy() {
    try {
        try {
            throw Exception();
        } catch (const std::exception&) {
            return "std::exception";
        }
    } catch (const Exception& e) {
        return e.what();
    }
}

TEST(MatrixExceptionTest, FixedTextsAndOwnTypeOnly) {
    EXPECT_EQ(caughtBy<MatrixNullException>(), "To do this operation, matrix can not be null");
    EXPECT_EQ(caughtBy<MatrixDimensionException>(),
              "Dimension of the two matrices not suitable for this operation !");
    EXPECT_EQ(caughtBy<MatrixNotSquareException>(),
              "To do this operation, matrix must be a square matrix !");
    EXPECT_EQ(caughtBy<MatrixSingularException>(),
              "Matrix is singular this operation cannot continue !");
    EXPECT_EQ(caughtBy<MatrixDeterminentZeroException>(),
              "Determinent of matrix equals zero, inverse can't be found !");
    EXPECT_EQ(caughtBy<VectorDimensionException>(),
              "Matrix is singular this operation cannot continue !");

    const char* message = "custom";
    EXPECT_EQ(MatrixLibraryExceptions(message).what(), message);
    // Pointer conversion would work for a public std::exception base, so these fail the build if
    // one is added. Code that catches only std::exception does not see these types.
    static_assert(!std::is_convertible_v<MatrixSingularException*, std::exception*>);
    static_assert(!std::is_convertible_v<MatrixLibraryExceptions*, std::exception*>);
    static_assert(std::has_virtual_destructor_v<MatrixNullException>);
}

}  // namespace
}  // namespace Aztec::Math
