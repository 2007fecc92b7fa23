/*
 * Implements dense matrix arithmetic, a Crout LU solver, determinant, inverse, singular value
 * decomposition, rank, pseudo-inverse and Jacobi eigenvalues on storage that holds each row behind
 * its own shared pointer. Operations first read the operand's shape, which rejects missing
 * storage, and then fill a fresh result or work on a private copy. The solvers and LU share one
 * path: a flat copy is factored in place, and the list of row exchanges it yields must be replayed
 * in ascending order. Rank and pseudo-inverse both build on the singular value decomposition,
 * which converts to one-based arrays and back. Functions with output parameters assign them last,
 * so an exception on the way leaves the caller's handles as they were.
 */
#include "matrix/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

#include "matrix/GolubReinsch.h"
#include "matrix/MatrixDeterminentZeroException.h"
#include "matrix/MatrixDimensionException.h"
#include "matrix/MatrixNotSquareException.h"
#include "matrix/MatrixNullException.h"
#include "matrix/MatrixSingularException.h"
#include "matrix/VectorDimensionException.h"

namespace Aztec::Math {

namespace {

using Row = std::vector<double>;
using RowList = std::vector<std::shared_ptr<Row>>;

// Negative indices become huge unsigned ones, so .at() rejects them too.
std::size_t index(int i) {
    return static_cast<std::size_t>(i);
}

// The returned reference points into the list that m owns, so it is valid only while that list
// lives.
const RowList& rowsOf(const MatrixData& m) {
    if (!m) throw MatrixNullException();
    return *m;
}

// A bad index raises std::out_of_range, while a row entry that exists but holds no vector raises
// MatrixNullException.
Row& rowAt(const MatrixData& m, int i) {
    const auto& row = rowsOf(m).at(index(i));
    if (!row) throw MatrixNullException();
    return *row;
}

// The const applies to the handle, not to the elements behind it. That is why det, inverse and
// eigen can write through a const MatrixData reference to their working copy.
double& at(const MatrixData& m, int i, int j) {
    return rowAt(m, i).at(index(j));
}

int rowCount(const MatrixData& m) {
    return static_cast<int>(rowsOf(m).size());
}

// Negative counts must be caught before index() turns them into huge sizes. Zero rows are allowed
// and give an empty list, which readShape later rejects as an operand.
MatrixData zeros(int rows, int columns) {
    if (rows < 0 || columns < 0) throw MatrixDimensionException();
    auto list = std::make_shared<RowList>();
    list->reserve(index(rows));
    for (int i = 0; i < rows; ++i) list->push_back(std::make_shared<Row>(index(columns), 0.0));
    return list;
}

// Rows are copied one by one through rowAt, so an entry without a vector is rejected, and two
// entries sharing one vector become independent rows.
MatrixData deepCopy(const MatrixData& source) {
    auto list = std::make_shared<RowList>();
    list->reserve(rowsOf(source).size());
    for (int i = 0; i < rowCount(source); ++i) list->push_back(std::make_shared<Row>(rowAt(source, i)));
    return list;
}

// Dimensions as last indices, like findRowAndColumn.
struct Shape {
    // The value -1 stands for an empty dimension. A 3×2 matrix has lastRow 2 and lastColumn 1.
    int lastRow = -1;
    int lastColumn = -1;
    int rows() const { return lastRow + 1; }
    int columns() const { return lastColumn + 1; }
    bool operator==(const Shape& other) const {
        return lastRow == other.lastRow && lastColumn == other.lastColumn;
    }
    bool isSquare() const { return lastRow == lastColumn; }
};

// Reading the dimensions fails with a standard exception only for an operand
// without rows; the package reports that as a null matrix.
Shape readShape(const MatrixData& m) {
    // The column count comes from row 0 alone. A later row that is shorter passes here and raises
    // std::out_of_range when its missing element is read; extra elements of a longer row are
    // ignored.
    Shape shape;
    try {
        Matrix::findRowAndColumn(m, shape.lastRow, shape.lastColumn);
    } catch (const std::exception&) {
        throw MatrixNullException();
    }
    return shape;
}

// A private copy of an operand together with its dimensions.
struct WorkingCopy {
    MatrixData data;
    Shape shape;
};

WorkingCopy copyWithShape(const MatrixData& source) {
    WorkingCopy copy;
    // The copy is made inside the try block, so a missing row anywhere in the operand, not just
    // row 0, is reported as a null matrix.
    try {
        copy.data = deepCopy(source);
        Matrix::findRowAndColumn(copy.data, copy.shape.lastRow, copy.shape.lastColumn);
    } catch (const std::exception&) {
        throw MatrixNullException();
    }
    return copy;
}

// The result is new storage, separate from anything the element function reads, so an operand may
// appear on both sides of an operation without being overwritten halfway.
template <typename Element>
MatrixData build(int rows, int columns, Element element) {
    MatrixData result = zeros(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) at(result, i, j) = element(i, j);
    return result;
}

MatrixData squareDiagonal(int size, const std::vector<double>& diagonal) {
    MatrixData result = zeros(size, size);
    for (int i = 0; i < size; ++i) at(result, i, i) = diagonal.at(index(i));
    return result;
}

// Square working matrix of the Crout decomposition, stored flat. Its indices
// are in range by construction, which keeps the per-frame 8×8 solve cheap;
// the operand itself is read with bounds tests when it is copied in.
class CroutMatrix {
public:
    // Both factors are widened before multiplying, so the element count is not computed in int.
    explicit CroutMatrix(int size) : n(size), elements(index(size) * index(size)) {}

