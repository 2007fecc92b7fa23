#pragma once

#include <cstdint>
#include <memory>

#include "core/math/StraightLine.h"

namespace AztecCore::Math {

// Running sums for a least-squares line fit through integer points.
class LeastSquares {
public:
    LeastSquares() = default;

    void addPoint(int x, int y);
    // The points (from, y) … (to - 1, y): the same sums as adding them one by one.
    void addRow(int from, int to, int y);
    // count points on row y whose x sum to sumX and whose x² sum to sumXX (both modulo
    // 2^64): the same sums as adding the points one by one.
    void addRowSums(std::uint64_t count, std::uint64_t sumX, std::uint64_t sumXX, int y);

    // Fit y = A·x + B.
    double getA() const;
    double getB() const;
    // Fit x = Av·y + Bv, for lines closer to vertical.
    double getAv() const;
    double getBv() const;

    // The line through (0, B) and (1, A + B).
    std::unique_ptr<StraightLine> getLine() const;
    // The line through (Bv, 0) and (Av + Bv, 1).
    std::unique_ptr<StraightLine> getLinev() const;

private:
    // 64-bit sums: the products of HD-frame coordinates overflow 32 bits
    // after a few hundred points.
    std::int64_t sumXY = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    std::int64_t sumXX = 0;
    std::int64_t sumYY = 0;
    std::int64_t count = 0;
};

}  // namespace AztecCore::Math
