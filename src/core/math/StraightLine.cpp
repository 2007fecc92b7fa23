/*
 * Builds implicit line equations from point pairs and intersects them by Cramer's rule.
 */
#include "core/math/StraightLine.h"

namespace AztecCore::Math {

StraightLine::StraightLine(PointF p1, PointF p2) {
    set(p1, p2);
}

void StraightLine::set(PointF p1, PointF p2) {
    // The points (0,1) and (1,3) give a = 2, b = -1, c = 1.
    a = p2.y - p1.y;
    b = -(p2.x - p1.x);
    c = -(a * p1.x + b * p1.y);
}

void StraightLine::intersect(StraightLine first, StraightLine second, PointF& out) {
    constexpr double minimumDeterminant = 1e-6;
    double det = first.a * second.b - second.a * first.b;
    const double nx = first.b * second.c - second.b * first.c;
    const double ny = first.c * second.a - second.c * first.a;
    // Clamping the determinant away from 0 keeps its sign, so the far-away point stays in the
    // right direction.
    if (det > -minimumDeterminant && det < minimumDeterminant)
        det = det >= 0.0 ? minimumDeterminant : -minimumDeterminant;
    out.x = nx / det;
    out.y = ny / det;
}

}  // namespace AztecCore::Math
