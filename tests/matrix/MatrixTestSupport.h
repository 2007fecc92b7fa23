#pragma once

#include <initializer_list>
#include <string>

#include "matrix/MatrixData.h"

namespace Aztec::Math::Testing {

MatrixData fromRows(std::initializer_list<std::initializer_list<double>> rows);
MatrixData randomMatrix(int rows, int columns, unsigned seed);
// A storage with no rows (but a valid handle).
MatrixData withoutRows();
double element(const MatrixData& m, int row, int column);
int rowsOf(const MatrixData& m);
int columnsOf(const MatrixData& m);
// Largest absolute elementwise difference; shapes must agree.
double maxDifference(const MatrixData& a, const MatrixData& b);
// m padded with zeros to size × size.
MatrixData padded(const MatrixData& m, int size);
std::string describe(const MatrixData& m);

}  // namespace Aztec::Math::Testing
