#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/math/Basic.h"

namespace AztecCore {
namespace Barcode {

// The integer arithmetic of image positions that every stage shares: positions come from
// mappings that can be degenerate and from offsets that can overflow, and must read as
// "outside" or be clamped, never be undefined behaviour.
class PixelCoordinates {
public:
    // Where a non-finite or out-of-range position lands: far outside any image, with room
    // for the small offsets the scans add to it.
    static constexpr std::int32_t outside = std::numeric_limits<std::int32_t>::min() / 2;

    // Truncation toward zero of an image coordinate; NaN and infinities land at `outside`.
    static std::int32_t truncate(double v) {
        if (!(v > -2147483649.0 && v < 2147483648.0)) return outside;
        return static_cast<std::int32_t>(v);
    }
    // std::lround(v) (halves away from zero) without the library call, for the hot loops
    // of pixel arithmetic; the library takes magnitudes of 10^9 and up (beyond a 32-bit
    // long, where the cast below would be undefined), NaN included.
    static long roundHalfAway(double v) {
        if (!(v > -1e9 && v < 1e9)) return std::lround(v);
        long i = static_cast<long>(v);
        const double fraction = v - static_cast<double>(i);  // exact at these magnitudes
        if (fraction >= 0.5) ++i;
        else if (fraction <= -0.5) --i;
        return i;
    }
    // v clamped into the 32-bit range.
    static std::int32_t saturate(std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
    // v clamped into low … high.
    static int clip(std::int64_t v, int low, int high) { return Math::Basic::clip(saturate(v), low, high); }
    // Whether (x, y) lies in an image of w × h pixels.
    static bool inside(std::int64_t x, std::int64_t y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; }
    // The index of pixel (x, y) of a packed image of this width; x and y lie inside it.
    static std::size_t index(std::int64_t x, std::int64_t y, int width) {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
};

}  // namespace Barcode
}  // namespace AztecCore
