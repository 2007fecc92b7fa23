#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "matrix/MatrixData.h"

namespace Aztec::Math {

// Dense matrix of doubles. Most operations are class-level functions on
// MatrixData that return fresh storage and leave their operands unchanged.
// Every element access is bounds-tested (std::out_of_range); an operand with
// no rows or without storage raises MatrixNullException.
class Matrix {
public:
    Matrix(int rows, int columns);
    // Deep copy: every row gets its own copy.
    explicit Matrix(const MatrixData& source);
    ~Matrix();

    void setMatrixValue(int row, int column, double value);
    double getMatrixValue(int row, int column) const;
    // Shares this matrix's storage: writes through either handle show in both.
    MatrixData getMatrix() const;
    int getNumberRows() const;
    int getNumberColumns() const;
    // Both discard the contents and rebuild the storage as zeros.
    void setNumberRows(int rows);
    void setNumberColumns(int columns);
    // Drops this matrix's handle on the storage; other handles keep the rows.
    void clearMatrixObject();
    std::string toString() const;

    // Last indices (count − 1), not counts.
    static void findRowAndColumn(const MatrixData& m, int& lastRow, int& lastColumn);
    static void findRow(const MatrixData& m, int& lastRow);

    static MatrixData add(const MatrixData& a, const MatrixData& b);
    static MatrixData subtract(const MatrixData& a, const MatrixData& b);
    static MatrixData multiply(const MatrixData& a, const MatrixData& b);
    static MatrixData transpose(const MatrixData& a);
    static MatrixData scalarMultiply(double s, const MatrixData& a);
    static MatrixData scalarDivide(double s, const MatrixData& a);
    // Elements equal to within 1e-14; a shape mismatch is an error.
    static bool isEqual(const Matrix* m1, const Matrix* m2);

    // X with A·X = B for square A and an n×1 column B, by Crout LU with
    // implicit row-scaled partial pivoting. Zero pivots are replaced by
    // 1e-20, so a singular system without a zero row is not reported.
    static MatrixData solveLinear(const MatrixData& a, const MatrixData& b);
    static std::shared_ptr<Matrix> solveLinear(const std::shared_ptr<Matrix>& a,
                                               const std::shared_ptr<Matrix>& b);
    // The same for A given row by row as n·n values and B as its n values,
    // without building matrices. Other sizes throw MatrixDimensionException.
    static std::vector<double> solveLinearRows(const std::vector<double>& a, std::vector<double> b);

    static double det(const MatrixData& a);
    static MatrixData inverse(const MatrixData& a);
    // P·A = L·U.
    static void LU(const MatrixData& a, MatrixData& l, MatrixData& u, MatrixData& p);
    // A = U·W·Vᵀ on A padded with zeros to N×N, N = max(rows, columns). The
    // singular values are not sorted.
    static void singularValueDecomposition(const MatrixData& a, MatrixData& w, MatrixData& u,
                                           MatrixData& v);
    static int rank(const MatrixData& a);
    static MatrixData pinv(const MatrixData& a);
    // Eigenvalues d (n×1) and eigenvectors v (column i belongs to d(i)) of a
    // real symmetric matrix; only the upper triangle is read.
    static void eigen(const MatrixData& a, MatrixData& d, MatrixData& v);

    static MatrixData crossProduct(const MatrixData& a, const MatrixData& b);
    static double dotProduct(const MatrixData& a, const MatrixData& b);
    static double vectorMagnitude(const MatrixData& a);

    static MatrixData identity(int size);
    // In place; exchanges elements 0 … rows(m) − 1 of the two rows.
    static void swapRows(const MatrixData& m, int row1, int row2);
    // One Jacobi rotation step on m(i,j) and m(k,l), in place.
    static void rot(double g, double h, double s, double tau, const MatrixData& m, int i, int j,
                    int k, int l);
    static double sign(double a, double b);
    // sqrt(a² + b²) without destructive overflow.
    static double PYTHAG(double a, double b);
    static double SQR(double x);
    static std::string printMat(const MatrixData& m);

private:
    struct AdoptTag {
        explicit AdoptTag() = default;
    };

public:
    // Takes over freshly built storage without copying it (internal use).
    Matrix(AdoptTag, MatrixData storage);

private:
    MatrixData data;
    std::int32_t numberRows = 0;
    std::int32_t numberColumns = 0;
};

bool operator==(const Matrix& m1, const Matrix& m2);

}  // namespace Aztec::Math
