#pragma once

#include <exception>

namespace Aztec::Math {

// Derives privately: a handler for std::exception does not catch it.
class MatrixNullException : private std::exception {
public:
    MatrixNullException() = default;
    ~MatrixNullException() override;
    const char* what() const noexcept override;
};

}  // namespace Aztec::Math
