#pragma once

#include <exception>

namespace Aztec::Math {

// Carries a message chosen by the thrower; the text is not copied.
class MatrixLibraryExceptions : private std::exception {
public:
    explicit MatrixLibraryExceptions(const char* message) : message(message) {}
    ~MatrixLibraryExceptions() override;
    const char* what() const noexcept override;

private:
    const char* message;
};

}  // namespace Aztec::Math