    static CroutMatrix copyOf(const MatrixData& source, int size) {
        CroutMatrix m(size);
        for (int i = 0; i < size; ++i) {
            const Row& row = rowAt(source, i);
            for (int j = 0; j < size; ++j) m(i, j) = row.at(index(j));
        }
        return m;
    }

    // Row-major position: with n = 3, element (2, 1) is at 2·3 + 1 = 7. Nothing is tested here, so
    // callers must keep both indices within 0 … n − 1.
    double& operator()(int i, int j) { return elements[index(i) * index(n) + index(j)]; }
    int size() const { return n; }

    // Exchanges full rows, including the multipliers already stored left of the diagonal, so that
    // the finished part of L follows the same permutation as the rest.
    void swapRows(int r1, int r2) {
        for (int j = 0; j < n; ++j) std::swap((*this)(r1, j), (*this)(r2, j));
    }

private:
    int n;
    std::vector<double> elements;
};

// Yields the reciprocal of each row's largest magnitude, so the row (2, -8, 4) gets 0.125. A row
// of zeros has no such reciprocal and makes the matrix singular.
std::vector<double> rowScales(CroutMatrix& a) {
    const int n = a.size();
    std::vector<double> scale(index(n));
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            const double magnitude = std::abs(a(i, j));
            if (magnitude > big) big = magnitude;
        }
        if (big == 0.0) throw MatrixSingularException();
        scale[index(i)] = 1.0 / big;
    }
    return scale;
}

