#pragma once

#include <exception>

namespace Aztec::Math {

// Derives privately: a handler for std::exception does not catch it.
class VectorDimensionException : private std::exception {
public:
    VectorDimensionException() = default;
    ~VectorDimensionException() override;
    const char* what() const noexcept override;
};

}  // namespace Aztec::Math
