#include <gtest/gtest.h>

#include "core/math/Basic.h"

namespace AztecCore::Math {
namespace {

TEST(BasicTest, ClipTestsLowerBoundFirst) {
    struct Case {
        int value, low, high, expected;
    };
    const Case cases[] = {
        {5, 0, 3, 3}, {-1, 0, 3, 0}, {2, 0, 3, 2}, {0, 0, 3, 0}, {3, 0, 3, 3},
        // Inverted bounds: below low gives low, everything else high.
        {5, 4, 2, 2}, {1, 4, 2, 4}, {3, 4, 2, 4}, {4, 4, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Basic::clip(c.value, c.low, c.high), c.expected)
            << c.value << " in [" << c.low << ", " << c.high << "]";
}

}  // namespace
}  // namespace AztecCore::Math
