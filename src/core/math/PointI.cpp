/*
 * Implements integer pixel points whose arithmetic stays defined for extreme coordinates.
 * Differences wrap, while values coming from double go through Basic::truncate and saturate.
 */
#include "core/math/PointI.h"

#include <cmath>

#include "core/math/Basic.h"
#include "core/math/PointF.h"

namespace AztecCore::Math {

namespace {

// 32-bit difference that wraps like the hardware instead of overflowing.
std::int32_t wrappingDifference(std::int32_t left, std::int32_t right) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) -
                                     static_cast<std::uint32_t>(right));
}

}  // namespace

void PointI::set(std::int32_t newX, std::int32_t newY) {
    x = newX;
    y = newY;
}

void PointI::set(PointI other) {
    x = other.x;
    y = other.y;
}

void PointI::set(PointF other) {
    x = Basic::truncate(other.x);
    y = Basic::truncate(other.y);
}

double PointI::dist(PointI other) const {
    // The difference is taken in 32 bits before widening, so far-apart points wrap: 2147483647 -
    // (-2) gives -2147483647.
    const double dx = wrappingDifference(x, other.x);
    const double dy = wrappingDifference(y, other.y);
    return std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0));
}

std::string PointI::toString() const {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

PointI operator-(PointI left, PointI right) {
    return PointI(wrappingDifference(left.x, right.x), wrappingDifference(left.y, right.y));
}

PointI operator*(PointI point, double factor) {
    // Scaling (3, -3) by 0.5 gives (1, -1). An oversized product stops at the 32-bit limit, and
    // not-a-number becomes 0.
    return PointI(Basic::truncate(static_cast<double>(point.x) * factor),
                  Basic::truncate(static_cast<double>(point.y) * factor));
}

}  // namespace AztecCore::Math
