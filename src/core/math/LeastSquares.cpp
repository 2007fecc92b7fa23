/*
 * Fits a line by collecting six integer sums and solving the normal equations only when a
 * coefficient is asked for. The add methods all feed the same sums, so points, rows and
 * precomputed row sums can be mixed in any order, and the getters may be called repeatedly or
 * between additions. getLine and getLinev turn the two fits into StraightLine objects by way of
 * two points.
 */
#include "core/math/LeastSquares.h"

namespace AztecCore::Math {

namespace {

// Sums wrap instead of overflowing; only absurd inputs can get there.
void accumulate(std::int64_t& sum, std::int64_t value) {
    // Unsigned addition is used because signed overflow would be undefined.
    sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                    static_cast<std::uint64_t>(value));
}

void accumulateWrapped(std::int64_t& sum, std::uint64_t value) {
    sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) + value);
}

// p·q − r·s, exact in 64 bits where it fits; beyond that the widest floating
// type keeps the fit meaningful.
double productDifference(std::int64_t p, std::int64_t q, std::int64_t r, std::int64_t s) {
    std::int64_t left = 0;
    std::int64_t right = 0;
    std::int64_t difference = 0;
    // Each builtin returns true on overflow. Subtracting as integers matters because two large,
    // nearly equal products would lose their low digits if rounded to double first.
    if (!__builtin_mul_overflow(p, q, &left) && !__builtin_mul_overflow(r, s, &right) &&
        !__builtin_sub_overflow(left, right, &difference))
        return static_cast<double>(difference);
    const long double wide = static_cast<long double>(p) * static_cast<long double>(q) -
                             static_cast<long double>(r) * static_cast<long double>(s);
    return static_cast<double>(wide);
}

}  // namespace

void LeastSquares::addPoint(int x, int y) {
    const std::int64_t wideX = x;
    const std::int64_t wideY = y;
    accumulate(sumXY, wideX * wideY);
    accumulate(sumX, wideX);
    accumulate(sumY, wideY);
    accumulate(sumXX, wideX * wideX);
    accumulate(sumYY, wideY * wideY);
    accumulate(count, 1);
}

namespace {

// Sums of k and of k² for k = 0 … m - 1; exact for the coordinates where they are used.
std::int64_t sumBelow(std::int64_t m) { return m * (m - 1) / 2; }
std::int64_t squaresBelow(std::int64_t m) { return (m - 1) * m * (2 * m - 1) / 6; }

// Beyond this size the closed forms could overflow; one by one the sums wrap as they do.
constexpr std::int64_t closedFormReach = std::int64_t{1} << 20;

}  // namespace

void LeastSquares::addRow(int from, int to, int y) {
    if (from >= to) return;
    // Negative or large coordinates take the slow path; below the limit even the product inside
    // squaresBelow stays under 2^62.
    if (from < 0 || to > closedFormReach || y < 0 || y > closedFormReach) {
        for (int x = from; x < to; ++x) addPoint(x, y);
        return;
    }
    const std::int64_t n = std::int64_t{to} - from;
    // A difference of two prefix sums gives the range: from 2 to 5 yields 10 - 1 = 9, which is 2 +
    // 3 + 4. The squares below work alike, 30 - 1 = 29.
    const std::int64_t xs = sumBelow(to) - sumBelow(from);
    const std::int64_t wideY = y;
    accumulate(sumXY, xs * wideY);
    accumulate(sumX, xs);
    accumulate(sumY, wideY * n);
    accumulate(sumXX, squaresBelow(to) - squaresBelow(from));
    accumulate(sumYY, wideY * wideY * n);
    accumulate(count, n);
}

void LeastSquares::addRowSums(std::uint64_t n, std::uint64_t xs, std::uint64_t xxs, int y) {
    // Widening through the signed type first makes a negative y wrap to the right value modulo
    // 2^64.
    const auto wideY = static_cast<std::uint64_t>(static_cast<std::int64_t>(y));
    accumulateWrapped(sumXY, wideY * xs);
    accumulateWrapped(sumX, xs);
    accumulateWrapped(sumY, wideY * n);
    accumulateWrapped(sumXX, xxs);
    accumulateWrapped(sumYY, wideY * wideY * n);
    accumulateWrapped(count, n);
}

double LeastSquares::getA() const {
    // For (0,1), (1,3), (2,5) this is (3·13 - 3·9) / (3·5 - 3·3) = 2, and getB gives 1. With no
    // points, or all on one x, both parts are 0 and the result is not-a-number.
    return productDifference(count, sumXY, sumX, sumY) /
           productDifference(count, sumXX, sumX, sumX);
}

double LeastSquares::getB() const {
    return productDifference(sumY, sumXX, sumX, sumXY) /
           productDifference(count, sumXX, sumX, sumX);
}

double LeastSquares::getAv() const {
    // The same formula with x and y exchanged, so here points all on one row have no fit.
    return productDifference(count, sumXY, sumX, sumY) /
           productDifference(count, sumYY, sumY, sumY);
}

double LeastSquares::getBv() const {
    return productDifference(sumX, sumYY, sumY, sumXY) /
           productDifference(count, sumYY, sumY, sumY);
}

std::unique_ptr<StraightLine> LeastSquares::getLine() const {
    const double b = getB();
    const double aPlusB = getA() + getB();
    // These points give the coefficients a = A, b = -1, c = B, apart from rounding.
    return std::make_unique<StraightLine>(PointF(0.0, b), PointF(1.0, aPlusB));
}

std::unique_ptr<StraightLine> LeastSquares::getLinev() const {
    const double bv = getBv();
    const double avPlusBv = getAv() + getBv();
    return std::make_unique<StraightLine>(PointF(bv, 0.0), PointF(avPlusBv, 1.0));
}

}  // namespace AztecCore::Math
