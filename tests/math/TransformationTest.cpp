/*
 * Tests the projective mapping x' = (c0·x + c1·y + c2) / (c6·x + c7·y + 1), with c3 to c5 likewise
 * for y', and the solver that finds its eight coefficients from four point pairs. Each pair
 * supplies two linear equations, so four pairs give an 8×8 system. The solver is held to known
 * mappings, to a direct solution of the same system, and to random quadrilaterals whose corners
 * must map onto their targets.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "core/math/LinearAlgebra.h"
#include "core/math/Transformation.h"
#include "matrix/Matrix.h"

namespace AztecCore::Math {
namespace {

PointF mapped(const Transformation& t, PointF p) {
    PointF out;
    t.transform(&p, &out);
    return out;
}

// The array index is the number of the coefficient, so the expected arrays below read in the order
// c0 to c7.
std::array<double, 8> coefficients(const Transformation& t) {
    return {t.c0, t.c1, t.c2, t.c3, t.c4, t.c5, t.c6, t.c7};
}

TEST(TransformationTest, DefaultMapsEverythingToOrigin) {
    const Transformation t;
    for (PointF p : {PointF(0, 0), PointF(3, -7), PointF(1e6, 2)}) {
        // At (0, 0) the constant 1 in the denominator makes this 0 / 1 and not 0 / 0.
        const PointF out = mapped(t, p);
        EXPECT_EQ(out.x, 0.0);
        EXPECT_EQ(out.y, 0.0);
    }
}

TEST(TransformationTest, AppliesProjectiveFormula) {
    Transformation t;
    t.c0 = 1; t.c1 = 2; t.c2 = 3; t.c3 = 4; t.c4 = 5; t.c5 = 6; t.c6 = 0.5; t.c7 = 0.25;
    const PointF out = mapped(t, PointF(2, 4));
    EXPECT_EQ(out.x, 13.0 / 3.0);  // (2 + 8 + 3) / (1 + 1 + 1)
    EXPECT_EQ(out.y, 34.0 / 3.0);  // (8 + 20 + 6) / 3
}

TEST(TransformationTest, NullPointsAreIgnored) {
    const Transformation t;
    PointF p(1, 1);
    t.transform(nullptr, &p);
    t.transform(&p, nullptr);
    // A write would show, since the default transformation would have stored 0 here.
    EXPECT_EQ(p.x, 1.0);
}

TEST(FourPointTransformationTest, UnitSquareOntoItselfIsIdentity) {
    const PointF p1(0, 0), p2(1, 0), p3(1, 1), p4(0, 1);
    const Transformation t = LinearAlgebra::calc4PointsTransformation(p1, p2, p3, p4, p1, p2, p3, p4);
    const std::array<double, 8> expected = {1, 0, 0, 0, 1, 0, 0, 0};
    const auto actual = coefficients(t);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-12) << "c" << k;
    const PointF out = mapped(t, PointF(0.25, 0.75));
    EXPECT_NEAR(out.x, 0.25, 1e-12);
    EXPECT_NEAR(out.y, 0.75, 1e-12);
}

TEST(FourPointTransformationTest, ReferenceCellScaledByTwo) {
    const Transformation t = LinearAlgebra::calc4PointsTransformation(
        {0, 0}, {16, 0}, {16, 16}, {0, 16}, {100, 50}, {132, 50}, {132, 82}, {100, 82});
    // A side of 16 becomes 32, hence the factor 2, and (0, 0) goes to (100, 50); (8, 8) then lands
    // on 2·8 + 100 = 116 and 2·8 + 50 = 66.
    const std::array<double, 8> expected = {2, 0, 100, 0, 2, 50, 0, 0};
    const auto actual = coefficients(t);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-9) << "c" << k;
    const PointF out = mapped(t, PointF(8, 8));
    EXPECT_NEAR(out.x, 116.0, 1e-9);
    EXPECT_NEAR(out.y, 66.0, 1e-9);
}

// The coefficients must be exactly those of the documented 8×8 solve, so the
// test repeats the system through the matrix package and compares bits.
TEST(FourPointTransformationTest, EqualsSolvingTheSystemDirectly) {
    using Aztec::Math::Matrix;
    const std::array<PointF, 4> p = {PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16)};
    const std::array<PointF, 4> q = {PointF(103.3, 47.1), PointF(140.9, 52.6), PointF(137.2, 91.5),
                                     PointF(98.8, 85.0)};
    const auto a = std::make_shared<Matrix>(8, 8);
    const auto b = std::make_shared<Matrix>(8, 1);
    // Pair i fills rows 2i and 2i + 1, the first for x' and the second for y'.
    for (int i = 0; i < 4; ++i) LinearAlgebra::setPointEquations(p[i], q[i], a, b, 2 * i);
    // Pair 1 is (16, 0) to (140.9, 52.6). Multiplying the formula by its denominator gives -16·c0
    // - c2 + 140.9·16·c6 = -140.9 for x', which is row 2.
    EXPECT_EQ(a->getMatrixValue(2, 0), -16.0);
    EXPECT_EQ(a->getMatrixValue(2, 2), -1.0);
    EXPECT_EQ(a->getMatrixValue(2, 6), 140.9 * 16.0);
    EXPECT_EQ(a->getMatrixValue(3, 5), -1.0);
    EXPECT_EQ(a->getMatrixValue(3, 0), 0.0);
    EXPECT_EQ(b->getMatrixValue(3, 0), -52.6);
    const auto x = Matrix::solveLinear(a, b);

    const auto actual = coefficients(
        LinearAlgebra::calc4PointsTransformation(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(actual[k], x->getMatrixValue(k, 0)) << "c" << k;
}

TEST(FourPointTransformationTest, GeneralPositionRoundTrip) {
    std::mt19937 random(7);
    // Shifts of up to 6 are small against sides of about 60, so no three targets come into line
    // and the system stays solvable.
    std::uniform_real_distribution<double> jitter(-6.0, 6.0);
    for (int trial = 0; trial < 20; ++trial) {
        const std::array<PointF, 4> p = {PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16)};
        const std::array<PointF, 4> q = {
            PointF(200 + jitter(random), 100 + jitter(random)),
            PointF(260 + jitter(random), 110 + jitter(random)),
            PointF(250 + jitter(random), 170 + jitter(random)),
            PointF(195 + jitter(random), 160 + jitter(random))};
        const Transformation t =
            LinearAlgebra::calc4PointsTransformation(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
        for (int i = 0; i < 4; ++i) {
            const PointF out = mapped(t, p[i]);
            EXPECT_NEAR(out.x, q[i].x, 1e-9);
            EXPECT_NEAR(out.y, q[i].y, 1e-9);
        }
        // Reordering the pairs consistently describes the same mapping.
        const Transformation r =
            LinearAlgebra::calc4PointsTransformation(p[2], p[0], p[3], p[1], q[2], q[0], q[3], q[1]);
        // (5, 11) is none of the four source points, so agreement here covers the mapping between
        // the corners too.
        const PointF a = mapped(t, PointF(5, 11));
        const PointF b = mapped(r, PointF(5, 11));
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
}

TEST(FourPointTransformationTest, RepeatedSourcePointsDoNotThrow) {
    const PointF p(3, 3);
    // Declared outside because EXPECT_NO_THROW runs its statement in a block of its own.
    Transformation t;
    EXPECT_NO_THROW(t = LinearAlgebra::calc4PointsTransformation(p, p, p, p, {0, 0}, {1, 0},
                                                                 {1, 1}, {0, 1}));
    // One source cannot go to four targets, so the value of out is left unchecked.
    PointF out;
    EXPECT_NO_THROW(t.transform(&p, &out));
}

}  // namespace
}  // namespace AztecCore::Math
