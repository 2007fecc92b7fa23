/*
 * Provides plane vector arithmetic in which sub and div change the object, while the operators and
 * normalize return new values.
 */
#include "core/math/Vector.h"

#include <cmath>

namespace AztecCore::Math {

void Vector::set(PointF point) {
    x = point.x;
    y = point.y;
}

void Vector::sub(PointF point) {
    x -= point.x;
    y -= point.y;
}

void Vector::div(double divisor) {
    x /= divisor;
    y /= divisor;
}

double Vector::length() const {
    // The squares overflow to infinity for components beyond about 1e154.
    return std::sqrt(x * x + y * y);
}

double Vector::length(Vector v) {
    return v.length();
}

Vector Vector::normalize(Vector v) {
    // For example (3, 4) has length 5 and becomes (0.6, 0.8).
    return v / v.length();
}

Vector operator-(Vector left, Vector right) {
    return Vector(left.x - right.x, left.y - right.y);
}

Vector operator*(double factor, Vector v) {
    return Vector(factor * v.x, factor * v.y);
}

Vector operator/(Vector v, double divisor) {
    return Vector(v.x / divisor, v.y / divisor);
}

double operator*(Vector left, Vector right) {
    return left.x * right.x + left.y * right.y;
}

}  // namespace AztecCore::Math
