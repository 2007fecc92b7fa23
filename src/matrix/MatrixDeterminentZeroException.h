#pragma once

#include <exception>

namespace Aztec::Math {

// Derives privately: a handler for std::exception does not catch it.
class MatrixDeterminentZeroException : private std::exception {
public:
    MatrixDeterminentZeroException() = default;
    ~MatrixDeterminentZeroException() override;
    const char* what() const noexcept override;
};

}  // namespace Aztec::Math
