/*
 * Tests a 2D vector with floating-point components: in-place changes, length, normalizing and the
 * operators, including division by zero, which yields infinity or NaN instead of an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Vector.h"

namespace AztecCore::Math {
namespace {

TEST(VectorTest, DirectionBetweenPoints) {
    Vector v;
    v.set(PointF(4, 6));
    // Target first, then minus the start: (4, 6) - (1, 2) = (3, 4), which has length 5.
    v.sub(PointF(1, 2));
    EXPECT_EQ(v.getX(), 3.0);
    EXPECT_EQ(v.getY(), 4.0);
    EXPECT_EQ(v.length(), 5.0);
    EXPECT_EQ(Vector::length(v), 5.0);
    v.div(2.0);
    EXPECT_EQ(v.x, 1.5);
    EXPECT_EQ(v.y, 2.0);
}

TEST(VectorTest, NormalizeGivesUnitLength) {
    const Vector n = Vector::normalize(Vector(3, -4));
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, -0.8);
}

TEST(VectorTest, NormalizingZeroGivesNaN) {
    // The length is 0, so both components become 0 / 0.
    const Vector n = Vector::normalize(Vector());
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_TRUE(std::isnan(n.y));
}

TEST(VectorTest, Operators) {
    const Vector a(1, 2);
    const Vector b(3, 5);
    const Vector d = a - b;
    EXPECT_EQ(d.x, -2.0);
    EXPECT_EQ(d.y, -3.0);
    const Vector s = 2.0 * a;
    EXPECT_EQ(s.x, 2.0);
    EXPECT_EQ(s.y, 4.0);
    const Vector q = b / 2.0;
    EXPECT_EQ(q.x, 1.5);
    EXPECT_EQ(q.y, 2.5);
    // Between two vectors the product is the dot product: 1·3 + 2·5.
    EXPECT_EQ(a * b, 13.0);
    const Vector inf = a / 0.0;
    EXPECT_TRUE(std::isinf(inf.x));
}

}  // namespace
}  // namespace AztecCore::Math
