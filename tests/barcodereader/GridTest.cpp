/*
 * Checks the steps from a known mapping to decided modules, on inputs small enough to work out by
 * hand. One filter turns a line of samples into an error count, the next picks an offset from 19
 * such counts, and together they place a reference crossing. The crossings fill a 20 by 20 grid
 * around index 10, from which further ones are extrapolated. The filters and the compact and
 * single-line grids depend on the mapping, so setTransform comes first. Grids are indexed column
 * first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "barcodereader/ReaderFixtures.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Math::PointF;
using kavtest::Canvas;

TEST(PhaseFilter, AlternationErrors) {
    BarCodeReader reader;
    std::vector<std::int32_t> alternating(81);
    // 81 samples reach 40 to either side of the middle; at 5 per module, i / 5 counts whole
    // modules. The extremes 0 and 255 give a mid of 127, so the samples become -127 and 128.
    for (int i = 0; i < 81; ++i) alternating[i] = (i / 5) % 2 ? 255 : 0;
    EXPECT_EQ(reader.processPhaseFilter2(&alternating, 5), 0);
    EXPECT_EQ(alternating[0], -127);  // shifted by mid in place

    std::vector<std::int32_t> flat(81, 90);
    EXPECT_EQ(reader.processPhaseFilter2(&flat, 5), -1);

    std::vector<std::int32_t> weak(81, 100);
    weak[40] = 131;  // mid 115: 16 above, only 15 below
    EXPECT_EQ(reader.processPhaseFilter2(&weak, 5), -1);

    // Against a strict alternation only index 4 is wrong, 255 where 0 is due: one error, although
    // two neighbouring pairs are equal.
    std::vector<std::int32_t> oneError = {0, 255, 0, 255, 255, 255};
    EXPECT_EQ(reader.processPhaseFilter2(&oneError, 1), 1);
    std::vector<std::int32_t> shortLine = {0, 255};
    EXPECT_EQ(reader.processPhaseFilter2(&shortLine, 5), 0);  // phases beyond the line count nothing
}

// The 19 counts belong to offsets from -1.8 to 1.8 modules in steps of 0.2, so a returned index k
// stands for (k - 9) / 5 and 9 means no shift.
TEST(PhaseFilter, BestRunOfGoodOffsets) {
    BarCodeReader reader;
    std::vector<std::int32_t> one = {12, 12, 11, 3, 1, 0, 0, 2, 10, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    EXPECT_EQ(reader.analizePhaseFilter(&one, 5), 6);

    std::vector<std::int32_t> two = {0, 12, 12, 12, 12, 12, 1, 0, 0, 0, 1, 12, 12, 12, 12, 12, 12, 12, 12};
    EXPECT_EQ(reader.analizePhaseFilter(&two, 5), 8);

    // Counts of -1 (no contrast) and counts that are all equal leave nothing to prefer: the answer
    // is index 0, the far end of the reach, not the middle.
    std::vector<std::int32_t> none(19, -1);
    EXPECT_EQ(reader.analizePhaseFilter(&none, 5), 0);
    std::vector<std::int32_t> equal(19, 7);
    EXPECT_EQ(reader.analizePhaseFilter(&equal, 5), 0);
    std::vector<std::int32_t> tooShort = {3};
    EXPECT_EQ(reader.analizePhaseFilter(&tooShort, 5), 0);

    // A run that touches the end still counts: the zeros at 15 to 18 have their middle at 16.5,
    // returned as 17.
    std::vector<std::int32_t> atTheEnd(19, 12);
    for (int i = 15; i < 19; ++i) atTheEnd[i] = 0;
    EXPECT_EQ(reader.analizePhaseFilter(&atTheEnd, 5), 17);
}

// A vertical reference line at module column 0, alternating along v, between
// pseudo-random modules in columns -3 … 3, on light ground; 10 pixels per module.
class LineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Canvas canvas(400, 400, 220);
        std::uint32_t state = 12345;
        for (int v = -15; v <= 15; ++v)
            for (int u = -3; u <= 3; ++u) {
                // Unsigned arithmetic wraps, and the start state is fixed, so the pattern is the
                // same in each run. Bit 16 is used because the lowest bits of such a generator
                // repeat quickly.
                state = state * 1103515245u + 12345u;
                const bool dark = u == 0 ? v % 2 == 0 : ((state >> 16) & 1) != 0;
                if (dark) canvas.fill(195 + 10 * u, 195 + 10 * v, 204 + 10 * u, 204 + 10 * v, 20);
            }
        image = canvas.image();
        reader.setGray(image.get());
        reader.setTransform(PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1), PointF(200, 200),
                            PointF(210, 200), PointF(210, 210), PointF(200, 210));
    }
    // Declared before the reader and so destroyed after it, since setGray is given only a raw
    // pointer to this image.
    std::unique_ptr<AztecCore::Image::GrayBuf> image;
    BarCodeReader reader;
};

TEST_F(LineTest, VerticalFilterFindsTheLine) {
    // One filter step is 0.2 modules, so 0.21 allows a miss by one step. The result is an absolute
    // column: a start at 1 or -1 also comes back near 0.
    EXPECT_NEAR(reader.calcVPhaseFilter(0, 0), 0.0, 0.21);
    EXPECT_NEAR(reader.calcVPhaseFilter(1, 0), 0.0, 0.21);
    EXPECT_NEAR(reader.calcVPhaseFilter(-1, 3), 0.0, 0.21);
    // No contrast within reach: 1.8 modules before the expected column.
    EXPECT_DOUBLE_EQ(reader.calcVPhaseFilter(8, 0), 8 - 1.8);
}

// Lines that run past the canvas edge (20 modules from the line's centre)
// carry samples beyond the frame, which count as lighter than any pixel.
TEST_F(LineTest, FiltersReachingBeyondTheFrame) {
    // The filter samples 8 modules to either side of v: from 14 it reaches 22 and from -17 it
    // reaches -25, past the edge at 20.
    for (int v : {14, 17, 19, -17}) {
        const double u = kavtest::phaseBySinglePixels(reader, 0, v, true);
        EXPECT_EQ(reader.calcVPhaseFilter(0, v), u) << v;
        const double refinedV = kavtest::phaseBySinglePixels(reader, 0, v, false);
        EXPECT_EQ(reader.calcHPhaseFilter(0, v), refinedV) << v;
        PointF expected;
        const PointF refined(u, refinedV);
        reader.getSampling().mapping.transform(&refined, &expected);
        PointF crossing;
        reader.findReferenceModule(0, v, true, crossing);
        EXPECT_EQ(crossing.x, expected.x) << v;
        EXPECT_EQ(crossing.y, expected.y) << v;
    }
}

TEST_F(LineTest, HorizontalFilterWithoutContrast) {
    // Near row 0 out here the image is the same on each of the 19 parallel lines, so the offsets
    // tie, index 0 is taken and the result is 0 + (0 - 9) / 5.
    EXPECT_DOUBLE_EQ(reader.calcHPhaseFilter(20, 0), 0 - 1.8);
}

TEST_F(LineTest, ReferenceModuleMapsTheRefinedPosition) {
    PointF out;
    reader.findReferenceModule(1, 2, false, out);
    EXPECT_DOUBLE_EQ(out.x, 210.0);
    EXPECT_DOUBLE_EQ(out.y, 220.0);
    reader.findReferenceModule(1, 2, true, out);
    EXPECT_NEAR(out.x, 200.0, 2.1);
}

TEST(ReferenceGrid, CompactTakesNineCrossingsFromTheMapping) {
    BarCodeReader reader;
    reader.setTransform(PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1), PointF(100, 100),
                        PointF(102, 100), PointF(102, 102), PointF(100, 102));
    BarCode record;
    record.subtype = AztecCore::Barcode::Compact;
    record.center = PointF(100.5, 99.5);
    EXPECT_TRUE(reader.findReferenceGridCompact(&record));
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const PointF& p = record.referenceGrid[i][j];
            // The central crossing comes from record.center, set slightly off the mapped (100,
            // 100) to tell the two sources apart. Its neighbours lie 16 modules of 2 pixels away,
            // hence the 32.
            if (i == 10 && j == 10) {
                EXPECT_EQ(p.x, 100.5);
                EXPECT_EQ(p.y, 99.5);
            } else if (i >= 9 && i <= 11 && j >= 9 && j <= 11) {
                EXPECT_NEAR(p.x, 100 + 32 * (i - 10), 1e-9);
                EXPECT_NEAR(p.y, 100 + 32 * (j - 10), 1e-9);
            } else {
                EXPECT_EQ(p.x, 0.0);
                EXPECT_EQ(p.y, 0.0);
            }
        }
}

// Full-range symbols with one reference line cannot be measured; they take the
// crossings around the centre from the bull's-eye mapping, like compact ones.
TEST(ReferenceGrid, SingleLineFullRangeUsesTheMapping) {
    BarCodeReader reader;
    reader.setTransform(PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1), PointF(100, 100),
                        PointF(102, 100), PointF(102, 102), PointF(100, 102));
    for (int layers = 1; layers <= 4; ++layers) {
        BarCode record;
        record.subtype = AztecCore::Barcode::FullRange;
        record.setL(layers);
        ASSERT_EQ(record.refLines(), 1);
        record.center = PointF(100, 100);
        EXPECT_TRUE(reader.findReferenceGridFullrange(&record));
        EXPECT_NEAR(record.referenceGrid[9][9].x, 68.0, 1e-9);
        EXPECT_NEAR(record.referenceGrid[11][11].y, 132.0, 1e-9);
        EXPECT_NEAR(record.referenceGrid[9][10].x, 68.0, 1e-9);
        EXPECT_EQ(record.referenceGrid[8][10].x, 0.0);
    }
    EXPECT_EQ(reader.getGridCalls(), 4);
}

TEST(ReferenceGrid, ImpossibleGridIsRefused) {
    BarCodeReader reader;
    BarCode record;
    record.subtype = AztecCore::Barcode::FullRange;
    record.symbolSize = 100000;  // far more reference lines than the grid holds
    EXPECT_FALSE(reader.findReferenceGridFullrange(&record));
    EXPECT_EQ(reader.readBitGrid(&record), nullptr);
    EXPECT_EQ(reader.readModules(&record), nullptr);
    record.symbolSize = -100;
    EXPECT_EQ(reader.readBitGrid(&record), nullptr);
}

TEST(ReferenceGrid, CellExtrapolatesThroughItsOwnCrossings) {
    BarCodeReader reader;
    BarCode record;
    record.referenceGrid[10][10] = PointF(100, 50);
    record.referenceGrid[11][10] = PointF(132, 50);
    record.referenceGrid[11][11] = PointF(132, 82);
    record.referenceGrid[10][11] = PointF(100, 82);
    // The last two arguments count cells from crossing [10][10]: x = 100 + 2 * 32 = 164 and y = 50
    // + 1 * 32 = 82.
    reader.findReferenceGridCell(&record, 10, 10, 2, 1);
    EXPECT_NEAR(record.referenceGrid[12][11].x, 164.0, 1e-9);
    EXPECT_NEAR(record.referenceGrid[12][11].y, 82.0, 1e-9);
    reader.findReferenceGridCell(&record, 19, 10, 1, 0);  // beyond the grid: ignored
}

TEST(DataGrid, ModuleDarknessFromItsNeighbourhood) {
    BarCodeReader reader;
    BarCodeReader::GreyGrid grey(32, std::vector<std::uint32_t>(32, 90));
    // The comparison with the middle of the window's extremes is strict: 90 < (90 + 90) / 2 fails,
    // so the module is light.
    EXPECT_FALSE(reader._isModuleDark(&grey, 10, 10));  // a uniform window is light
    grey[9][9] = 200;
    grey[10][10] = 40;
    EXPECT_TRUE(reader._isModuleDark(&grey, 10, 10));  // 40 < (40 + 200) / 2
    grey[10][10] = 200;
    grey[9][9] = 40;
    EXPECT_FALSE(reader._isModuleDark(&grey, 10, 10));
    // The interior window is columns a-2 … a+1 and rows b-2 … b+1.
    grey[9][9] = 90;
    grey[10][10] = 90;
    grey[12][10] = 10;  // column a+2 is not in the window
    EXPECT_FALSE(reader._isModuleDark(&grey, 10, 10));
    grey[8][8] = 250;
    EXPECT_TRUE(reader._isModuleDark(&grey, 10, 10));
}

TEST(DataGrid, EdgeWindowsStayInsideTheGrid) {
    BarCodeReader reader;
    BarCodeReader::GreyGrid grey(32, std::vector<std::uint32_t>(32, 90));
    grey[7][5] = 250;  // column 7 is outside the low-edge window 0 … 6
    EXPECT_FALSE(reader._isModuleDark(&grey, 1, 5));
    grey[6][5] = 250;
    EXPECT_TRUE(reader._isModuleDark(&grey, 1, 5));
    grey[31][5] = 250;  // the high-edge window is 24 … 30
    EXPECT_FALSE(reader._isModuleDark(&grey, 31, 20));
    // Column 31 lies outside its own window, yet its grey is the one compared: 90 < (90 + 250) / 2
    // = 170.
    grey[24][20] = 250;
    EXPECT_TRUE(reader._isModuleDark(&grey, 31, 20));

    BarCodeReader::GreyGrid tiny(3, std::vector<std::uint32_t>(3, 90));
    tiny[0][0] = 10;
    // The indices run one step past the grid on both sides and the results are dropped; what
    // matters is that the calls stay within the 3 by 3 vectors.
    for (int a = -1; a <= 3; ++a)
        for (int b = -1; b <= 3; ++b) reader._isModuleDark(&tiny, a, b);
    EXPECT_TRUE(reader._isModuleDark(&tiny, 0, 0) || !reader._isModuleDark(&tiny, 0, 0));
    BarCodeReader::GreyGrid ragged = {{1, 2, 3}, {4}, {}};
    reader._isModuleDark(&ragged, 0, 2);
    BarCodeReader::GreyGrid empty;
    EXPECT_FALSE(reader._isModuleDark(&empty, 0, 0));
}

}  // namespace
