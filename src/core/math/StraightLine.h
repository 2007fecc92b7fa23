#pragma once

#include "core/math/PointF.h"

namespace AztecCore::Math {

// The line a·x + b·y + c = 0. The coefficients keep the scale of the two
// points that defined the line; they are not normalised.
class StraightLine {
public:
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;

    StraightLine(PointF p1, PointF p2);

    // The normal (a, b) is the direction p1→p2 turned by a quarter turn; p1
    // satisfies the equation exactly.
    void set(PointF p1, PointF p2);

    // Never fails: (nearly) parallel lines give a far-away point, coinciding
    // lines give (0, 0).
    static void intersect(StraightLine first, StraightLine second, PointF& out);
};

}  // namespace AztecCore::Math
