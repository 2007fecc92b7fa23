#pragma once

#include "core/math/PointF.h"

namespace AztecCore::Math {

// Plane vector; the direction from P to Q is built as set(Q) then sub(P).
class Vector {
public:
    double x = 0.0;
    double y = 0.0;

    Vector() = default;
    Vector(double x, double y) : x(x), y(y) {}

    double getX() const { return x; }
    double getY() const { return y; }
    void setX(double value) { x = value; }
    void setY(double value) { y = value; }
    void set(PointF point);
    void sub(PointF point);
    void div(double divisor);

    double length() const;
    static double length(Vector v);
    // A zero vector gives not-a-number components.
    static Vector normalize(Vector v);
};

Vector operator-(Vector left, Vector right);
Vector operator*(double factor, Vector v);
Vector operator/(Vector v, double divisor);
// Dot product.
double operator*(Vector left, Vector right);

}  // namespace AztecCore::Math