// In-place Crout decomposition with implicit (row-scaled) partial pivoting;
// returns the pivot row chosen for every column.
std::vector<int> decomposeCrout(CroutMatrix& a) {
    constexpr double tinyPivot = 1e-20;
    const int n = a.size();
    std::vector<double> scale = rowScales(a);
    std::vector<int> perm(index(n));
    // Set once: a column whose candidates are all NaN keeps the last pivot row.
    int pivotRow = 0;
    for (int j = 0; j < n; ++j) {
        // Elements of U above the diagonal. Row 0 needs no reduction, hence the start at 1, and
        // ascending i ensures that the a(k, j) used here are already final.
        for (int i = 1; i < j; ++i) {
            double sum = a(i, j);
            for (int k = 0; k < i; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
        }
        double big = 0.0;
        // Elements on and below the diagonal are reduced but not yet divided, because the pivot is
        // chosen from these very values.
        for (int i = j; i < n; ++i) {
            double sum = a(i, j);
            for (int k = 0; k < j; ++k) sum -= a(i, k) * a(k, j);
            a(i, j) = sum;
            // Scaling judges a candidate relative to its own row. For rows (1, 1000) and (1, 1)
            // the merits in column 0 are 0.001 and 1, so the second row becomes the pivot although
            // both candidates are 1.
            const double merit = scale[index(i)] * std::abs(sum);
            // Ties go to the later row. The equality also makes a column of zero candidates select
            // a row at or below the diagonal, as every merit then equals the initial 0.
            if (merit >= big) {
                big = merit;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
            a.swapRows(pivotRow, j);
            // Only one direction is needed: the scale of the row moved up to j is not read again,
            // since later columns look for pivots below j.
            scale[index(pivotRow)] = scale[index(j)];
        }
        // Records the exchange made at step j, not the final place of a row.
        perm[index(j)] = pivotRow;
        if (j != n - 1) {
            // An exact zero would make the multipliers infinite or NaN; with the substitute they
            // are scaled by 1e20 instead.
            if (a(j, j) == 0.0) a(j, j) = tinyPivot;
            const double inversePivot = 1.0 / a(j, j);
            for (int i = j + 1; i < n; ++i) a(i, j) *= inversePivot;
        }
    }
    // The last column has no multipliers to divide and is skipped above, but substitute still
    // divides by its pivot. The index n − 1 requires n ≥ 1, which all callers check first.
    if (a(n - 1, n - 1) == 0.0) a(n - 1, n - 1) = tinyPivot;
    return perm;
}

// Solves in place, forward through L and then backward through U. For A with rows (0, 2) and (4,
// 0) and right side (6, 8), perm is (1, 1). The forward pass reorders x to (8, 6), and the
// backward pass gives 6 / 2 = 3 and 8 / 4 = 2, so x is (2, 3).
void substitute(CroutMatrix& a, const std::vector<int>& perm, std::vector<double>& x) {
    const int n = a.size();
    // Position of the first nonzero value met in the forward pass. Products with the zeros before
    // it are skipped.
    int first = -1;
    for (int i = 0; i < n; ++i) {
        // Replays exchange i on the fly: the value at q is taken out for this row, and the one
        // displaced from i moves to q to be used later.
        const std::size_t q = index(perm[index(i)]);
        double sum = x[q];
        x[q] = x[index(i)];
        if (first != -1) {
            for (int k = first; k < i; ++k) sum -= a(i, k) * x[index(k)];
        } else if (sum != 0.0) {
            first = i;
        }
        x[index(i)] = sum;
    }
    // The diagonal of L is an implied 1, so the forward pass had no division; U's diagonal is
    // stored and is divided out here.
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[index(i)];
        for (int k = i + 1; k < n; ++k) sum -= a(i, k) * x[index(k)];
        x[index(i)] = sum / a(i, i);
    }
}

Shape checkedSquareShape(const MatrixData& a) {
    const Shape shape = readShape(a);
    if (!shape.isSquare()) throw MatrixNotSquareException();
    return shape;
}

// Accepts 3×1 columns only, with last indices 2 and 0. A 1×3 row is rejected.
void checkIsVector3(const MatrixData& m) {
    const Shape shape = readShape(m);
    if (shape.lastRow != 2 || shape.lastColumn != 0) throw VectorDimensionException();
}

// Column operation used by inverse: adds column `from` to column `to`.
void addColumn(const MatrixData& m, int size, int from, int to) {
    for (int i = 0; i < size; ++i) at(m, i, to) += at(m, i, from);
}

// A pivot counts as unusable when it is at round-off level compared with the
// largest element of its row: dividing by it would amplify nothing but noise
// (an exact zero is the extreme case). Returns the later column whose element
// in row k is usable, or -1 when the pivot is fine or no column helps.
int repairColumnFor(const MatrixData& a, int size, int k) {
    constexpr double relativeTolerance = 1e-12;
    double largest = 0.0;
    for (int m = 0; m < size; ++m) largest = std::max(largest, std::abs(at(a, k, m)));
    // With a largest element of 4 the limit is 4e-12. In a row of zeros it is 0, and the strict
    // comparisons then find no usable column.
    const double tolerance = relativeTolerance * largest;
    if (std::abs(at(a, k, k)) > tolerance) return -1;
    // Earlier columns are not candidates: each holds a 1 in its own pivot row, and adding it would
    // destroy a zero already made in column k. Later columns are zero in all finished pivot rows.
    for (int m = k + 1; m < size; ++m)
        if (std::abs(at(a, k, m)) > tolerance) return m;
    return -1;
}

// Six digits after the point, so 0.5 becomes 0.500000.
std::string fixedText(double value) {
    return std::to_string(value);
}

}  // namespace

// --- object operations ---

Matrix::Matrix(int rows, int columns)
    : data(zeros(rows, columns)), numberRows(rows), numberColumns(columns) {}

// The source needs at least one row, because the column count is read from row 0; an empty list
// raises std::out_of_range.
Matrix::Matrix(const MatrixData& source)
    : data(deepCopy(source)),
      numberRows(rowCount(source)),
      numberColumns(static_cast<int>(rowAt(source, 0).size())) {}

// The counts are read from the member, because the parameter is empty once its storage has been
// moved out.
Matrix::Matrix(AdoptTag, MatrixData storage) : data(std::move(storage)) {
    numberRows = rowCount(data);
    numberColumns = static_cast<int>(rowAt(data, 0).size());
}

Matrix::~Matrix() {
    clearMatrixObject();
}

void Matrix::setMatrixValue(int row, int column, double value) {
    at(data, row, column) = value;
}

double Matrix::getMatrixValue(int row, int column) const {
    return at(data, row, column);
}

MatrixData Matrix::getMatrix() const {
    return data;
}

int Matrix::getNumberRows() const {
    return numberRows;
}

