/*
 * what() returns the thrower's own pointer, so that text must outlive the exception.
 */
#include "matrix/MatrixLibraryExceptions.h"

namespace Aztec::Math {

MatrixLibraryExceptions::~MatrixLibraryExceptions() = default;

const char* MatrixLibraryExceptions::what() const noexcept {
    return message;
}

}  // namespace Aztec::Math
