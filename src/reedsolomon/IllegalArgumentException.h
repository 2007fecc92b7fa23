#pragma once

#include <exception>

namespace Aztec {
namespace ReedSolomon {

// An argument that a field or polynomial operation cannot take: an empty
// coefficient list, a negative degree, operands of different fields, a
// division by the zero polynomial, the logarithm of 0.
class IllegalArgumentException : public std::exception {
public:
    // message must have static lifetime: it is kept, not copied.
    explicit IllegalArgumentException(const char* message) noexcept : message(message) {}

    const char* what() const noexcept override { return message; }

private:
    const char* message;
};

}  // namespace ReedSolomon
}  // namespace Aztec
