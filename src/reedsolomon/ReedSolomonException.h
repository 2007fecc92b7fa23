#pragma once

#include <exception>

namespace Aztec {
namespace ReedSolomon {

// A block that the Reed–Solomon decoder cannot correct, mostly because it
// holds more errors than its check codewords can repair.
class ReedSolomonException : public std::exception {
public:
    // message must have static lifetime: it is kept, not copied.
    explicit ReedSolomonException(const char* message) noexcept : message(message) {}

    const char* what() const noexcept override { return message; }

private:
    const char* message;
};

}  // namespace ReedSolomon
}  // namespace Aztec
