#pragma once

#include <memory>
#include <vector>

namespace Aztec::Math {

// Matrix storage: a shared list of shared rows, row-major. The dimensions are
// always read as (number of rows, length of row 0).
using MatrixData = std::shared_ptr<std::vector<std::shared_ptr<std::vector<double>>>>;

}  // namespace Aztec::Math
