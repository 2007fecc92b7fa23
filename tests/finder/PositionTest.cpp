/*
 * Checks that positions sort by descending value and that a copy keeps its point and value.
 */
#include "core/barcode/Position.h"

#include <gtest/gtest.h>

using AztecCore::Barcode::Position;
using AztecCore::Math::PointI;

TEST(Position, SortFunctionOrdersHigherValuesFirst) {
    const Position high(PointI(1, 2), 200);
    const Position low(PointI(3, 4), 130);
    const Position same(PointI(5, 6), 200);
    EXPECT_TRUE(Position::sortFunction(high, low));
    EXPECT_FALSE(Position::sortFunction(low, high));
    // Equal values must compare false both ways, whatever their points, as std::sort requires a
    // strict weak ordering.
    EXPECT_FALSE(Position::sortFunction(high, same));
    EXPECT_FALSE(Position::sortFunction(same, high));
}

TEST(Position, KeepsPointAndValue) {
    const Position p(PointI(-7, 9), 255);
    const Position copy(p);
    EXPECT_EQ(copy.point.x, -7);
    EXPECT_EQ(copy.point.y, 9);
    EXPECT_EQ(copy.value, 255u);
}