int Matrix::getNumberColumns() const {
    return numberColumns;
}

// The new storage is built before anything changes, so a negative count throws and leaves the
// matrix intact. Handles obtained earlier from getMatrix keep the old storage.
void Matrix::setNumberRows(int rows) {
    data = zeros(rows, numberColumns);
    numberRows = rows;
}

// After clearMatrixObject the row count is 0, so this call alone yields an empty list. The column
// count is remembered, and a following setNumberRows creates the full rows.
void Matrix::setNumberColumns(int columns) {
    data = zeros(numberRows, columns);
    numberColumns = columns;
}

void Matrix::clearMatrixObject() {
    data.reset();
    numberRows = 0;
    numberColumns = 0;
}

std::string Matrix::toString() const {
    return printMat(data);
}

// --- dimensions and elementwise operations ---

void Matrix::findRowAndColumn(const MatrixData& m, int& lastRow, int& lastColumn) {
    // The row count is stored before row 0 is touched, so for an empty list lastRow is already -1
    // when std::out_of_range is thrown.
    lastRow = rowCount(m) - 1;
    lastColumn = static_cast<int>(rowAt(m, 0).size()) - 1;
}

void Matrix::findRow(const MatrixData& m, int& lastRow) {
    lastRow = rowCount(m) - 1;
}

MatrixData Matrix::add(const MatrixData& a, const MatrixData& b) {
    const Shape shape = readShape(a);
    if (!(readShape(b) == shape)) throw MatrixDimensionException();
    return build(shape.rows(), shape.columns(),
                 [&](int i, int j) { return at(a, i, j) + at(b, i, j); });
}

MatrixData Matrix::subtract(const MatrixData& a, const MatrixData& b) {
    const Shape shape = readShape(a);
    if (!(readShape(b) == shape)) throw MatrixDimensionException();
    return build(shape.rows(), shape.columns(),
                 [&](int i, int j) { return at(a, i, j) - at(b, i, j); });
}

MatrixData Matrix::multiply(const MatrixData& a, const MatrixData& b) {
    const Shape left = readShape(a);
    const Shape right = readShape(b);
    // The inner dimensions must agree: 2×3 times 3×4 gives 2×4.
    if (left.columns() != right.rows()) throw MatrixDimensionException();
    return build(left.rows(), right.columns(), [&](int i, int j) {
        double sum = 0.0;
        for (int k = 0; k < left.columns(); ++k) sum += at(a, i, k) * at(b, k, j);
        return sum;
    });
}

MatrixData Matrix::transpose(const MatrixData& a) {
    const Shape shape = readShape(a);
    return build(shape.columns(), shape.rows(), [&](int i, int j) { return at(a, j, i); });
}

MatrixData Matrix::scalarMultiply(double s, const MatrixData& a) {
    const Shape shape = readShape(a);
    return build(shape.rows(), shape.columns(), [&](int i, int j) { return at(a, i, j) * s; });
}

// Divides each element directly, without forming 1/s first, so each result is rounded only once. A
// zero s is not rejected and follows floating-point rules, giving infinities or NaN.
MatrixData Matrix::scalarDivide(double s, const MatrixData& a) {
    const Shape shape = readShape(a);
    return build(shape.rows(), shape.columns(), [&](int i, int j) { return at(a, i, j) / s; });
}

bool Matrix::isEqual(const Matrix* m1, const Matrix* m2) {
    // The tolerance is absolute. Above a magnitude of 64, neighbouring doubles lie further apart
    // than this, so finite values there must be identical to count as equal.
    constexpr double tolerance = 1e-14;
    if (m1 == nullptr || m2 == nullptr) throw MatrixNullException();
    const Shape shape = readShape(m1->data);
    if (!(readShape(m2->data) == shape)) throw MatrixDimensionException();
    for (int i = 0; i < shape.rows(); ++i)
        for (int j = 0; j < shape.columns(); ++j)
            if (std::abs(at(m1->data, i, j) - at(m2->data, i, j)) > tolerance) return false;
    return true;
}

// Inherits the error behaviour of isEqual: comparing matrices of different shapes throws and does
// not return false.
bool operator==(const Matrix& m1, const Matrix& m2) {
    return Matrix::isEqual(&m1, &m2);
}

// --- linear solver ---

