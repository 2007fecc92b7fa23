#pragma once

#include <string>

namespace AztecCore::Math {

class PointI;

// Sub-pixel position: x is the column, y the row.
class PointF {
public:
    double x = 0.0;
    double y = 0.0;

    PointF() = default;
    PointF(double x, double y) : x(x), y(y) {}

    double getX() const { return x; }
    double getY() const { return y; }
    void setX(double value) { x = value; }
    void setY(double value) { y = value; }
    void set(double newX, double newY);
    void set(PointF other);
    void set(PointI other);

    double dist(PointF other) const;
    // "(x,y)" with six decimals per coordinate, no blanks.
    std::string toString() const;
};

}  // namespace AztecCore::Math
