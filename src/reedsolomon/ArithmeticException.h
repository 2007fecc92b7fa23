#pragma once

#include <exception>

namespace Aztec {
namespace ReedSolomon {

// An operation without a result in the field: the inverse of 0.
class ArithmeticException : public std::exception {
public:
    ArithmeticException() noexcept : message("Arithmetic Exception") {}
    // message must have static lifetime: it is kept, not copied.
    explicit ArithmeticException(const char* message) noexcept : message(message) {}

    const char* what() const noexcept override { return message; }

private:
    const char* message;
};

}  // namespace ReedSolomon
}  // namespace Aztec
