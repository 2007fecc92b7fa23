/*
 * Checks the size constants a symbol record derives from its form and layer count. The form is set
 * first and setL follows, after which codeword count, codeword size, side length and leftover bits
 * are read back. Some rows are compared with fixed numbers, and the whole range of layers is
 * compared with formulas for the symbol's geometry. A layer count outside the table must leave the
 * constants at zero.
 */
#include "core/barcode/BarCode.h"

#include <gtest/gtest.h>

namespace {

using namespace AztecCore::Barcode;

TEST(BarCode, NewRecordIsEmpty) {
    BarCode record;
    EXPECT_EQ(record.subtype, None);
    EXPECT_EQ(record.rotation, Rot0);
    EXPECT_FALSE(record.mirrored);
    EXPECT_EQ(record.B(), 0);
    EXPECT_EQ(record.C_w(), 0);
    EXPECT_EQ(record.C_b(), 0);
    EXPECT_EQ(record.K(), 0);
    EXPECT_EQ(record.SS(), 0);
    EXPECT_EQ(record.S_b(), 0);
    EXPECT_EQ(record.getL(), 0);
    EXPECT_EQ(record.refLines(), 1);  // subtype None counts as full-range
    EXPECT_EQ(record.center.x, 0.0);
    EXPECT_EQ(record.referenceGrid[19][19].y, 0.0);
    EXPECT_EQ(record.bullsEyeBox[3], 0);
}

// One compact layer holds 104 bits: 17 codewords of 6 bits make 102 and 2 are left over. With 10
// data codewords, 17 - 10 = 7 remain for checking.
TEST(BarCode, CompactOneLayer) {
    BarCode record;
    record.subtype = Compact;
    record.setL(1);
    EXPECT_EQ(record.C_w(), 17);
    EXPECT_EQ(record.B(), 6);
    EXPECT_EQ(record.SS(), 15);
    EXPECT_EQ(record.S_b(), 2);
    EXPECT_EQ(record.C_b(), 102);
    EXPECT_EQ(record.refLines(), 0);
    record.dataCodewords = 10;
    EXPECT_EQ(record.K(), 7);
}

TEST(BarCode, FullRangeCodewordSizeSteps) {
    BarCode record;
    record.subtype = FullRange;
    record.setL(32);
    EXPECT_EQ(record.C_w(), 1664);
    EXPECT_EQ(record.B(), 12);
    EXPECT_EQ(record.SS(), 151);
    EXPECT_EQ(record.refLines(), 9);
    // The same record is used again, so each setL must replace the constants of the previous one.
    // Nine layers hold 2304 bits, which is 230 * 10 + 4.
    record.setL(9);
    EXPECT_EQ(record.C_w(), 230);
    EXPECT_EQ(record.B(), 10);
    EXPECT_EQ(record.S_b(), 4);
    record.setL(23);
    EXPECT_EQ(record.C_w(), 920);
    EXPECT_EQ(record.B(), 12);
}

// Every row must describe exactly the bits the layers hold, and the side must
// follow from the layers and the reference-grid lines.
TEST(BarCode, TablesMatchTheLayerGeometry) {
    for (int l = 1; l <= 4; ++l) {
        BarCode record;
        record.subtype = Compact;
        record.setL(l);
        EXPECT_EQ(record.C_b() + record.S_b(), (88 + 16 * l) * l) << l;
        EXPECT_EQ(record.SS(), 11 + 4 * l) << l;
    }
    for (int l = 1; l <= 32; ++l) {
        BarCode record;
        record.subtype = FullRange;
        record.setL(l);
        EXPECT_EQ(record.C_b() + record.S_b(), (112 + 16 * l) * l) << l;
        // The centre line is already part of the 15, hence the - 1. Five layers give 15 + 20 + 3 -
        // 1 = 37.
        EXPECT_EQ(record.SS(), 15 + 4 * l + record.refLines() - 1) << l;
    }
}

TEST(BarCode, RefLinesBySize) {
    const std::pair<int, int> cases[] = {{19, 1}, {31, 1}, {37, 3}, {61, 3}, {67, 5},
                                         {95, 5}, {101, 7}, {125, 7}, {131, 9}, {151, 9}};
    for (const auto& [size, lines] : cases) {
        BarCode record;
        record.subtype = FullRange;
        // Written directly without setL, so the line count has to follow from the side alone. The
        // pairs sit on both sides of each step, such as 61 with 3 lines and 67 with 5.
        record.symbolSize = size;
        EXPECT_EQ(record.refLines(), lines) << size;
    }
}

TEST(BarCode, LayerCountOutsideTheTableGivesNoConstants) {
    for (int l : {-1, 0, 33, 1000}) {
        BarCode record;
        record.subtype = FullRange;
        record.setL(l);
        // The requested number is kept as given, even though no constants go with it.
        EXPECT_EQ(record.getL(), l);
        EXPECT_EQ(record.C_w(), 0);
        EXPECT_EQ(record.SS(), 0);
    }
    BarCode compact;
    compact.subtype = Compact;
    // Compact symbols end at 4 layers, so 5 is out of range here although it is valid for
    // full-range.
    compact.setL(5);
    EXPECT_EQ(compact.B(), 0);
}

}  // namespace
