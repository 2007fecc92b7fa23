#pragma once

#include <cstdint>

namespace AztecCore::Math {

class Basic {
public:
    // The lower bound is tested first: with low > high, values below low give
    // low and all others give high.
    static int clip(int value, int low, int high);

    // Truncation toward zero that saturates at the 32-bit limits and maps
    // not-a-number to 0, so that degenerate geometry never makes the
    // conversion undefined.
    static std::int32_t truncate(double value);
};

}  // namespace AztecCore::Math
