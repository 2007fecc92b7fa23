/*
 * Checks that four exception types derive from std::exception and report the very message pointer
 * they were built from, even after a copy. One template holds the checks and is run for each type.
 */
#include <gtest/gtest.h>

#include <exception>
#include <type_traits>

#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/IllegalArgumentException.h"
#include "reedsolomon/IllegalSymbolException.h"
#include "reedsolomon/ReedSolomonException.h"

namespace Aztec {
namespace ReedSolomon {
namespace {

template <typename E>
void expectKeepsMessagePointer() {
    static_assert(std::is_base_of<std::exception, E>::value, "must be a std::exception");
    // Static storage keeps the text alive for exceptions that hold just its address.
    static const char text[] = "some text";
    const E e(text);
    // Going through the base proves that what() is overridden, as a handler for std::exception
    // needs.
    const std::exception& base = e;
    EXPECT_EQ(base.what(), text);  // the pointer itself, not a copy of the text
    const E copy(e);
    EXPECT_EQ(copy.what(), text);
}

TEST(ExceptionsTest, KeepTheStaticMessageAndReportItThroughStdException) {
    expectKeepsMessagePointer<IllegalArgumentException>();
    expectKeepsMessagePointer<ArithmeticException>();
    expectKeepsMessagePointer<ReedSolomonException>();
    expectKeepsMessagePointer<IllegalSymbolException>();
}

TEST(ExceptionsTest, ArithmeticExceptionHasADefaultMessage) {
    EXPECT_STREQ(ArithmeticException().what(), "Arithmetic Exception");
}

}  // namespace
}  // namespace ReedSolomon
}  // namespace Aztec
