/*
 * Holds no state of its own; what() gives the same literal for every instance.
 */
#include "matrix/MatrixNullException.h"

namespace Aztec::Math {

MatrixNullException::~MatrixNullException() = default;

const char* MatrixNullException::what() const noexcept {
    return "To do this operation, matrix can not be null";
}

}  // namespace Aztec::Math
