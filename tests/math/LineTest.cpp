/*
 * Tests straight lines held as a·x + b·y + c = 0: how two points give the coefficients, how the
 * sign of that expression tells the side of a point, and where two lines cross. Points near a line
 * count as on it, and a near-zero determinant is replaced by a small bound, so parallel lines
 * still yield a point.
 */
#include <gtest/gtest.h>

#include "core/math/LinearAlgebra.h"
#include "core/math/StraightLine.h"

namespace AztecCore::Math {
namespace {

TEST(StraightLineTest, CoefficientsFromTwoPoints) {
    const StraightLine line(PointF(0, 0), PointF(10, 0));
    EXPECT_EQ(line.a, 0.0);
    EXPECT_EQ(line.b, -10.0);
    EXPECT_EQ(line.c, 0.0);

    // a is y2 - y1 and b is x1 - x2, so here 8 - 2 = 6 and 1 - 4 = -3.
    const StraightLine slanted(PointF(1, 2), PointF(4, 8));
    EXPECT_EQ(slanted.a, 6.0);
    EXPECT_EQ(slanted.b, -3.0);
    EXPECT_EQ(slanted.c, 0.0);  // −(6·1 − 3·2)
}

TEST(StraightLineTest, SetReplacesCoefficients) {
    StraightLine line(PointF(0, 0), PointF(1, 0));
    line.set(PointF(2, 3), PointF(2, 5));
    EXPECT_EQ(line.a, 2.0);
    EXPECT_EQ(line.b, 0.0);
    EXPECT_EQ(line.c, -4.0);
}

TEST(SideOfLineTest, BandAroundTheLineCountsAsOn) {
    const StraightLine line(PointF(0, 0), PointF(10, 0));
    struct Case {
        PointF p;
        int side;
    };
    const Case cases[] = {
        {{5, 1}, -1},  {{5, -1}, 1},  {{5, 0.000001}, 0}, {{-50, 0}, 0},
        // v = −10·y, so the band is |y| ≤ 1e-5.
        {{5, 2e-5}, -1}, {{5, -2e-5}, 1}, {{5, 0.5e-5}, 0},
    };
    // At (5, 1) the expression is -10, hence side -1; (-50, 0) counts as on because the line runs
    // past its two points.
    for (const Case& c : cases)
        EXPECT_EQ(LinearAlgebra::sideOfLine(line, c.p), c.side) << c.p.toString();
}

TEST(SideOfLineTest, ReversedLineSwapsSides) {
    // Swapping the points turns b from -10 into 10, and with it the sign of the result.
    const StraightLine reversed(PointF(10, 0), PointF(0, 0));
    EXPECT_EQ(LinearAlgebra::sideOfLine(reversed, PointF(5, 1)), 1);
    EXPECT_EQ(LinearAlgebra::sideOfLine(reversed, PointF(5, -1)), -1);
}

TEST(IntersectTest, CrossingDiagonals) {
    PointF out;
    StraightLine::intersect(StraightLine(PointF(0, 0), PointF(1, 1)),
                            StraightLine(PointF(0, 1), PointF(1, 0)), out);
    EXPECT_EQ(out.x, 0.5);
    EXPECT_EQ(out.y, 0.5);
}

TEST(IntersectTest, ParallelLinesGiveFarPointInsteadOfFailing) {
    const StraightLine first(PointF(0, 0), PointF(1, 0));   // a=0 b=-1 c=0
    const StraightLine second(PointF(0, 2), PointF(1, 2));  // a=0 b=-1 c=2
    PointF out;
    StraightLine::intersect(first, second, out);
    // det = 0 → +1e-6; nx = b1·c2 − b2·c1 = −2, ny = c1·a2 − c2·a1 = 0.
    EXPECT_EQ(out.x, -2.0 / 1e-6);
    EXPECT_EQ(out.y, 0.0 / 1e-6);
}

TEST(IntersectTest, TinyNegativeDeterminantBecomesMinusBound) {
    // Lines y = 0 and a slope of -1e-7: det = a1·b2 − a2·b1 = −1e-7.
    const StraightLine first(PointF(0, 0), PointF(1, 0));
    StraightLine second(PointF(0, 1), PointF(1, 1));
    second.a = -1e-7;
    PointF out;
    StraightLine::intersect(first, second, out);
    // The numerator is -1, so x is 1000000; the unbounded determinant would have put it at
    // 10000000.
    EXPECT_EQ(out.x, (first.b * second.c - second.b * first.c) / -1e-6);
}

TEST(IntersectTest, CoincidingLinesGiveOrigin) {
    const StraightLine line(PointF(1, 1), PointF(3, 3));
    // The start value (7, 7) shows that the origin is really written.
    PointF out(7, 7);
    StraightLine::intersect(line, line, out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
}

}  // namespace
}  // namespace AztecCore::Math