MatrixData Matrix::solveLinear(const MatrixData& a, const MatrixData& b) {
    const Shape shape = readShape(a);
    if (!shape.isSquare()) throw MatrixNotSquareException();
    const int n = shape.rows();
    // Reading row 0 of b is possible here because n is at least 1 once readShape has accepted a.
    if (rowCount(b) != n || rowAt(b, 0).size() != 1) throw MatrixDimensionException();

    CroutMatrix work = CroutMatrix::copyOf(a, n);
    std::vector<double> x(index(n));
    for (int i = 0; i < n; ++i) x[index(i)] = at(b, i, 0);

    const std::vector<int> perm = decomposeCrout(work);
    substitute(work, perm, x);

    MatrixData result = zeros(n, 1);
    for (int i = 0; i < n; ++i) at(result, i, 0) = x[index(i)];
    return result;
}

// The right side is taken by value and serves as the solution buffer, so the caller's vector stays
// as it was unless it is moved in.
std::vector<double> Matrix::solveLinearRows(const std::vector<double>& a, std::vector<double> b) {
    const std::size_t n = b.size();
    // Zero is tested first because the later tests divide by n. Quotient and remainder together
    // prove a.size() = n·n without computing a product that could overflow: 10 values with n = 3
    // pass the quotient test but leave remainder 1.
    if (n == 0 || n > static_cast<std::size_t>(std::numeric_limits<int>::max()) || a.size() / n != n ||
        a.size() % n != 0)
        throw MatrixDimensionException();
    const int size = static_cast<int>(n);
    CroutMatrix work(size);
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) work(i, j) = a[index(i) * n + index(j)];
    const std::vector<int> perm = decomposeCrout(work);
    substitute(work, perm, b);
    return b;
}

std::shared_ptr<Matrix> Matrix::solveLinear(const std::shared_ptr<Matrix>& a,
                                            const std::shared_ptr<Matrix>& b) {
    if (!a || !b) throw MatrixNullException();
    // The solution is fresh storage that nothing else holds, so the new
    // matrix can take it over instead of copying it again.
    return std::make_shared<Matrix>(AdoptTag{}, solveLinear(a->data, b->data));
}

// --- decompositions ---

double Matrix::det(const MatrixData& input) {
    WorkingCopy copy = copyWithShape(input);
    if (!copy.shape.isSquare()) throw MatrixNotSquareException();
    const MatrixData& a = copy.data;
    const int n = copy.shape.rows();
    double d = 1.0;
    for (int j = 0; j < n; ++j) {
        // A zero pivot is replaced by exchanging columns, each exchange flipping the sign. If the
        // rest of the row is zero as well, the determinant is 0. For rows (0, 2) and (3, 4) the
        // exchange gives (2, 0) and (4, 3), and the result is -1 · 2 · 3 = -6.
        if (at(a, j, j) == 0.0) {
            int k = j;
            while (k < n - 1 && at(a, j, k) == 0.0) ++k;
            if (at(a, j, k) == 0.0) return 0.0;
            // Rows above j are finished and not read again, so the exchange can start at row j.
            for (int r = j; r < n; ++r) std::swap(at(a, r, k), at(a, r, j));
            d = -d;
        }
        d = d * at(a, j, j);
        if (j < n - 1) {
            // Elements below the pivot are left uncleared: they serve as factors here, and later
            // steps do not read column j.
            for (int i = j + 1; i < n; ++i)
                for (int c = j + 1; c < n; ++c)
                    at(a, i, c) = at(a, i, c) - (at(a, j, c) / at(a, j, j)) * at(a, i, j);
        }
    }
    return d;
}

MatrixData Matrix::inverse(const MatrixData& input) {
    WorkingCopy copy = copyWithShape(input);
    if (!copy.shape.isSquare()) throw MatrixNotSquareException();
    // The determinant is taken from the untouched input on a copy of its own. Only an exact zero
    // is refused.
    if (det(input) == 0.0) throw MatrixDeterminentZeroException();
    const MatrixData& a = copy.data;
    const int n = copy.shape.rows();
    // Gauss–Jordan elimination by columns: every operation on a is repeated on r, so when a has
    // become the identity, r is the inverse.
    MatrixData r = identity(n);
    for (int k = 0; k < n; ++k) {
        // Without row exchanges a pivot may vanish although the matrix is
        // invertible; adding a later column to column k in both a and r
        // keeps a = input·r and gives a usable pivot.
        const int repair = repairColumnFor(a, n, k);
        if (repair >= 0) {
            addColumn(a, n, repair, k);
            addColumn(r, n, repair, k);
        }
        // The factor is saved first, because the loop below overwrites the pivot itself with 1.
        const double f = 1.0 / at(a, k, k);
        for (int i = 0; i < n; ++i) {
            at(a, i, k) *= f;
            at(r, i, k) *= f;
        }
        for (int m = 0; m < n; ++m) {
            // The pivot column must be left out, since subtracting it from itself would erase it.
            if (m == k) continue;
            // Saved before the loop, which sets this very element to t − 1·t = 0 when i reaches k.
            const double t = at(a, k, m);
            for (int i = 0; i < n; ++i) {
                at(a, i, m) = at(a, i, m) - at(a, i, k) * t;
                at(r, i, m) = at(r, i, m) - at(r, i, k) * t;
            }
        }
    }
    return r;
}

