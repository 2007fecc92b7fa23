/*
 * Tests a line fit built from running sums, both as y over x and as x over y for steep lines.
 * Points go in one by one, as a row of neighbouring x, or as a row's count and sums, and the
 * getters must agree whichever way was used. A second implementation with wrapping 32-bit sums is
 * the reference for small coordinates and shows that the large data needs wider sums. Comparisons
 * are exact where the arithmetic must be identical.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/math/LeastSquares.h"

namespace AztecCore::Math {
namespace {

using Points = std::vector<std::pair<int, int>>;

LeastSquares fitOf(const Points& points) {
    LeastSquares fit;
    for (const auto& [x, y] : points) fit.addPoint(x, y);
    return fit;
}

// The 32-bit accumulation whose results must be kept wherever its sums do
// not overflow.
struct Narrow {
    std::int32_t sumXY = 0, sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, n = 0;

    // Adds as unsigned so that an overflow wraps modulo 2^32 instead of being undefined. Negative
    // coordinates come out right too: -3 arrives as 2^32 - 3, and its square wraps to 9.
    static void add(std::int32_t& sum, std::uint32_t value) {
        sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + value);
    }
    explicit Narrow(const Points& points) {
        for (const auto& [x, y] : points) {
            const auto ux = static_cast<std::uint32_t>(x);
            const auto uy = static_cast<std::uint32_t>(y);
            add(sumXY, ux * uy);
            add(sumX, ux);
            add(sumY, uy);
            add(sumXX, ux * ux);
            add(sumYY, uy * uy);
            add(n, 1);
        }
    }
    // Converts before dividing, so a zero denominator gives infinity or NaN where an integer
    // division would be undefined.
    static double ratio(std::int64_t num, std::int64_t den) {
        return static_cast<double>(num) / static_cast<double>(den);
    }
    // Slope of y over x. For (0,1), (1,3), (2,5) the sums are n = 3, sumXY = 13, sumX = 3, sumY =
    // 9 and sumXX = 5, so the slope is (39 - 27) / (15 - 9) = 2.
    double a() const {
        return ratio(std::int64_t{n} * sumXY - std::int64_t{sumX} * sumY,
                     std::int64_t{n} * sumXX - std::int64_t{sumX} * sumX);
    }
    // Intercept over the same denominator as a(); with the sums above it is (45 - 39) / 6 = 1.
    double b() const {
        return ratio(std::int64_t{sumY} * sumXX - std::int64_t{sumX} * sumXY,
                     std::int64_t{n} * sumXX - std::int64_t{sumX} * sumX);
    }
    // Exchanges the roles of x and y, which stays finite for upright lines where a() has no slope.
    double av() const {
        return ratio(std::int64_t{n} * sumXY - std::int64_t{sumX} * sumY,
                     std::int64_t{n} * sumYY - std::int64_t{sumY} * sumY);
    }
    double bv() const {
        return ratio(std::int64_t{sumX} * sumYY - std::int64_t{sumY} * sumXY,
                     std::int64_t{n} * sumYY - std::int64_t{sumY} * sumY);
    }
};

TEST(LeastSquaresTest, ExactLineInX) {
    const LeastSquares fit = fitOf({{0, 1}, {1, 3}, {2, 5}});
    EXPECT_EQ(fit.getA(), 2.0);
    EXPECT_EQ(fit.getB(), 1.0);
    // The line is stated as a·x + b·y + c = 0, so y = 2x + 1 becomes 2x - y + 1 = 0.
    const auto line = fit.getLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->a, 2.0);
    EXPECT_EQ(line->b, -1.0);
    EXPECT_EQ(line->c, 1.0);
}

TEST(LeastSquaresTest, ExactLineInY) {
    const LeastSquares fit = fitOf({{1, 0}, {3, 1}, {5, 2}});
    EXPECT_EQ(fit.getAv(), 2.0);
    EXPECT_EQ(fit.getBv(), 1.0);
    const auto line = fit.getLinev();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->a, 1.0);
    EXPECT_EQ(line->b, -2.0);
    EXPECT_EQ(line->c, -1.0);
}

TEST(LeastSquaresTest, SharedXGivesNonFiniteSlope) {
    const LeastSquares fit = fitOf({{4, 1}, {4, 2}, {4, 7}});
    // With x = 4 three times, n·sumXX and sumX² are both 144, so the denominator is zero.
    EXPECT_FALSE(std::isfinite(fit.getA()));
    EXPECT_TRUE(std::isnan(fitOf({}).getA()));
}

TEST(LeastSquaresTest, MatchesThirtyTwoBitSumsWhereTheyDoNotOverflow) {
    std::mt19937 random(20240611);
    // Forty points within ±300 keep the sums of squares at or below 40 · 90000 = 3600000, far
    // under 2^31, so exact equality can be asked.
    std::uniform_int_distribution<int> coordinate(-300, 300);
    for (int trial = 0; trial < 50; ++trial) {
        Points points;
        for (int i = 0; i < 40; ++i) points.emplace_back(coordinate(random), coordinate(random));
        const LeastSquares fit = fitOf(points);
        const Narrow narrow(points);
        EXPECT_EQ(fit.getA(), narrow.a());
        EXPECT_EQ(fit.getB(), narrow.b());
        EXPECT_EQ(fit.getAv(), narrow.av());
        EXPECT_EQ(fit.getBv(), narrow.bv());
    }
}

// A long side on an HD frame: the sums of squares pass 2^31 and the 32-bit
// accumulators would wrap into a meaningless fit.
TEST(LeastSquaresTest, LargeCoordinatesFitCorrectly) {
    Points shallow;
    Points steep;
    for (int x = 1000; x < 4000; ++x) {
        shallow.emplace_back(x, 700 + (x - 1000) / 4);  // y ≈ x/4 + 450
        steep.emplace_back(1200 + (x - 1000) / 4, x);   // x ≈ y/4 + 950
    }
    const LeastSquares flat = fitOf(shallow);
    EXPECT_NEAR(flat.getA(), 0.25, 1e-6);
    // The integer division drops 0, 1/4, 1/2 or 3/4 in turn, 0.375 on average, which lowers the
    // intercept from 450 to 449.625.
    EXPECT_NEAR(flat.getB(), 449.625, 1e-2);
    const auto line = flat.getLine();
    EXPECT_NEAR(line->a * 3000 + line->b * 1200 + line->c, 0.0, 0.5);

    const LeastSquares upright = fitOf(steep);
    EXPECT_NEAR(upright.getAv(), 0.25, 1e-6);
    EXPECT_NEAR(upright.getBv(), 949.625, 1e-2);
    const auto vertical = upright.getLinev();
    EXPECT_NEAR(vertical->a * 1700 + vertical->b * 3000 + vertical->c, 0.0, 0.5);

    const Narrow wrapped(shallow);
    EXPECT_GT(std::abs(wrapped.a() - 0.25), 1e-3) << "the data must overflow 32-bit sums";
}

// n·sumXX passes 2^63 here: the products fall back to floating point
// instead of wrapping.
TEST(LeastSquaresTest, ProductsBeyondSixtyFourBitsStayMeaningful) {
    LeastSquares fit;
    for (int i = 0; i < 3000; ++i) {
        // x stays even, so x / 2 is exact and the points lie precisely on y = x/2 + 7.
        const int x = 2000000 - i * 100;
        fit.addPoint(x, x / 2 + 7);
    }
    EXPECT_NEAR(fit.getA(), 0.5, 1e-9);
    EXPECT_NEAR(fit.getB(), 7.0, 1e-2);
}

// A row of points added at once fits exactly as the same points one by one, also
// where the rows lie beyond the closed forms' reach.
TEST(LeastSquaresTest, RowsSumAsTheirPoints) {
    // Rows are half open: {0, 1} is the single point x = 0, and {9, 9} adds nothing, which leaves
    // two equal points and a NaN slope.
    const struct {
        int from, to, y;
    } rows[] = {{0, 1, 0}, {3, 40, 7}, {100, 1900, 1079}, {-5, 5, 12}, {1048570, 1048580, 3}, {9, 9, 4}};
    for (const auto& row : rows) {
        LeastSquares byRow;
        LeastSquares byPoint;
        // The second pass adds the row to sums that are no longer zero, so addRow must accumulate
        // and not overwrite.
        for (int repeat = 0; repeat < 2; ++repeat) {
            byRow.addRow(row.from, row.to, row.y);
            for (int x = row.from; x < row.to; ++x) byPoint.addPoint(x, row.y);
            byRow.addPoint(17, 5);
            byPoint.addPoint(17, 5);
        }
        SCOPED_TRACE(std::to_string(row.from) + ".." + std::to_string(row.to));
        // Bit for bit, NaN of a degenerate fit included.
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        EXPECT_TRUE(same(byRow.getA(), byPoint.getA()));
        EXPECT_TRUE(same(byRow.getB(), byPoint.getB()));
        EXPECT_TRUE(same(byRow.getAv(), byPoint.getAv()));
        EXPECT_TRUE(same(byRow.getBv(), byPoint.getBv()));
    }
}

// Scattered points of a row added by their count and sums fit exactly as one by one,
// where the sums wrap too (huge coordinates, negative rows).
TEST(LeastSquaresTest, RowSumsSumAsTheirPoints) {
    const struct {
        std::vector<int> xs;
        int y;
    } rows[] = {{{0}, 0},           {{3, 5, 6, 40}, 7},           {{100, 1919}, 1079},
                {{-5, 2, 4}, -12},  {{2147483647, 2147483646}, 3}, {{-2147483647 - 1, 9}, 2147483647}};
    for (const auto& row : rows) {
        LeastSquares bySums;
        LeastSquares byPoint;
        std::uint64_t n = 0, sumX = 0, sumXX = 0;
        for (int x : row.xs) {
            byPoint.addPoint(x, row.y);
            // Widening through the signed type keeps the value modulo 2^64: -5 becomes 2^64 - 5,
            // whose square wraps to 25.
            const auto ux = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
            ++n;
            sumX += ux;
            sumXX += ux * ux;
        }
        // The row shares one y, so sumXY, sumY and sumYY follow from y, n and sumX and need not be
        // passed.
        bySums.addRowSums(n, sumX, sumXX, row.y);
        bySums.addPoint(17, 5);
        byPoint.addPoint(17, 5);
        SCOPED_TRACE(std::to_string(row.y));
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        EXPECT_TRUE(same(bySums.getA(), byPoint.getA()));
        EXPECT_TRUE(same(bySums.getB(), byPoint.getB()));
        EXPECT_TRUE(same(bySums.getAv(), byPoint.getAv()));
        EXPECT_TRUE(same(bySums.getBv(), byPoint.getBv()));
    }
}

}  // namespace
}  // namespace AztecCore::Math
