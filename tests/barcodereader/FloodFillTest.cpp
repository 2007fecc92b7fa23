/*
 * Runs the region fills on small drawn canvases whose pixel counts, sums and marks can be worked
 * out by hand, then does the same for region labelling and for the reader calls built on both. In
 * the fixture tests a canvas is binarised into a shared image, a window is set, and a fill started
 * from one point writes marks into that image and adds to a shared tally. Marks stay in the image
 * when the tally is reset, so a test that wants untouched pixels has to install its canvas again.
 * The labelling tests work on grey images directly and write region numbers to a separate buffer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "barcodereader/ReaderFixtures.h"
#include "core/barcode/RegionFill.h"

namespace {

using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::RegionFill;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::GrayView;
using kavtest::Canvas;
using Kind = RegionFill::Kind;

// A fill on its own: the binarised canvas, an area and the tally the steps add to.
class FillTest : public ::testing::Test {
protected:
    // Replaces the whole binarised image, which also removes the marks left by earlier fills.
    void install(const Canvas& canvas) { mono = kavtest::binarised(canvas); }
    // The four bounds lie outside the fillable part: a pixel is taken when left < x < right and
    // top < y < bottom. The split point, limit and core radius keep their earlier values, so ring
    // tests set those themselves.
    void prepare(int left, int top, int right, int bottom) {
        area.left = left;
        area.top = top;
        area.right = right;
        area.bottom = bottom;
        resetFill();
    }
    // Both parts are needed between fills on one image: an old tally would be added to, and seeds
    // still queued would be carried into the next fill. The image is left alone.
    void resetFill() {
        tally = {};
        fill.clearSeeds();
    }
    void fillFrom(Kind kind, int x, int y) { fill.fillFrom(kind, mono, area, {x, y}, tally); }
    std::uint32_t pixel(int x, int y) { return mono.get(x, y); }

    RegionFill fill;
    GrayBuf mono;
    RegionFill::Area area;
    RegionFill::Tally tally;
};

TEST_F(FillTest, DarkPlusBlobGivesItsCentre) {
    Canvas canvas(100, 100, 200);
    // Four arms around (50, 50): the columns 50 + 49 + 51 + 50 + 50 add up to 250, as do the rows,
    // so 250 / 5 gives the centre back.
    for (auto [x, y] : {std::pair{50, 50}, {49, 50}, {51, 50}, {50, 49}, {50, 51}}) canvas.set(x, y, 10);
    install(canvas);
    prepare(40, 40, 60, 60);
    fillFrom(Kind::Dark, 50, 50);
    EXPECT_EQ(tally.count, 5);
    EXPECT_EQ(tally.sumX, 250);
    EXPECT_EQ(tally.sumY, 250);
    EXPECT_EQ(pixel(49, 50), RegionFill::darkMark);
    EXPECT_EQ(pixel(50, 51), RegionFill::darkMark);
    // A diagonal neighbour of the arms is light and keeps its binarised value.
    EXPECT_EQ(pixel(49, 49), 255u);
    EXPECT_EQ(fill.pendingSeeds(), 0u);

    // A second fill from a marked pixel takes nothing.
    prepare(40, 40, 60, 60);
    fillFrom(Kind::Dark, 50, 50);
    EXPECT_EQ(tally.count, 0);
}

TEST_F(FillTest, LightFillNeverTakesTheWindowsBorder) {
    Canvas canvas(50, 50, 200);
    install(canvas);
    prepare(10, 10, 20, 20);
    fillFrom(Kind::Light, 15, 15);
    // Columns 11…19 and rows 11…19.
    EXPECT_EQ(tally.count, 81);
    // The nine columns 11 to 19 average 15, so the sum is the count times 15.
    EXPECT_EQ(tally.sumX, 81 * 15);
    EXPECT_EQ(pixel(10, 15), 255u);
    EXPECT_EQ(pixel(11, 15), RegionFill::lightMark);
    EXPECT_EQ(pixel(15, 20), 255u);
}

TEST_F(FillTest, NarrowWindows) {
    Canvas canvas(50, 50, 200);
    install(canvas);
    prepare(9, 10, 11, 20);  // width 2: only column 10
    fillFrom(Kind::Light, 10, 15);
    // Rows 11 to 19 of column 10: nine pixels, with 9 * 10 = 90 as the column sum.
    EXPECT_EQ(tally.count, 9);
    EXPECT_EQ(tally.sumX, 90);

    // No column lies strictly between 29 and 30. The walk to the left from 30 halts at the left
    // bound 29, so the span would begin at 30, which is already the right bound.
    prepare(29, 10, 30, 20);  // width 1: nothing, even from a fillable seed
    fillFrom(Kind::Light, 30, 15);
    EXPECT_EQ(tally.count, 0);
}

TEST_F(FillTest, SeedsOnTheWindowBorderAreDropped) {
    Canvas canvas(50, 50, 200);
    install(canvas);
    prepare(10, 10, 20, 20);
    // One point on each side of the window, then one a column outside it.
    for (auto [x, y] : {std::pair{15, 10}, {15, 20}, {10, 15}, {20, 15}, {9, 15}}) fill.addSeed(mono, area, x, y);
    EXPECT_EQ(fill.pendingSeeds(), 0u);
    // Column 11 and row 19 are the outermost ones still inside, so this corner has to be accepted.
    fill.addSeed(mono, area, 11, 19);
    EXPECT_EQ(fill.pendingSeeds(), 1u);
    resetFill();
    // The starting seed is exempt: a fill from the border row still fills it.
    fillFrom(Kind::Light, 15, 10);
    EXPECT_EQ(pixel(15, 10), RegionFill::lightMark);
}

TEST_F(FillTest, SeedOnAnUnfillablePixelStartsAtItsRightNeighbour) {
    Canvas canvas(30, 30, 10);
    canvas.fill(11, 5, 14, 5, 200);
    install(canvas);
    prepare(0, 0, 29, 29);
    // The walk to the left ends at once on the dark pixel 10, and a span begins one to the right
    // of where that walk ends, here at 11. Canvas fills include both end columns, so 11 to 14 are
    // light.
    fill.spanStep(Kind::Light, mono, area, {10, 5}, tally);  // dark itself
    EXPECT_EQ(tally.count, 4);
    EXPECT_EQ(tally.sumX, 11 + 12 + 13 + 14);
}

TEST_F(FillTest, RingFillStopsAtItsBudget) {
    Canvas canvas(60, 30, 10);
    canvas.fill(10, 10, 29, 14, 200);  // 20 x 5 = 100 light pixels
    install(canvas);
    prepare(0, 0, 59, 29);
    area.split = {20, 12};
    area.limit = 10;
    fillFrom(Kind::Ring, 10, 12);
    EXPECT_EQ(tally.count, 10);
    EXPECT_EQ(pixel(19, 12), RegionFill::ringMark);
    EXPECT_EQ(pixel(20, 12), 255u);  // the eleventh pixel of the span
    // Light and directly above the start pixel, yet unmarked: once the count has met the limit, no
    // further span is taken.
    EXPECT_EQ(pixel(10, 11), 255u);  // the tenth pixel's neighbours were not looked at
}

// A light square band around a dark core, and a light bar reaching in from the band.
Canvas bandAroundCore(bool withBar) {
    // Both corners of a canvas fill are included, so the band holds 40 * 40 - 30 * 30 = 700
    // pixels. The bar adds 4 columns by 15 rows, joined to the band at row 14.
    Canvas canvas(60, 60, 10);
    canvas.fill(10, 10, 49, 49, 200);
    canvas.fill(15, 15, 44, 44, 10);  // the band is 5 pixels wide
    if (withBar) canvas.fill(28, 15, 31, 29, 200);
    return canvas;
}

TEST_F(FillTest, RingFillStopsInTheCore) {
    for (bool withBar : {false, true}) {
        install(bandAroundCore(withBar));
        prepare(0, 0, 59, 59);
        area.split = {30, 30};
        // As many as the canvas has pixels, so the budget cannot be what ends this fill.
        area.limit = 3600;
        // A squared distance from the split point. The band's nearest column, 45, is 15 away (225
        // > 64), while the bar's row 29 is 1 away, so the core is reached just when the bar is
        // there.
        area.coreRadius2 = 8 * 8;
        fillFrom(Kind::Ring, 12, 30);
        EXPECT_EQ(tally.reachedCore, withBar);
        if (withBar) {
            // The bar's lowest row comes within 1 pixel of the split point: the span that
            // gets there is the last one taken.
            EXPECT_LT(tally.count, 40 * 40 - 30 * 30 + 4 * 15);
            EXPECT_EQ(pixel(30, 15), RegionFill::ringMark);
        } else {
            EXPECT_EQ(tally.count, 40 * 40 - 30 * 30);
        }
    }
}

TEST_F(FillTest, RingFillWithoutACoreTakesTheWholeRegion) {
    install(bandAroundCore(true));
    prepare(0, 0, 59, 59);
    area.split = {30, 30};
    area.limit = 3600;
    fillFrom(Kind::Ring, 12, 30);
    EXPECT_FALSE(tally.reachedCore);
    EXPECT_EQ(tally.count, 40 * 40 - 30 * 30 + 4 * 15);
}

TEST_F(FillTest, DarkAndLightFillsEndAtTheirBudgetOnlyWhenGiven) {
    Canvas canvas(60, 30, 10);
    canvas.fill(10, 10, 29, 14, 200);  // 100 light pixels
    install(canvas);
    prepare(0, 0, 59, 29);
    const RegionFill::Tally whole = fill.runUpTo(Kind::Light, mono, area, {10, 12}, 0);
    EXPECT_EQ(whole.count, 100);
    EXPECT_FALSE(whole.stopped);
    // Without a new image the start pixel would still carry the light mark, and the second fill
    // would take nothing.
    install(canvas);
    const RegionFill::Tally cut = fill.runUpTo(Kind::Light, mono, area, {10, 12}, 30);
    EXPECT_TRUE(cut.stopped);
    // The budget is compared between spans, so a fill can overshoot it: the 20-pixel rows bring
    // the count to 20, then 40, and 40 >= 30 ends it.
    EXPECT_GE(cut.count, 30);
    EXPECT_LT(cut.count, 100);
    // Ending at this kind of budget empties the queue, whereas a ring fill stopped at its limit
    // leaves its seeds queued.
    EXPECT_EQ(fill.pendingSeeds(), 0u);
    install(canvas);
    // One more than the region holds. With exactly 100, seeds still queued on marked pixels would
    // make the fill report itself as stopped, although nothing was left to take.
    const RegionFill::Tally ample = fill.runUpTo(Kind::Light, mono, area, {10, 12}, 101);
    EXPECT_EQ(ample.count, 100);
    EXPECT_FALSE(ample.stopped);
}

TEST_F(FillTest, RingFillQuadrantsAroundTheSplitPoint) {
    struct Case {
        int x, y, quadrant;
    };
    // The pixels sit right at the borders between quadrants: the split point's own row counts as
    // above it (51, 50 goes to 0) and its own column as left of it (50, 51 goes to 2).
    for (const Case& c : {Case{51, 50, 0}, Case{51, 51, 1}, Case{50, 51, 2}, Case{50, 49, 3}}) {
        Canvas canvas(100, 100, 10);
        canvas.set(c.x, c.y, 200);
        GrayBuf image = kavtest::binarised(canvas);
        RegionFill f;
        RegionFill::Area a;
        a.left = 0;
        a.top = 0;
        a.right = 99;
        a.bottom = 99;
        a.split = {50, 50};
        a.limit = 1000;
        const RegionFill::Tally t = f.run(Kind::Ring, image, a, {c.x, c.y});
        EXPECT_EQ(t.count, 1);
        EXPECT_EQ(t.extremes[c.quadrant].x, c.x);
        EXPECT_EQ(t.extremes[c.quadrant].y, c.y);
        EXPECT_EQ(t.extremeDist[c.quadrant], (c.x - 50) * (c.x - 50) + (c.y - 50) * (c.y - 50));
    }
}

TEST_F(FillTest, RingFillRecordsTheFarthestPixelPerQuadrant) {
    Canvas canvas(100, 100, 10);
    // Columns 40 to 50 fall into quadrant 3 and 51 to 60 into quadrant 0. The two ends are each 10
    // columns and 10 rows from the split point, a squared distance of 200.
    canvas.fill(40, 40, 60, 40, 200);  // one row above the split point
    install(canvas);
    prepare(0, 0, 99, 99);
    area.split = {50, 50};
    area.limit = 1000;
    fillFrom(Kind::Ring, 45, 40);
    EXPECT_EQ(tally.extremes[3].x, 40);
    EXPECT_EQ(tally.extremes[0].x, 60);
    EXPECT_EQ(tally.extremeDist[0], 100 + 100);
}

// A ring fill's marks come off exactly, the pixels holding what they held before
// (earlier marks of other fills included), and go back on.
TEST_F(FillTest, RingMarksComeOffAndBackExactly) {
    Canvas canvas(60, 40, 200);
    canvas.fill(20, 10, 40, 30, 10);
    install(canvas);
    prepare(0, 0, 59, 39);
    fillFrom(Kind::Light, 5, 5);  // light marks first where the ring fill goes
    ASSERT_EQ(pixel(5, 5), RegionFill::lightMark);
    // Holds light marks as well as plain binarised values, so an undo that wrote one fixed light
    // value back would fail the comparison.
    const GrayBuf before(mono);
    prepare(0, 0, 59, 39);
    area.split = {30, 20};
    area.limit = 60 * 40;
    // Light marks still read as light and differ from the ring mark, so the ring fill goes over
    // them.
    fillFrom(Kind::Ring, 5, 5);
    ASSERT_GT(tally.count, 0);
    const GrayBuf marked(mono);
    const RegionFill::RingMarks marks = fill.takeRingMarks();
    RegionFill::undoMarks(mono, marks);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(mono.get(x, y), before.get(x, y)) << x << "," << y;
    RegionFill::redoMarks(mono, marks);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(mono.get(x, y), marked.get(x, y)) << x << "," << y;
    // Gives the record back to the fill, so that the undo on the next line has these marks to take
    // off again.
    fill.keepRingMarks(marks);
    fill.undoLatestRingMarks(mono);
    EXPECT_EQ(mono.get(5, 5), before.get(5, 5));
    fill.undoLatestRingMarks(mono);  // forgotten once taken back: nothing more to undo
    EXPECT_EQ(mono.get(5, 5), before.get(5, 5));
}

// Sums of a 1333-pixel window near the right edge of a 4000-pixel-wide image
// pass 2^31; the centroid must still be exact.
TEST_F(FillTest, LargeFillsKeepAnExactCentroid) {
    Canvas canvas(4000, 1400, 200);
    install(canvas);
    prepare(2600, 10, 3999, 1350);
    fillFrom(Kind::Light, 3000, 600);
    const std::int64_t n = tally.count;
    // Columns 2601 to 3998 and rows 11 to 1349. With a mean column of 3299.5 the column sum is
    // about 6.18 billion, far beyond 32 bits.
    ASSERT_EQ(n, std::int64_t{1398} * 1339);
    EXPECT_GT(tally.sumX, std::int64_t{1} << 31);
    EXPECT_DOUBLE_EQ(static_cast<double>(tally.sumX) / static_cast<double>(n), (2601 + 3998) / 2.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(tally.sumY) / static_cast<double>(n), (11 + 1349) / 2.0);
}

// The reader's step-by-step fills work in the window of its latest search.
TEST(ReaderFills, ContinueInTheLatestSearchWindow) {
    Canvas canvas(200, 200, 220);
    canvas.fill(90, 95, 99, 104, 20);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // Has to come first: this search sets up the binarised image and the window that the light
    // fill then continues in.
    reader.findSymbolCenter(nullptr, AztecCore::Math::PointI(92, 100));  // r = 33: window 59…125 x 67…133
    reader.floodFillFastLight(110, 100);
    const auto& mono = *reader.getMono();
    EXPECT_EQ(mono.get(60, 100), BarCodeReader::lightMark);
    EXPECT_EQ(mono.get(124, 132), BarCodeReader::lightMark);
    EXPECT_NE(mono.get(59, 100), BarCodeReader::lightMark);   // the window's left column
    EXPECT_NE(mono.get(125, 100), BarCodeReader::lightMark);  // its right bound
    EXPECT_NE(mono.get(110, 67), BarCodeReader::lightMark);   // its top row takes no seed
    EXPECT_EQ(mono.get(95, 100), BarCodeReader::darkMark);    // the centre search's own fill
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
        // Two light pixels on each side surround the pattern. The labelled window starts at 2 and
        // leaves them out, so they cannot join light parts of the pattern together.
        Canvas canvas(w + 4, n + 4, 200);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < w; ++x)
                if (c.rows[y][x] == '#') canvas.set(x + 2, y + 2, 10);
        auto image = canvas.image();
        RegionFill fill;
        GrayBuf labels;
        // Here the right and bottom bounds belong to the window, unlike those of a fill's area.
        EXPECT_EQ(fill.labelRegions(GrayView::of(*image), 2, 2, w + 1, n + 1, labels), c.regions) << c.name;
        // The label image has the size of the whole picture, not of the window.
        EXPECT_EQ(labels.getWidth(), w + 4);
    }
}

TEST(LabelRegions, FrameIsOneAndCentreIsTwo) {
    Canvas canvas(5, 5, 200);
    canvas.fill(1, 1, 3, 3, 10);
    auto image = canvas.image();
    RegionFill fill;
    GrayBuf labels;
    ASSERT_EQ(fill.labelRegions(GrayView::of(*image), 0, 0, 4, 4, labels), 2);
    EXPECT_EQ(labels.get(0, 0), 1u);
    // This and the next check lie in the last column and the last row, which must be labelled too.
    EXPECT_EQ(labels.get(4, 2), 1u);
    EXPECT_EQ(labels.get(2, 4), 1u);
    EXPECT_EQ(labels.get(2, 2), 2u);
}

TEST(LabelRegions, WholeImageCheckerboardStaysInsideTheTable) {
    Canvas canvas(6, 6, 200);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if ((x + y) % 2 == 0) canvas.set(x, y, 10);
    auto image = canvas.image();
    RegionFill fill;
    GrayBuf labels;
    // Diagonal neighbours do not connect, so each of the 36 pixels is a region of its own, the
    // largest number a 6 by 6 image can give.
    EXPECT_EQ(fill.labelRegions(GrayView::of(*image), 0, 0, 5, 5, labels), 36);
    EXPECT_EQ(fill.labelRegions(GrayView::of(*image), 4, 4, 1, 1, labels), 0);  // empty window
}

TEST(LabelRegions, CentroidOfALabelledRegion) {
    Canvas canvas(100, 100, 200);
    canvas.fill(40, 44, 60, 56, 10);
    const BarCodeReader::FrameHandle image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image);
    auto labels = std::make_shared<GrayBuf>();
    // The labels go into the buffer passed in; the reader is given them by the call after this
    // one.
    reader.labelizeRegions(image, 0, 0, 99, 99, labels);
    reader.setLabels(labels);
    // Starts off-centre inside the dark block. Columns 40 to 60 and rows 44 to 56 both have their
    // middle at 50.
    const auto centre = reader.findSymbolCenter_noff(nullptr, AztecCore::Math::PointI(45, 50));
    EXPECT_DOUBLE_EQ(centre.x, 50.0);
    EXPECT_DOUBLE_EQ(centre.y, 50.0);

    // Without a label image the checked plane access refuses the window.
    BarCodeReader fresh;
    fresh.setGray(image);
    EXPECT_THROW(fresh.findSymbolCenter_noff(nullptr, AztecCore::Math::PointI(45, 50)), std::out_of_range);
}

}  // namespace