void Matrix::LU(const MatrixData& a, MatrixData& l, MatrixData& u, MatrixData& p) {
    const int n = checkedSquareShape(a).rows();
    CroutMatrix work = CroutMatrix::copyOf(a, n);
    const std::vector<int> perm = decomposeCrout(work);

    // The factored array holds both triangles: multipliers strictly below the diagonal belong to
    // L, whose unit diagonal is supplied here, and the rest is U.
    MatrixData lower = build(n, n, [&](int i, int j) {
        if (j < i) return work(i, j);
        return i == j ? 1.0 : 0.0;
    });
    MatrixData upper = build(n, n, [&](int i, int j) { return j >= i ? work(i, j) : 0.0; });
    MatrixData permutation = identity(n);
    // Applies the exchanges in the order they were made. For n = 3 and perm (2, 2, 2), the
    // identity's rows 0, 1, 2 end up in the order 2, 0, 1. An entry equal to j swaps a row with
    // itself and changes nothing.
    for (int j = 0; j < n; ++j) swapRows(permutation, j, perm[index(j)]);
    l = std::move(lower);
    u = std::move(upper);
    p = std::move(permutation);
}

void Matrix::singularValueDecomposition(const MatrixData& a, MatrixData& w, MatrixData& u,
                                        MatrixData& v) {
    const Shape shape = readShape(a);
    // A 2×3 operand is worked as 3×3. The work array starts as zeros, so copying only the existing
    // elements leaves the padding in place.
    const int size = std::max(shape.rows(), shape.columns());
    GolubReinsch::Square work(size);
    for (int i = 0; i < shape.rows(); ++i)
        for (int j = 0; j < shape.columns(); ++j) work(i + 1, j + 1) = at(a, i, j);

    GolubReinsch::Diagonal singular(size);
    GolubReinsch::Square right(size);
    // The operand's copy in work is overwritten with U, which is why newU is read from it below.
    GolubReinsch::decompose(work, size, singular, right);

    std::vector<double> diagonal(index(size));
    for (int i = 0; i < size; ++i) diagonal[index(i)] = singular[i + 1];
    MatrixData newW = squareDiagonal(size, diagonal);
    MatrixData newU = build(size, size, [&](int i, int j) { return work(i + 1, j + 1); });
    MatrixData newV = build(size, size, [&](int i, int j) { return right(i + 1, j + 1); });
    w = std::move(newW);
    u = std::move(newU);
    v = std::move(newV);
}

int Matrix::rank(const MatrixData& a) {
    // An absolute limit, unlike the one in pinv: multiplying a matrix by a small factor can lower
    // the count.
    constexpr double threshold = 2.2204e-16;
    MatrixData w, u, v;
    singularValueDecomposition(a, w, u, v);
    int count = 0;
    for (int i = 0; i < rowCount(w); ++i)
        if (std::abs(at(w, i, i)) > threshold) ++count;
    return count;
}

MatrixData Matrix::pinv(const MatrixData& a) {
    constexpr double epsilon = 2.2204e-16;
    const Shape shape = readShape(a);
    const int m = shape.rows();
    const int n = shape.columns();
    MatrixData w, u, v;
    singularValueDecomposition(a, w, u, v);

    double largest = at(w, 0, 0);
    for (int i = 1; i < rowCount(w); ++i)
        if (at(w, i, i) > largest) largest = at(w, i, i);
    // Singular values up to this limit are treated as zero, scaled by the larger dimension and the
    // largest value. For a 2×3 matrix with largest value 10 it is 3 · 10 · 2.2204e-16 =
    // 6.6612e-15.
    const double tolerance = static_cast<double>(m > n ? m : n) * largest * epsilon;

    const MatrixData s = build(n, n, [&](int i, int j) { return i == j ? at(w, i, i) : 0.0; });
    // Forms U times the inverted diagonal. Off-diagonal zeros and negligible singular values fail
    // the strict comparison, so they contribute nothing and are never divided by.
    const MatrixData t1 = build(m, n, [&](int i, int k) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            if (at(s, j, k) > tolerance) sum += at(u, i, j) * (1.0 / at(s, j, k));
        return sum;
    });
    // Multiplies by the transpose of V, hence the index order (k, j). The m×n product is the
    // transpose of the pseudo-inverse, so the return statement turns it into n×m.
    const MatrixData t2 = build(m, n, [&](int i, int k) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += at(t1, i, j) * at(v, k, j);
        return sum;
    });
    return transpose(t2);
}

