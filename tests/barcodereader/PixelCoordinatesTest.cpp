#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/barcode/PixelCoordinates.h"

namespace {

using AztecCore::Barcode::PixelCoordinates;

// The hot loops' rounding must give std::lround's result to the bit: halves away from
// zero, the doubles next to every half, both signs, and the magnitudes where the
// library takes over again.
TEST(PixelCoordinates, RoundHalfAwayIsTheLibrarysRounding) {
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                  999999999.5, -999999999.5, 1e9, -1e9, 1e9 + 0.5, 123456.75, -7.25};
    for (double half = -1000.5; half <= 1000.5; half += 1.0) {
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, half * 2.0));
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> wide(-2e9, 2e9);
    std::uniform_real_distribution<double> narrow(-3.0, 3.0);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(wide(random));
        values.push_back(narrow(random));
    }
    const double longRange = static_cast<double>(std::numeric_limits<long>::max());
    for (double v : values) {
        if (!(std::fabs(v) < longRange)) continue;
        EXPECT_EQ(PixelCoordinates::roundHalfAway(v), std::lround(v)) << v;
    }
}

}  // namespace
