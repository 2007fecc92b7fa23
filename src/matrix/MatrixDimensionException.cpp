/*
 * Supplies a fixed text from a string literal, so what() allocates nothing and cannot fail.
 */
#include "matrix/MatrixDimensionException.h"

namespace Aztec::Math {

MatrixDimensionException::~MatrixDimensionException() = default;

const char* MatrixDimensionException::what() const noexcept {
    return "Dimension of the two matrices not suitable for this operation !";
}

}  // namespace Aztec::Math
