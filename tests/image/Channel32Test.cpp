/*
 * Pins down how a plane of bytes is addressed, grown, copied and bounded. Pixel (x, y) is byte x +
 * y * width, reached through get and set or through a row or column chosen beforehand with
 * selectRow, selectRow2 or selectCol. These selections are state of the plane, so a select call
 * has to come before the row and column reads and writes that depend on it. Values are passed as
 * 32-bit integers but kept as bytes, and the bounds are those of the byte array rather than of the
 * width.
 */
#include "core/image/Channel32.h"

#include <climits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace AztecCore {
namespace Image {
namespace {

TEST(Channel32, StartsAsOneZeroPixel) {
    Channel32 plane;
    EXPECT_EQ(plane.length(), 1u);
    // Width 0 with one byte: (0, 0) is index 0 and readable, while (1, 0) is index 1 and already
    // past the array.
    EXPECT_EQ(plane.getWidth(), 0);
    EXPECT_EQ(plane.get(0, 0), 0u);
    EXPECT_THROW(plane.get(1, 0), std::out_of_range);
}

TEST(Channel32, WritesKeepTheLowByte) {
    Channel32 plane;
    plane.setSize(4, 2);
    plane.set(0, 0, 300);
    plane.selectRow(1);
    // The put with an index writes to that column of the selected row and leaves the cursor alone,
    // so the put without one still lands at the row start, pixel (0, 1).
    plane.rowPut(1, 256);
    plane.rowPut(0x1FFu);
    plane.selectCol(3);
    plane.colPut(0, 0xABCDu);
    EXPECT_EQ(plane.get(0, 0), 44u);
    EXPECT_EQ(plane.get(1, 1), 0u);
    EXPECT_EQ(plane.get(0, 1), 0xFFu);
    EXPECT_EQ(plane.get(3, 0), 0xCDu);
}

TEST(Channel32, GrowsButNeverShrinksAndKeepsBytesInPlace) {
    Channel32 plane;
    plane.setSize(4, 4);
    EXPECT_EQ(plane.length(), 16u);
    plane.set(3, 3, 7);  // element 15
    plane.setSize(2, 2);
    EXPECT_EQ(plane.length(), 16u);
    EXPECT_EQ(plane.getWidth(), 2);
    EXPECT_EQ(plane.get(1, 7), 7u);  // 1 + 7 * 2 = 15
    plane.setSize(5, 5);
    EXPECT_EQ(plane.length(), 25u);
    EXPECT_EQ(plane.pixels()[15], 7u);
    EXPECT_EQ(plane.pixels()[24], 0u);
}

TEST(Channel32, RowCursorVisitsTheRowInOrder) {
    Channel32 plane;
    plane.setSize(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            plane.set(x, y, static_cast<uint32_t>(10 * y + x));
    plane.selectRow(1);
    EXPECT_EQ(plane.rowGet(), 10u);
    EXPECT_EQ(plane.rowGet(), 11u);
    EXPECT_EQ(plane.rowGet(), 12u);
    // The cursor has passed the row by now, yet an indexed read still counts from the row start.
    EXPECT_EQ(plane.rowGet(2), 12u);
    plane.selectRow2(2);
    EXPECT_EQ(plane.rowGet2(0), 20u);
    plane.selectCol(2);
    EXPECT_EQ(plane.colGet(0), 2u);
    EXPECT_EQ(plane.colGet(2), 22u);

    plane.selectRow(2);
    plane.rowPut(90u);
    plane.rowPut(91u);
    EXPECT_EQ(plane.get(0, 2), 90u);
    EXPECT_EQ(plane.get(1, 2), 91u);
}

// Accesses are tested against the byte array, not against a width and height: a read past
// the end of a row lands in the next row, only a read past the array throws.
TEST(Channel32, AccessesAreBoundedByTheArray) {
    Channel32 plane;
    plane.setSize(3, 2);
    struct Case {
        int x, y;
        bool inside;
    };
    // With 3 x 2 pixels there are 6 bytes: (5, 0) is index 5 and (-1, 1) is index 2, both inside,
    // while (6, 0) and (0, 2) are index 6, the first one outside.
    const Case cases[] = {
        {0, 0, true},  {5, 0, true},        {2, 1, true},         {-1, 1, true},
        {6, 0, false}, {0, 2, false},       {-1, 0, false},       {0, -1, false},
        {INT_MAX, 0, false}, {0, INT_MAX, false}, {INT_MIN, INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        if (c.inside) {
            EXPECT_NO_THROW(plane.get(c.x, c.y));
            EXPECT_NO_THROW(plane.set(c.x, c.y, 1));
        } else {
            EXPECT_THROW(plane.get(c.x, c.y), std::out_of_range);
            EXPECT_THROW(plane.set(c.x, c.y, 1), std::out_of_range);
        }
    }
}

TEST(Channel32, CursorsFarOutsideThrowInsteadOfWrapping) {
    Channel32 plane;
    plane.setSize(65536, 1);  // 65536 * 65536 would wrap a 32-bit index to 0
    plane.selectRow(65536);
    EXPECT_THROW(plane.rowGet(0), std::out_of_range);
    EXPECT_THROW(plane.rowPut(0, 1), std::out_of_range);
    EXPECT_THROW(plane.rowGet(), std::out_of_range);
    plane.selectRow2(INT_MAX);
    EXPECT_THROW(plane.rowGet2(0), std::out_of_range);
    plane.selectCol(0);
    EXPECT_THROW(plane.colGet(65536), std::out_of_range);
    EXPECT_THROW(plane.colPut(INT_MIN, 1), std::out_of_range);
    // Row -1 starts at index -65536, so its first pixel lies before the array.
    plane.selectRow(-1);
    EXPECT_THROW(plane.rowGet(0), std::out_of_range);
}

TEST(Channel32, CopyIsIndependent) {
    Channel32 plane;
    plane.setSize(2, 2);
    plane.set(1, 1, 9);
    Channel32 copy(&plane);
    EXPECT_EQ(copy.getWidth(), 2);
    EXPECT_EQ(copy.length(), 4u);
    EXPECT_EQ(copy.get(1, 1), 9u);
    copy.set(1, 1, 5);
    EXPECT_EQ(plane.get(1, 1), 9u);
    EXPECT_THROW(Channel32(static_cast<const Channel32*>(nullptr)), std::invalid_argument);
}

TEST(Channel32, RefusesNegativeSizes) {
    Channel32 plane;
    EXPECT_THROW(plane.setSize(-1, 2), std::invalid_argument);
    EXPECT_THROW(plane.setSize(2, -1), std::invalid_argument);
    EXPECT_THROW(plane.setSize(-2, -2), std::invalid_argument);
    EXPECT_EQ(plane.length(), 1u);
}

} // namespace
} // namespace Image
} // namespace AztecCore
