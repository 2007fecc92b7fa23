/*
 * Assigns, measures and prints sub-pixel points, taking integer points as well.
 */
#include "core/math/PointF.h"

#include <cmath>

#include "core/math/PointI.h"

namespace AztecCore::Math {

void PointF::set(double newX, double newY) {
    x = newX;
    y = newY;
}

void PointF::set(PointF other) {
    x = other.x;
    y = other.y;
}

void PointF::set(PointI other) {
    // Every 32-bit integer fits a double exactly, so nothing is rounded here, unlike the way back
    // in PointI::set.
    x = other.x;
    y = other.y;
}

double PointF::dist(PointF other) const {
    return std::sqrt(std::pow(x - other.x, 2.0) + std::pow(y - other.y, 2.0));
}

std::string PointF::toString() const {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

}  // namespace AztecCore::Math
