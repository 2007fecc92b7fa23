/*
 * Keeps the destructor and text out of line; what() returns a literal, valid after the exception
 * is destroyed.
 */
#include "matrix/MatrixDeterminentZeroException.h"

namespace Aztec::Math {

MatrixDeterminentZeroException::~MatrixDeterminentZeroException() = default;

const char* MatrixDeterminentZeroException::what() const noexcept {
    return "Determinent of matrix equals zero, inverse can't be found !";
}

}  // namespace Aztec::Math
