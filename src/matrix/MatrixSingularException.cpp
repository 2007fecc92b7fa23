/*
 * Pairs an out-of-line destructor with a constant message that needs no storage in the object.
 */
#include "matrix/MatrixSingularException.h"

namespace Aztec::Math {

MatrixSingularException::~MatrixSingularException() = default;

const char* MatrixSingularException::what() const noexcept {
    return "Matrix is singular this operation cannot continue !";
}

}  // namespace Aztec::Math
