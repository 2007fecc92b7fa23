#include <gtest/gtest.h>

#include <memory>

#include "barcodereader/ReaderFixtures.h"

namespace {

using AztecCore::Barcode::BarCodeReader;
using AztecCore::Image::GrayBuf;
using kavtest::Canvas;

class FillTest : public ::testing::Test {
protected:
    void install(const Canvas& canvas) { kavtest::binariseWhole(reader, canvas); }
    void prepare(int left, int top, int right, int bottom) {
        reader.setFillWindow(left, top, right, bottom);
        reader.resetFill();
    }
    std::uint32_t mono(int x, int y) { return reader.getMono()->get(x, y); }

    BarCodeReader reader;
};

TEST_F(FillTest, DarkPlusBlobGivesItsCentre) {
    Canvas canvas(100, 100, 200);
    for (auto [x, y] : {std::pair{50, 50}, {49, 50}, {51, 50}, {50, 49}, {50, 51}}) canvas.set(x, y, 10);
    install(canvas);
    prepare(40, 40, 60, 60);
    reader.floodFillFastDark(50, 50);
    EXPECT_EQ(reader.getFillCount(), 5);
    EXPECT_EQ(reader.getFillSumX(), 250);
    EXPECT_EQ(reader.getFillSumY(), 250);
    EXPECT_EQ(mono(49, 50), BarCodeReader::darkMark);
    EXPECT_EQ(mono(50, 51), BarCodeReader::darkMark);
    EXPECT_EQ(mono(49, 49), 255u);
    EXPECT_EQ(reader.pendingSeeds(), 0u);

    // A second fill from a marked pixel takes nothing.
    prepare(40, 40, 60, 60);
    reader.floodFillFastDark(50, 50);
    EXPECT_EQ(reader.getFillCount(), 0);
}

TEST_F(FillTest, LightFillNeverTakesTheWindowsBorder) {
    Canvas canvas(50, 50, 200);
    install(canvas);
    prepare(10, 10, 20, 20);
    reader.floodFillFastLight(15, 15);
    // Columns 11…19 and rows 11…19.
    EXPECT_EQ(reader.getFillCount(), 81);
    EXPECT_EQ(reader.getFillSumX(), 81 * 15);
    EXPECT_EQ(mono(10, 15), 255u);
    EXPECT_EQ(mono(11, 15), BarCodeReader::lightMark);
    EXPECT_EQ(mono(15, 20), 255u);
}

TEST_F(FillTest, NarrowWindows) {
    Canvas canvas(50, 50, 200);
    install(canvas);
    prepare(9, 10, 11, 20);  // width 2: only column 10
    reader.floodFillFastLight(10, 15);
    EXPECT_EQ(reader.getFillCount(), 9);
    EXPECT_EQ(reader.getFillSumX(), 90);

    prepare(29, 10, 30, 20);  // width 1: nothing, even from a fillable seed
    reader.floodFillFastLight(30, 15);
    EXPECT_EQ(reader.getFillCount(), 0);
}

TEST_F(FillTest, SeedsOnTheWindowBorderAreDropped) {
    Canvas canvas(50, 50, 200);
    install(canvas);
    prepare(10, 10, 20, 20);
    for (auto [x, y] : {std::pair{15, 10}, {15, 20}, {10, 15}, {20, 15}, {9, 15}}) reader.floodFillFastAddSeed(x, y);
    EXPECT_EQ(reader.pendingSeeds(), 0u);
    reader.floodFillFastAddSeed(11, 19);
    EXPECT_EQ(reader.pendingSeeds(), 1u);
    reader.resetFill();
    // The starting seed is exempt: a fill from the border row still fills it.
    reader.floodFillFastLight(15, 10);
    EXPECT_EQ(mono(15, 10), BarCodeReader::lightMark);
}

TEST_F(FillTest, SeedOnAnUnfillablePixelStartsAtItsRightNeighbour) {
    Canvas canvas(30, 30, 10);
    canvas.fill(11, 5, 14, 5, 200);
    install(canvas);
    prepare(0, 0, 29, 29);
    reader.floodFillFastLight_inter(10, 5);  // dark itself
    EXPECT_EQ(reader.getFillCount(), 4);
    EXPECT_EQ(reader.getFillSumX(), 11 + 12 + 13 + 14);
}

TEST_F(FillTest, RingFillStopsAtItsBudget) {
    Canvas canvas(60, 30, 10);
    canvas.fill(10, 10, 29, 14, 200);  // 20 x 5 = 100 light pixels
    install(canvas);
    prepare(0, 0, 59, 29);
    reader.setSplitPoint(20, 12);
    reader.setFillLimit(10);
    reader.floodFillFastLightMM(10, 12);
    EXPECT_EQ(reader.getFillCount(), 10);
    EXPECT_EQ(mono(19, 12), BarCodeReader::ringMark);
    EXPECT_EQ(mono(20, 12), 255u);  // the eleventh pixel of the span
    EXPECT_EQ(mono(10, 11), 255u);  // the tenth pixel's neighbours were not looked at
}

TEST_F(FillTest, RingFillQuadrantsAroundTheSplitPoint) {
    struct Case {
        int x, y, quadrant;
    };
    for (const Case& c : {Case{51, 50, 0}, Case{51, 51, 1}, Case{50, 51, 2}, Case{50, 49, 3}}) {
        Canvas canvas(100, 100, 10);
        canvas.set(c.x, c.y, 200);
        BarCodeReader r;
        kavtest::binariseWhole(r, canvas);
        r.setFillWindow(0, 0, 99, 99);
        r.resetFill();
        r.setSplitPoint(50, 50);
        r.setFillLimit(1000);
        r.floodFillFastLightMM(c.x, c.y);
        EXPECT_EQ(r.getFillCount(), 1);
        EXPECT_EQ(r.getRingExtreme(c.quadrant).x, c.x);
        EXPECT_EQ(r.getRingExtreme(c.quadrant).y, c.y);
        EXPECT_EQ(r.getRingExtremeDist(c.quadrant), (c.x - 50) * (c.x - 50) + (c.y - 50) * (c.y - 50));
    }
}

TEST_F(FillTest, RingFillRecordsTheFarthestPixelPerQuadrant) {
    Canvas canvas(100, 100, 10);
    canvas.fill(40, 40, 60, 40, 200);  // one row above the split point
    install(canvas);
    prepare(0, 0, 99, 99);
    reader.setSplitPoint(50, 50);
    reader.setFillLimit(1000);
    reader.floodFillFastLightMM(45, 40);
    EXPECT_EQ(reader.getRingExtreme(3).x, 40);
    EXPECT_EQ(reader.getRingExtreme(0).x, 60);
    EXPECT_EQ(reader.getRingExtremeDist(0), 100 + 100);
}

// Sums of a 1333-pixel window near the right edge of a 4000-pixel-wide image
// pass 2^31; the centroid must still be exact.
TEST_F(FillTest, LargeFillsKeepAnExactCentroid) {
    Canvas canvas(4000, 1400, 200);
    install(canvas);
    prepare(2600, 10, 3999, 1350);
    reader.floodFillFastLight(3000, 600);
    const std::int64_t n = reader.getFillCount();
    ASSERT_EQ(n, std::int64_t{1398} * 1339);
    EXPECT_GT(reader.getFillSumX(), std::int64_t{1} << 31);
    EXPECT_DOUBLE_EQ(static_cast<double>(reader.getFillSumX()) / static_cast<double>(n), (2601 + 3998) / 2.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(reader.getFillSumY()) / static_cast<double>(n), (11 + 1349) / 2.0);
}

TEST(LabelRegions, CountsFourConnectedRegions) {
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        int regions;
    };
    const Case cases[] = {
        {"two bars", {"##..", "##..", "##..", "##.."}, 2},
        {"light frame around a dark centre", {".....", ".###.", ".###.", ".###.", "....."}, 2},
        {"dark frame, light ring, dark centre",
         {"#######", "#.....#", "#.###.#", "#.###.#", "#.###.#", "#.....#", "#######"},
         3},
        {"checkerboard", {"#.#", ".#.", "#.#"}, 9},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.rows.size());
        const int w = static_cast<int>(std::string(c.rows[0]).size());
        Canvas canvas(w + 4, n + 4, 200);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < w; ++x)
                if (c.rows[y][x] == '#') canvas.set(x + 2, y + 2, 10);
        auto image = canvas.image();
        BarCodeReader reader;
        auto source = std::make_shared<GrayBuf>(image.get());
        auto labels = std::make_shared<GrayBuf>();
        EXPECT_EQ(reader.labelizeRegions(source, 2, 2, w + 1, n + 1, labels), c.regions) << c.name;
        EXPECT_EQ(labels->getWidth(), w + 4);
    }
}