// Cyclic Jacobi method: each rotation zeroes one element above the diagonal, and sweeps repeat
// until all of them are zero. The same rotations applied to the identity build the eigenvectors.
void Matrix::eigen(const MatrixData& input, MatrixData& d, MatrixData& v) {
    constexpr int maximumSweeps = 50;
    WorkingCopy copy = copyWithShape(input);
    if (!copy.shape.isSquare()) throw MatrixNotSquareException();
    const MatrixData& a = copy.data;
    const int n = copy.shape.rows();
    const int lastIndex = copy.shape.lastRow;

    MatrixData vectors = identity(n);
    std::vector<double> values(index(n));
    // During a sweep, b keeps the diagonal from its start and z collects the changes, while values
    // holds the running diagonal that the rotations use.
    std::vector<double> b(index(n));
    std::vector<double> z(index(n), 0.0);
    for (int i = 0; i < n; ++i) values[index(i)] = b[index(i)] = at(a, i, i);
    auto dv = [&values](int i) -> double& { return values.at(index(i)); };

    bool converged = false;
    for (int sweep = 1; sweep <= maximumSweeps && !converged; ++sweep) {
        double sm = 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) sm += std::abs(at(a, p, q));
        // For a 1×1 matrix the sum is empty, so the loop ends here before the threshold below
        // would divide by lastIndex² = 0.
        if (sm == 0.0) {
            converged = true;
            break;
        }
        // The first three sweeps rotate only the larger elements. With n = 3 and a sum of 6 the
        // limit is 0.2 · 6 / 4 = 0.3. From the fourth sweep on, any nonzero element qualifies.
        const double threshold =
            sweep < 4 ? 0.2 * sm / static_cast<double>(lastIndex * lastIndex) : 0.0;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                double g = 100.0 * std::abs(at(a, p, q));
                // In late sweeps an element so small that even a hundredfold of it does not change
                // either diagonal value is set to zero without a rotation. This lets the sum reach
                // exactly 0.
                if (sweep > 4 && std::abs(dv(p)) + g == std::abs(dv(p)) &&
                    std::abs(dv(q)) + g == std::abs(dv(q))) {
                    at(a, p, q) = 0.0;
                } else if (std::abs(at(a, p, q)) > threshold) {
                    double h = dv(q) - dv(p);
                    double t = 0.0;
                    // When h dwarfs the element, the quotient is accurate enough and avoids
                    // squaring a huge theta.
                    if (std::abs(h) + g == std::abs(h)) {
                        t = at(a, p, q) / h;
                    } else {
                        // Takes the smaller root of t² + 2·theta·t − 1 = 0, which keeps the
                        // rotation within 45 degrees. For diagonal values 2 and 2 with element 1,
                        // theta is 0 and t is 1, so the diagonal becomes 1 and 3.
                        const double theta = 0.5 * h / at(a, p, q);
                        t = 1.0 / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                        if (theta < 0.0) t = -t;
                    }
                    const double c = 1.0 / std::sqrt(t * t + 1.0);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    // From here h is the amount that moves from one diagonal value to the other,
                    // no longer their difference.
                    h = t * at(a, p, q);
                    z[index(p)] -= h;
                    z[index(q)] += h;
                    dv(p) -= h;
                    dv(q) += h;
                    at(a, p, q) = 0.0;
                    // The three ranges, before p, between p and q and after q, choose the indices
                    // so that only elements above the diagonal are touched. The vectors have no
                    // such symmetry and are rotated over all rows.
                    for (int j = 0; j < p; ++j) rot(g, h, s, tau, a, j, p, j, q);
                    for (int j = p + 1; j < q; ++j) rot(g, h, s, tau, a, p, j, j, q);
                    for (int j = q + 1; j < n; ++j) rot(g, h, s, tau, a, p, j, q, j);
                    for (int j = 0; j < n; ++j) rot(g, h, s, tau, vectors, j, p, j, q);
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            // Adding the sweep's total change to the saved diagonal replaces the running values,
            // which limits the round-off gathered by many small updates.
            b[index(i)] += z[index(i)];
            values[index(i)] = b[index(i)];
            z[index(i)] = 0.0;
        }
    }
    // Running out of sweeps does not throw; the outputs then receive the last approximation.
    if (!converged) std::cout << "Too many iterations in routine jacobi " << std::endl;

    // The values keep their diagonal order and are not sorted, so entry i still matches column i
    // of the vectors.
    MatrixData newD = build(n, 1, [&](int i, int) { return values[index(i)]; });
    d = std::move(newD);
    v = std::move(vectors);
}

