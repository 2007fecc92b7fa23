/*
 * Pins down the edge behaviour of a histogram with 8-bit bins: results for bad indices, ties,
 * strict thresholds and sums that wrap modulo 256. Most tests fill a few bins through withBins and
 * compare exact results. The smoothing tests read from a source histogram and write to the one
 * smooth is called on, which may be the same object.
 */
#include "core/math/Histogram.h"

#include <stdexcept>

#include <gtest/gtest.h>

using AztecCore::Math::Histogram;

namespace {

Histogram withBins(std::initializer_list<std::pair<int, int>> bins) {
    Histogram h;
    for (const auto& [index, value] : bins)
        h.set(index, static_cast<uint8_t>(value));
    return h;
}

} // namespace

TEST(Histogram, NewHistogramIsEmpty) {
    const Histogram h;
    for (int i = 0; i < Histogram::binCount; ++i)
        EXPECT_EQ(h.get(i), 0) << i;
    EXPECT_EQ(h.lTrim(0), -1);
    EXPECT_EQ(h.rTrim(0), -1);
    // With all bins equal the first index searched wins, so an empty histogram gives 0 here and
    // not an error value.
    EXPECT_EQ(h.indexOfMax(0, 255), 0);
    EXPECT_EQ(h.sum(0, 255), 0);
}

TEST(Histogram, OutOfRangeArguments) {
    Histogram h = withBins({{0, 9}, {255, 9}});
    EXPECT_EQ(h.get(-1), 0);
    EXPECT_EQ(h.get(256), 0);
    EXPECT_EQ(h.indexOfMax(-1, 10), -1);
    EXPECT_EQ(h.indexOfMax(-1, 300), -1) << "from is tested first";
    EXPECT_EQ(h.indexOfMax(0, 300), -2);
    EXPECT_EQ(h.sum(5, 256), 0);
    EXPECT_EQ(h.sum(-1, 255), 0);
    h.set(-1, 5);
    h.set(256, 5);
    // 9 + 9 = 18 shows that the two writes outside the range changed no bin.
    EXPECT_EQ(h.sum(0, 255), 18);
}

TEST(Histogram, SumWrapsAtEightBits) {
    const Histogram h = withBins({{3, 200}, {4, 100}});
    EXPECT_EQ(h.sum(3, 4), 44);
    EXPECT_EQ(h.sum(3, 3), 200);
    // A range whose end lies before its start is empty and sums to 0.
    EXPECT_EQ(h.sum(4, 3), 0);
}

TEST(Histogram, IndexOfMaxPrefersLowestIndexOnTies) {
    const Histogram h = withBins({{10, 7}, {20, 7}, {30, 3}});
    EXPECT_EQ(h.indexOfMax(0, 255), 10);
    EXPECT_EQ(h.indexOfMax(11, 255), 20);
    EXPECT_EQ(h.indexOfMax(21, 255), 30);
    // Bins 31 to 255 are all zero, so the result stays at the start of the range.
    EXPECT_EQ(h.indexOfMax(31, 255), 31);
    EXPECT_EQ(h.indexOfMax(20, 5), 20) << "to < from gives from";
}

TEST(Histogram, TrimsFindBinsAboveThreshold) {
    const Histogram h = withBins({{5, 2}, {40, 9}, {200, 9}, {250, 1}});
    EXPECT_EQ(h.lTrim(0), 5);
    EXPECT_EQ(h.rTrim(0), 250);
    // The comparison is strict: bin 5 holds exactly 2 and is passed over.
    EXPECT_EQ(h.lTrim(2), 40);
    EXPECT_EQ(h.rTrim(2), 200);
    EXPECT_EQ(h.lTrim(9), -1);
    EXPECT_EQ(h.rTrim(9), -1);
}

TEST(Histogram, ClearZeroesBins) {
    Histogram h = withBins({{1, 1}, {2, 2}});
    h.clear();
    EXPECT_EQ(h.sum(0, 255), 0);
    EXPECT_EQ(h.rTrim(0), -1);
}

