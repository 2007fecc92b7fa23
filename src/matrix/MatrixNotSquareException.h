#pragma once

#include <exception>

namespace Aztec::Math {

// Derives privately: a handler for std::exception does not catch it.
class MatrixNotSquareException : private std::exception {
public:
    MatrixNotSquareException() = default;
    ~MatrixNotSquareException() override;
    const char* what() const noexcept override;
};

}  // namespace Aztec::Math
