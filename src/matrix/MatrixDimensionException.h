#pragma once

#include <exception>

namespace Aztec::Math {

// Derives privately: a handler for std::exception does not catch it.
class MatrixDimensionException : private std::exception {
public:
    MatrixDimensionException() = default;
    ~MatrixDimensionException() override;
    const char* what() const noexcept override;
};

}  // namespace Aztec::Math
