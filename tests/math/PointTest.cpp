/*
 * Tests the integer and the floating-point 2D point: text form, conversion between the two,
 * arithmetic and distance. The conversions to integers need the most care, since a double may be
 * fractional, too large or NaN, and each of these has a fixed result here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore::Math {
namespace {

TEST(PointITest, ToStringHasNoBlanks) {
    EXPECT_EQ(PointI(3, -4).toString(), "(3,-4)");
    EXPECT_EQ(PointI().toString(), "(0,0)");
    // 2147483648 does not fit an int, so the minimum is written as a difference.
    EXPECT_EQ(PointI(-2147483647 - 1, 2147483647).toString(), "(-2147483648,2147483647)");
}

TEST(PointFTest, ToStringUsesSixDecimals) {
    EXPECT_EQ(PointF(1.5, 2).toString(), "(1.500000,2.000000)");
    EXPECT_EQ(PointF(-0.25, 1e-7).toString(), "(-0.250000,0.000000)");
}

TEST(PointITest, SetFromPointFTruncatesTowardZero) {
    PointI p;
    p.set(PointF(2.9, -2.9));
    EXPECT_EQ(p.x, 2);
    // Rounding down would give -3 here.
    EXPECT_EQ(p.y, -2);
}

// A plain cast of NaN or an out-of-range double to an integer is undefined in C++, so set must
// settle these cases itself: NaN gives 0, the others the nearest limit.
TEST(PointITest, SetFromUnrepresentablePointFSaturates) {
    PointI p;
    p.set(PointF(std::numeric_limits<double>::quiet_NaN(), 1e300));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, std::numeric_limits<std::int32_t>::max());
    p.set(PointF(-std::numeric_limits<double>::infinity(), 0));
    EXPECT_EQ(p.x, std::numeric_limits<std::int32_t>::min());
}

TEST(PointITest, ScalingTruncatesEachCoordinate) {
    const PointI p = PointI(7, -7) * 0.5;
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -3);
}

TEST(PointITest, DifferenceIsLeftMinusRight) {
    const PointI d = PointI(5, 1) - PointI(2, 7);
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, -6);
}

TEST(PointITest, AccessorsAndSetters) {
    PointI p(1, 2);
    // The non-const getX returns a reference, so assigning to it changes the point.
    p.getX() = 10;
    p.setY(20);
    const PointI& view = p;
    EXPECT_EQ(view.getX(), 10);
    EXPECT_EQ(view.getY(), 20);
    p.set(PointI(4, 5));
    EXPECT_EQ(p.toString(), "(4,5)");
    p.set(6, 7);
    EXPECT_EQ(p.toString(), "(6,7)");
}

TEST(PointFTest, SetFromPointIConverts) {
    PointF f;
    f.set(PointI(-3, 9));
    EXPECT_EQ(f.x, -3.0);
    EXPECT_EQ(f.y, 9.0);
}

TEST(PointDistanceTest, ThreeFourFive) {
    EXPECT_EQ(PointI(0, 0).dist(PointI(3, 4)), 5.0);
    EXPECT_EQ(PointF(0, 0).dist(PointF(3, 4)), 5.0);
    EXPECT_EQ(PointF(1.5, -1).dist(PointF(1.5, -1)), 0.0);
}

TEST(PointDistanceTest, IntegerDifferenceWrapsWithoutOverflow) {
    // The 32-bit difference wraps to -1: the two points count as neighbours.
    const PointI low(std::numeric_limits<std::int32_t>::min(), 0);
    const PointI high(std::numeric_limits<std::int32_t>::max(), 0);
    EXPECT_EQ(low.dist(high), 1.0);
}

}  // namespace
}  // namespace AztecCore::Math
