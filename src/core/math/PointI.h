#pragma once

#include <cstdint>
#include <string>

namespace AztecCore::Math {

class PointF;

// Integer pixel position: x is the column, y the row.
class PointI {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;

    PointI() = default;
    PointI(std::int32_t x, std::int32_t y) : x(x), y(y) {}
    PointI(const PointI&) = default;
    PointI& operator=(const PointI&) = default;

    std::int32_t getX() const { return x; }
    std::int32_t& getX() { return x; }
    std::int32_t getY() const { return y; }
    std::int32_t& getY() { return y; }
    void setX(std::int32_t value) { x = value; }
    void setY(std::int32_t value) { y = value; }
    void set(std::int32_t newX, std::int32_t newY);
    void set(PointI other);
    // Truncates each coordinate toward zero.
    void set(PointF other);

    double dist(PointI other) const;
    // "(x,y)" in decimal, no blanks.
    std::string toString() const;
};

PointI operator-(PointI left, PointI right);
// Each coordinate is scaled in double and truncated toward zero.
PointI operator*(PointI point, double factor);

}  // namespace AztecCore::Math
