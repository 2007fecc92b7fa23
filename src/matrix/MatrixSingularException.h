#pragma once

#include <exception>

namespace Aztec::Math {

// Derives privately: a handler for std::exception does not catch it.
class MatrixSingularException : private std::exception {
public:
    MatrixSingularException() = default;
    ~MatrixSingularException() override;
    const char* what() const noexcept override;
};

}  // namespace Aztec::Math
