/*
 * Narrows numbers into a permitted range without ever overflowing.
 */
#include "core/math/Basic.h"

#include <cmath>
#include <limits>

namespace AztecCore::Math {

int Basic::clip(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

std::int32_t Basic::truncate(double value) {
    // Not-a-number fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    // From here on the cast sees only values strictly inside the 32-bit range.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace AztecCore::Math
