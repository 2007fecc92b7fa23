/*
 * what() returns a literal, so its pointer remains usable once the handler has ended.
 */
#include "matrix/VectorDimensionException.h"

namespace Aztec::Math {

VectorDimensionException::~VectorDimensionException() = default;

const char* VectorDimensionException::what() const noexcept {
    return "Matrix is singular this operation cannot continue !";
}

}  // namespace Aztec::Math