TEST(LabelRegions, FrameIsOneAndCentreIsTwo) {
    Canvas canvas(5, 5, 200);
    canvas.fill(1, 1, 3, 3, 10);
    auto image = canvas.image();
    BarCodeReader reader;
    auto source = std::make_shared<GrayBuf>(image.get());
    auto labels = std::make_shared<GrayBuf>();
    ASSERT_EQ(reader.labelizeRegions(source, 0, 0, 4, 4, labels), 2);
    EXPECT_EQ(labels->get(0, 0), 1u);
    EXPECT_EQ(labels->get(4, 2), 1u);
    EXPECT_EQ(labels->get(2, 4), 1u);
    EXPECT_EQ(labels->get(2, 2), 2u);
}

TEST(LabelRegions, WholeImageCheckerboardStaysInsideTheTable) {
    Canvas canvas(6, 6, 200);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if ((x + y) % 2 == 0) canvas.set(x, y, 10);
    auto image = canvas.image();
    BarCodeReader reader;
    auto source = std::make_shared<GrayBuf>(image.get());
    auto labels = std::make_shared<GrayBuf>();
    EXPECT_EQ(reader.labelizeRegions(source, 0, 0, 5, 5, labels), 36);
    EXPECT_EQ(reader.labelizeRegions(source, 4, 4, 1, 1, labels), 0);  // empty window
}

TEST(LabelRegions, CentroidOfALabelledRegion) {
    Canvas canvas(100, 100, 200);
    canvas.fill(40, 44, 60, 56, 10);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    auto labels = std::make_shared<GrayBuf>();
    reader.labelizeRegions(reader.getGray(), 0, 0, 99, 99, labels);
    reader.setLabels(labels);
    const auto centre = reader.findSymbolCenter_noff(nullptr, AztecCore::Math::PointI(45, 50));
    EXPECT_DOUBLE_EQ(centre.x, 50.0);
    EXPECT_DOUBLE_EQ(centre.y, 50.0);

    // Without a label image the checked plane access refuses the window.
    BarCodeReader fresh;
    fresh.setGray(image.get());
    EXPECT_THROW(fresh.findSymbolCenter_noff(nullptr, AztecCore::Math::PointI(45, 50)), std::out_of_range);
}

}  // namespace
