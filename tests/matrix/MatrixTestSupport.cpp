/*
 * Builds small matrices for the tests and reads them back without going through the Matrix class,
 * so a fault there cannot hide itself in the expected values. The builders return fresh storage
 * that shares no rows with other matrices. The readers expect a non-null handle.
 */
#include "MatrixTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Aztec::Math::Testing {

// Row lengths are not compared, which lets tests build ragged matrices on purpose.
MatrixData fromRows(std::initializer_list<std::initializer_list<double>> rows) {
    auto data = std::make_shared<std::vector<std::shared_ptr<std::vector<double>>>>();
    for (const auto& row : rows) data->push_back(std::make_shared<std::vector<double>>(row));
    return data;
}

// Values are drawn row by row, so the same seed and shape repeat the same matrix within one build.
MatrixData randomMatrix(int rows, int columns, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    auto data = std::make_shared<std::vector<std::shared_ptr<std::vector<double>>>>();
    for (int i = 0; i < rows; ++i) {
        auto row = std::make_shared<std::vector<double>>();
        for (int j = 0; j < columns; ++j) row->push_back(value(random));
        data->push_back(row);
    }
    return data;
}

MatrixData withoutRows() {
    return std::make_shared<std::vector<std::shared_ptr<std::vector<double>>>>();
}

double element(const MatrixData& m, int row, int column) {
    return m->at(static_cast<std::size_t>(row))->at(static_cast<std::size_t>(column));
}

int rowsOf(const MatrixData& m) {
    return static_cast<int>(m->size());
}

// The first row's length stands for all rows.
int columnsOf(const MatrixData& m) {
    return m->empty() ? 0 : static_cast<int>(m->at(0)->size());
}

double maxDifference(const MatrixData& a, const MatrixData& b) {
    // Checked first, since the loops below take their bounds from a alone.
    if (rowsOf(a) != rowsOf(b) || columnsOf(a) != columnsOf(b))
        throw std::invalid_argument("shapes differ: " + describe(a) + " vs " + describe(b));
    double largest = 0.0;
    for (int i = 0; i < rowsOf(a); ++i)
        for (int j = 0; j < columnsOf(a); ++j)
            largest = std::max(largest, std::abs(element(a, i, j) - element(b, i, j)));
    return largest;
}

MatrixData padded(const MatrixData& m, int size) {
    auto data = std::make_shared<std::vector<std::shared_ptr<std::vector<double>>>>();
    for (int i = 0; i < size; ++i) {
        auto row = std::make_shared<std::vector<double>>(static_cast<std::size_t>(size), 0.0);
        // Rows and columns of m at or beyond size are dropped, so a smaller size crops instead of
        // padding.
        for (int j = 0; j < size; ++j)
            if (i < rowsOf(m) && j < columnsOf(m)) (*row)[static_cast<std::size_t>(j)] = element(m, i, j);
        data->push_back(row);
    }
    return data;
}

// Gives one line such as "[1, 2; 3, 4]".
std::string describe(const MatrixData& m) {
    std::ostringstream out;
    out << "[";
    for (int i = 0; i < rowsOf(m); ++i) {
        out << (i ? "; " : "");
        for (int j = 0; j < columnsOf(m); ++j) out << (j ? ", " : "") << element(m, i, j);
    }
    out << "]";
    return out.str();
}

}  // namespace Aztec::Math::Testing
