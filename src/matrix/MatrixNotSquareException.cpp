/*
 * The text is a literal with static lifetime, so callers may keep the pointer from what().
 */
#include "matrix/MatrixNotSquareException.h"

namespace Aztec::Math {

MatrixNotSquareException::~MatrixNotSquareException() = default;

const char* MatrixNotSquareException::what() const noexcept {
    return "To do this operation, matrix must be a square matrix !";
}

}  // namespace Aztec::Math