// --- vectors and small helpers ---

MatrixData Matrix::crossProduct(const MatrixData& a, const MatrixData& b) {
    checkIsVector3(a);
    checkIsVector3(b);
    const double a0 = at(a, 0, 0), a1 = at(a, 1, 0), a2 = at(a, 2, 0);
    const double b0 = at(b, 0, 0), b1 = at(b, 1, 0), b2 = at(b, 2, 0);
    const double product[3] = {a1 * b2 - a2 * b1, a2 * b0 - a0 * b2, a0 * b1 - a1 * b0};
    return build(3, 1, [&](int i, int) { return product[i]; });
}

double Matrix::dotProduct(const MatrixData& a, const MatrixData& b) {
    checkIsVector3(a);
    checkIsVector3(b);
    return (at(a, 0, 0) * at(b, 0, 0) + at(a, 1, 0) * at(b, 1, 0)) + at(a, 2, 0) * at(b, 2, 0);
}

double Matrix::vectorMagnitude(const MatrixData& a) {
    checkIsVector3(a);
    const double a0 = at(a, 0, 0), a1 = at(a, 1, 0), a2 = at(a, 2, 0);
    return std::sqrt((a0 * a0 + a1 * a1) + a2 * a2);
}

MatrixData Matrix::identity(int size) {
    return build(size, size, [](int i, int j) { return i == j ? 1.0 : 0.0; });
}

void Matrix::swapRows(const MatrixData& m, int row1, int row2) {
    const int length = rowCount(m);
    // Without rows there is no last element, and length − 1 would be an invalid index.
    if (length == 0) return;
    // Touch the last element of both rows first so that a bad index leaves
    // the matrix unchanged.
    at(m, row1, length - 1);
    at(m, row2, length - 1);
    for (int e = 0; e < length; ++e) std::swap(at(m, row1, e), at(m, row2, e));
}

void Matrix::rot(double g, double h, double s, double tau, const MatrixData& m, int i, int j,
                 int k, int l) {
    // The incoming g and h are ignored and serve as local storage. Both elements must be read
    // before either is written, as each new value depends on both old ones.
    g = at(m, i, j);
    h = at(m, k, l);
    // With tau = s / (1 + c) this equals c·g − s·h, and the next line equals c·h + s·g. Written as
    // a correction to the old value, it loses less to rounding.
    at(m, i, j) = g - s * (h + g * tau);
    at(m, k, l) = h + s * (g - h * tau);
}

// Gives the magnitude of a the sign of b, with zero counting as positive: sign(-3, 0) is 3 and
// sign(3, -2) is -3.
double Matrix::sign(double a, double b) {
    return b >= 0.0 ? std::abs(a) : -std::abs(a);
}

// Factoring out the larger magnitude keeps the squared ratio at most 1. For 3 and 4 this is 4 ·
// sqrt(1 + 0.5625) = 5.
double Matrix::PYTHAG(double a, double b) {
    const double p = std::abs(a);
    const double q = std::abs(b);
    if (p > q) return p * std::sqrt(1.0 + SQR(q / p));
    // Reached with q = 0 only when both arguments are zero, where the ratio below would be 0 / 0.
    if (q == 0.0) return 0.0;
    return q * std::sqrt(1.0 + SQR(p / q));
}

double Matrix::SQR(double x) {
    return x * x;
}

std::string Matrix::printMat(const MatrixData& m) {
    const Shape shape = readShape(m);
    // A first pass finds the longest text of each column, because the padding of the first row
    // already depends on all later rows.
    std::vector<std::size_t> widths(index(shape.columns()), 0);
    for (int i = 0; i < shape.rows(); ++i)
        for (int j = 0; j < shape.columns(); ++j)
            widths[index(j)] = std::max(widths[index(j)], fixedText(at(m, i, j)).size());

    std::string out;
    for (int i = 0; i < shape.rows(); ++i) {
        // The line break precedes every row but the first, so the text does not end with one.
        if (i > 0) out += '\n';
        for (int j = 0; j < shape.columns(); ++j) {
            const std::string text = fixedText(at(m, i, j));
            // Two blanks per missing character, one more for a minus sign, so
            // that 1.0 and -1.0 occupy the same width.
            out.append(2 * (widths[index(j)] - text.size()), ' ');
            if (text.front() == '-') out += ' ';
            out += "  ";
            out += text;
        }
    }
    return out;
}

}  // namespace Aztec::Math