TEST(Histogram, SmoothRadiusZeroCopies) {
    const Histogram source = withBins({{0, 1}, {17, 250}, {255, 3}});
    // The old value in bin 100 has to disappear, since smoothing overwrites the target.
    Histogram h = withBins({{100, 100}});
    h.smooth(&source, 0);
    for (int i = 0; i < Histogram::binCount; ++i)
        EXPECT_EQ(h.get(i), source.get(i)) << i;
}

TEST(Histogram, SmoothRadiusOneSpreadsSingleBin) {
    const Histogram source = withBins({{10, 9}});
    Histogram h;
    h.smooth(&source, 1);
    for (int i = 0; i < Histogram::binCount; ++i)
        EXPECT_EQ(h.get(i), (i >= 9 && i <= 11) ? 3 : 0) << i;
}

TEST(Histogram, SmoothCutsWindowAtEndsButKeepsDivisor) {
    const Histogram source = withBins({{0, 10}, {255, 10}});
    Histogram h;
    h.smooth(&source, 2);  // divisor 5
    // Only bins 0 to 2 of the window exist here, yet the sum is still divided by 5: 10 / 5 = 2.
    EXPECT_EQ(h.get(0), 2);
    EXPECT_EQ(h.get(2), 2);
    EXPECT_EQ(h.get(3), 0);
    EXPECT_EQ(h.get(253), 2);
    EXPECT_EQ(h.get(255), 2);
}

TEST(Histogram, SmoothWindowSumWrapsAtEightBits) {
    // Window sum 200 + 100 = 300 wraps to 44; 44 / 3 = 14.
    const Histogram source = withBins({{50, 200}, {51, 100}});
    Histogram h;
    h.smooth(&source, 1);
    EXPECT_EQ(h.get(49), 200 / 3);
    EXPECT_EQ(h.get(50), 44 / 3);
    EXPECT_EQ(h.get(51), 44 / 3);
    EXPECT_EQ(h.get(52), 100 / 3);
}

TEST(Histogram, SmoothDivisorWrapsAtEightBits) {
    // 2 * 128 = 256 wraps to 0: the divisor is 1 and the window covers every bin.
    const Histogram source = withBins({{0, 1}, {255, 2}});
    Histogram h;
    h.smooth(&source, 128);
    EXPECT_EQ(h.get(0), 1);
    // The window runs from i - 128 to i + 128. It reaches bin 255 from i = 127 on and bin 0 up to
    // i = 128, so only 127 and 128 see both: 1 + 2 = 3.
    EXPECT_EQ(h.get(126), 1);
    EXPECT_EQ(h.get(127), 3);
    EXPECT_EQ(h.get(128), 3);
    EXPECT_EQ(h.get(129), 2);
    EXPECT_EQ(h.get(255), 2);
}

TEST(Histogram, SmoothHugeAndNegativeRadiiStayDefined) {
    const Histogram source = withBins({{10, 9}});
    Histogram h;
    // Computing 2 * radius + 1 in int would overflow here, which is undefined in C++. The test
    // checks only that the calls return, not what the bins hold.
    h.smooth(&source, 2147483647);
    h.smooth(&source, -2147483647 - 1);
    h.smooth(&source, -1);
    SUCCEED();
}

TEST(Histogram, SmoothInPlaceUsesOriginalBins) {
    // Reading bins already overwritten would show: bin 9 becomes 3, and bin 10 would then be (3 +
    // 9) / 3 = 4 instead of 3.
    Histogram h = withBins({{10, 9}});
    h.smooth(&h, 1);
    for (int i = 0; i < Histogram::binCount; ++i)
        EXPECT_EQ(h.get(i), (i >= 9 && i <= 11) ? 3 : 0) << i;
}

TEST(Histogram, SmoothRefusesNullSource) {
    Histogram h;
    EXPECT_THROW(h.smooth(nullptr, 1), std::invalid_argument);
}
