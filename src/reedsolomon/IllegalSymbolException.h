#pragma once

#include <exception>

namespace Aztec {
namespace ReedSolomon {

// A corrected data codeword that breaks the bit-stuffing rule.
class IllegalSymbolException : public std::exception {
public:
    // message must have static lifetime: it is kept, not copied.
    explicit IllegalSymbolException(const char* message) noexcept : message(message) {}

    const char* what() const noexcept override { return message; }

private:
    const char* message;
};

}  // namespace ReedSolomon
}  // namespace Aztec
