/*
 * Checks the finder stage by stage and then as a whole, on small synthetic images. The path runs
 * from a grey image to per-block thresholds (average), to a 0/255 binary (threshold), to a map of
 * transition counts (isolationMap), to at most five points (findLocalSuppremum); find goes from
 * image to points in one call. Expected values come from closed formulas, hand counts or the slow
 * reference in plainIsolationMap. Each test builds its own images, so the tests share no state and
 * may run in any order.
 */
#include "core/barcode/BarCodeFinder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

using AztecCore::Barcode::BarCodeFinder;
using AztecCore::Image::GrayBuf;
using AztecCore::Math::PointI;

namespace {

// Calls pixel exactly once per pixel, row by row and left to right. MatchesPlainTwoPassCounting
// needs this, because its lambda draws a new random number on each call.
std::unique_ptr<GrayBuf> imageOf(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    auto image = std::make_unique<GrayBuf>();
    image->setSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->set(x, y, pixel(x, y));
    return image;
}

std::unique_ptr<GrayBuf> uniformImage(int w, int h, uint32_t v) {
    return imageOf(w, h, [v](int, int) { return v; });
}

// A null list is recorded as a failure but not dereferenced: the caller gets an empty vector and
// goes on. Tests that expect no points therefore still fail on null.
std::vector<PointI> pointsOf(const std::unique_ptr<std::vector<PointI>>& list) {
    EXPECT_NE(list, nullptr);
    return list ? *list : std::vector<PointI>{};
}

// A failed ASSERT_EQ returns from this helper only, so the calling test carries on. It also keeps
// the loop from indexing past the end of a shorter list.
void expectPoints(const std::vector<PointI>& actual, const std::vector<PointI>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << "candidate " << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << "candidate " << i;
    }
}

// Block (bx, by) is level(bx, by) everywhere except its first two pixels, 0 and 255.
uint32_t blockLevel(int bx, int by) { return static_cast<uint32_t>(20 + 13 * bx + 7 * by); }

// The pinned 0 and 255 fix the minimum and maximum of a block, so its expected thresholds depend
// on the mean alone.
uint32_t blockPixel(int x, int y) {
    const int ix = x % 64;
    if (y % 64 == 0 && ix < 2)
        return ix == 0 ? 0 : 255;
    return blockLevel(x / 64, y / 64);
}

// The thresholds of such a block: its sum is 4094 * level + 255.
uint32_t expectedLow(int bx, int by) {
    // The shift divides by the 64 x 64 = 4096 pixels and rounds down. The mean equals the level up
    // to 127 and is one less above that: level 186 of block (9, 7) gives 185.
    const uint32_t mean = (4094 * blockLevel(bx, by) + 255) >> 12;
    // Seven parts mean and one part block minimum, here 0. For block (0, 0) the mean is 20, so the
    // result is 140 >> 3 = 17.
    return (7 * mean + 0) >> 3;
}

uint32_t expectedHigh(int bx, int by) {
    const uint32_t mean = (4094 * blockLevel(bx, by) + 255) >> 12;
    // Same weighting with the block maximum 255: block (0, 0) gives (140 + 255) >> 3 = 49.
    return (7 * mean + 255) >> 3;
}

} // namespace

TEST(BarCodeFinderAverage, FullBlocksOnly) {
    auto image = imageOf(640, 512, blockPixel);
    std::unique_ptr<GrayBuf> low;
    std::unique_ptr<GrayBuf> high;
    BarCodeFinder::average(image.get(), low, high);
    ASSERT_EQ(low->getWidth(), 10);
    ASSERT_EQ(low->getHeight(), 8);
    ASSERT_EQ(high->getWidth(), 10);
    ASSERT_EQ(high->getHeight(), 8);
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 10; ++bx) {
            EXPECT_EQ(low->get(bx, by), expectedLow(bx, by)) << bx << ", " << by;
            EXPECT_EQ(high->get(bx, by), expectedHigh(bx, by)) << bx << ", " << by;
        }
    }
}

TEST(BarCodeFinderAverage, PartialBlocksCopyTheirNeighbours) {
    // 640 x 480: 10 x 8 blocks, the 8th row of blocks only 32 pixels high. The partial
    // blocks' own pixels (here 255) are never looked at.
    auto image = imageOf(680, 480, [](int x, int y) {
        return x >= 640 || y >= 448 ? 255u : blockPixel(x, y);
    });
    std::unique_ptr<GrayBuf> low;
    std::unique_ptr<GrayBuf> high;
    BarCodeFinder::average(image.get(), low, high);
    // 680 / 64 and 480 / 64 round up to 11 x 8 entries, of which only 10 x 7 come from full
    // blocks.
    ASSERT_EQ(low->getWidth(), 11);
    ASSERT_EQ(low->getHeight(), 8);
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 11; ++bx) {
            // Clamping both indices covers the corner too: entry (10, 7) must equal block (9, 6).
            const int sx = bx < 10 ? bx : 9;
            const int sy = by < 7 ? by : 6;
            EXPECT_EQ(low->get(bx, by), expectedLow(sx, sy)) << bx << ", " << by;
            EXPECT_EQ(high->get(bx, by), expectedHigh(sx, sy)) << bx << ", " << by;
        }
    }
}

TEST(BarCodeFinderAverage, The640x480PhotoGives10x8Blocks) {
    auto image = uniformImage(640, 480, 100);
    std::unique_ptr<GrayBuf> low;
    std::unique_ptr<GrayBuf> high;
    BarCodeFinder::average(image.get(), low, high);
    EXPECT_EQ(low->getWidth(), 10);
    EXPECT_EQ(low->getHeight(), 8);
    // Entry (9, 7) lies in the half-high last row and so is a copy. Mean and minimum of a flat
    // block are both 100, and 800 >> 3 = 100.
    EXPECT_EQ(low->get(9, 7), (7u * 100u + 100u) >> 3);
}

// One side under 64 is enough to refuse. average throws before it sets low, while find answers the
// same image with an empty, non-null list.
TEST(BarCodeFinderAverage, RefusesImagesWithoutAFullBlock) {
    BarCodeFinder finder;
    for (const auto& [w, h] : {std::pair{63, 100}, {100, 63}, {0, 0}, {1, 1}}) {
        auto image = uniformImage(w, h, 90);
        std::unique_ptr<GrayBuf> low;
        std::unique_ptr<GrayBuf> high;
        EXPECT_THROW(BarCodeFinder::average(image.get(), low, high), std::invalid_argument)
            << w << " x " << h;
        EXPECT_EQ(low, nullptr);
        const auto found = finder.find(image.get());
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->empty()) << w << " x " << h;
    }
}

TEST(BarCodeFinder, RefusesNullImages) {
    BarCodeFinder finder;
    std::unique_ptr<GrayBuf> low;
    std::unique_ptr<GrayBuf> high;
    auto image = uniformImage(64, 64, 1);
    EXPECT_THROW(finder.find(nullptr), std::invalid_argument);
    EXPECT_THROW(BarCodeFinder::average(nullptr, low, high), std::invalid_argument);
    EXPECT_THROW(finder.threshold(nullptr, image.get()), std::invalid_argument);
    EXPECT_THROW(finder.threshold(image.get(), nullptr), std::invalid_argument);
    EXPECT_THROW(finder.isolationMap(nullptr), std::invalid_argument);
    EXPECT_THROW(finder.findLocalSuppremum(nullptr), std::invalid_argument);
    // A buffer that never got a size is refused in the same way as null.
    GrayBuf empty;
    EXPECT_THROW(finder.isolationMap(&empty), std::invalid_argument);
    EXPECT_THROW(finder.threshold(&empty, image.get()), std::invalid_argument);
}

TEST(BarCodeFinderThreshold, DarkBelowTheBlockThreshold) {
    const BarCodeFinder finder;
    // The four thresholds 100, 50, 101 and 51 all differ, so a mixed-up block index shows. With 70
    // rows, the second row of blocks covers only 6 rows of pixels.
    auto low = imageOf(2, 2, [](int x, int y) { return x == 0 ? 100u + y : 50u + y; });
    auto image = imageOf(128, 70, [](int x, int y) { return static_cast<uint32_t>(x + y) % 160; });
    const auto binary = finder.threshold(image.get(), low.get());
    ASSERT_EQ(binary->getWidth(), 128);
    ASSERT_EQ(binary->getHeight(), 70);
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 128; ++x) {
            const uint32_t t = low->get(x / 64, y / 64);
            EXPECT_EQ(binary->get(x, y), image->get(x, y) < t ? 0u : 255u) << x << ", " << y;
        }
    }
    EXPECT_EQ(binary->get(50, 50), 255u) << "equal to the threshold is light";
    EXPECT_EQ(binary->get(49, 50), 0u);
}

TEST(BarCodeFinderThreshold, TooSmallBlockImageIsAnOutOfRangeRead) {
    const BarCodeFinder finder;
    // A 128 x 128 image needs 2 x 2 thresholds, so the lookup for the second block already falls
    // outside low.
    auto low = uniformImage(1, 1, 100);
    auto image = uniformImage(128, 128, 100);
    EXPECT_THROW(finder.threshold(image.get(), low.get()), std::out_of_range);
}

// A small case worked through by hand. It starts counters at dark pixels of the first and
// last rows, resets the outermost counters and lowers others in steps of 2 in both passes.
TEST(BarCodeFinderIsolationMap, SmallCaseByHand) {
    // Column 3, top-down: the dark start gives 1, and the changes at rows 1 and 2 make it 2 and
    // then 3. In row 2 its left neighbour has just been cut from 2 to 0, so 3 is too far above it
    // and drops to 1.
    const char* rows[] = {
        "...D.",
        "D.D.D",
        "D..DD",
        "..D.D",
    };
    // Top-down plus bottom-up counts, before stretching by 255 / 4.
    const uint32_t counts[4][5] = {
        {0, 0, 0, 2, 0},
        {2, 0, 2, 4, 2},
        {2, 0, 0, 2, 2},
        {0, 0, 2, 2, 2},
    };
    const BarCodeFinder finder;
    auto binary = imageOf(5, 4, [&](int x, int y) { return rows[y][x] == 'D' ? 0u : 255u; });
    const auto map = finder.isolationMap(binary.get());
    // The counts run from 0 to 4, so a count of 2 ends as 2 * 255 / 4 = 127 in integer division.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(map->get(x, y), counts[y][x] * 255 / 4) << x << ", " << y;
}

// The map counted the plain way: a top-down pass, then a bottom-up pass, limiting with
// loops of steps of 2, values kept in 8 bits, stretched at the end.
std::unique_ptr<GrayBuf> plainIsolationMap(const GrayBuf& binary) {
    const int w = binary.getWidth();
    const int h = binary.getHeight();
    // One counter per column. It starts at 1 on a dark pixel, gains 1 at each change of colour and
    // is lowered in steps of 2, so it is odd exactly when the current pixel is dark.
    std::vector<uint32_t> c(static_cast<std::size_t>(w));
    // Leaves the outermost counters at 0 or 1 and neighbours at most 1 apart, so a high count
    // needs high counts on both sides. The second sweep never lowers a counter below its right
    // neighbour, which is why it does not undo the first.
    const auto limit = [&] {
        if (c[0] >= 2)
            c[0] = 0;
        for (int x = 1; x < w; ++x)
            while (c[x] >= c[x - 1] + 2)
                c[x] -= 2;
        if (c[w - 1] >= 2)
            c[w - 1] = 0;
        for (int x = w - 2; x >= 0; --x)
            while (c[x] >= c[x + 1] + 2)
                c[x] -= 2;
    };
    auto map = uniformImage(w, h, 0);
    // The first row has nothing above it to compare with, so the pixel colour alone seeds the
    // counters. At 0 or 1 they need no limiting.
    for (int x = 0; x < w; ++x)
        c[x] = binary.get(x, 0) < 128 ? 1 : 0;
    for (int x = 0; x < w; ++x)
        map->set(x, 0, c[x]);
    for (int y = 1; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            c[x] += binary.get(x, y - 1) != binary.get(x, y) ? 1 : 0;
        limit();
        for (int x = 0; x < w; ++x)
            map->set(x, y, c[x]);
    }
    for (int x = 0; x < w; ++x)
        c[x] = binary.get(x, h - 1) < 128 ? 1 : 0;
    // Adds to the top-down count instead of replacing it. In an image of one row this is also the
    // first row, so a dark pixel gets 2.
    for (int x = 0; x < w; ++x)
        map->set(x, h - 1, map->get(x, h - 1) + c[x]);
    for (int y = h - 2; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            c[x] += binary.get(x, y + 1) != binary.get(x, y) ? 1 : 0;
        limit();
        for (int x = 0; x < w; ++x)
            map->set(x, y, map->get(x, y) + c[x]);
    }
    // Stretching has to wait for both passes, because it depends on the range of the finished
    // sums.
    map->normalize();
    return map;
}

TEST(BarCodeFinderIsolationMap, MatchesPlainTwoPassCounting) {
    // Random binaries whose dark share (of 8) varies by area, so that rows of one pass need
    // limiting while those of the other pass, at the same time, do not.
    const BarCodeFinder finder;
    // The fixed seed makes every run draw the same images. The shift drops the low bits, which
    // repeat with short periods in a generator modulo 2^32.
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    const std::function<uint32_t(int, int, int)> shares[] = {
        [](int x, int y, int) { return static_cast<uint32_t>(x * 7 + y * 3) % 5; },
        [](int, int y, int h) { return y < h / 2 ? 4u : 0u; },
        [](int, int y, int h) { return y < h / 3 ? 0u : 3u; },
    };
    for (const auto& share : shares) {
        // The sizes include 1 x 1, a single row and a single column, where the first and last rows
        // or the two outermost counters coincide.
        for (const auto& [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}, {37, 23}, {33, 40}, {65, 50}, {160, 120}}) {
            auto binary = imageOf(w, h, [&](int x, int y) {
                return next() % 8 < share(x, y, h) ? 0u : 255u;
            });
            const auto map = finder.isolationMap(binary.get());
            const auto expected = plainIsolationMap(*binary);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(map->get(x, y), expected->get(x, y))
                        << w << " x " << h << " at " << x << ", " << y;
        }
    }
}

TEST(BarCodeFinderIsolationMap, CountsWrapAtEightBits) {
    // A checkerboard of single pixels: away from the left and right borders every pixel has
    // 300 transitions above and below it together, which an 8-bit map holds as 44. The map
    // runs from 0 at the borders to 254, so stretching keeps 44.
    const BarCodeFinder finder;
    // Pixel (301, 10) gets 10 from above and 290 from below. The limit rises by 1 per column from
    // the border, and 298 columns lie to its right, so the image is wide enough to leave 290
    // uncut.
    auto binary = imageOf(600, 300, [](int x, int y) { return (x + y) % 2 == 0 ? 0u : 255u; });
    const auto map = finder.isolationMap(binary.get());
    EXPECT_EQ(map->get(300, 150), 44u);
    EXPECT_EQ(map->get(301, 10), 44u);
}

TEST(BarCodeFinderIsolationMap, UniformImageGivesZeroMap) {
    const BarCodeFinder finder;
    for (uint32_t level : {0u, 255u}) {
        // An all-dark image counts 2 everywhere, 1 from each pass, and an all-light one counts 0.
        // Both maps are flat, and a flat map is expected to stretch to 0.
        auto binary = uniformImage(70, 66, level);
        const auto map = finder.isolationMap(binary.get());
        for (int y = 0; y < 66; y += 5)
            for (int x = 0; x < 70; x += 3)
                EXPECT_EQ(map->get(x, y), 0u) << level;
    }
}

TEST(BarCodeFinderIsolationMap, WideDenseAreaOutscoresNarrowOne) {
    // Two checkerboard patches on light ground, both 40 rows high: one 40 columns wide,
    // one 4. Only the wide one keeps high counts.
    const BarCodeFinder finder;
    // The light columns beside a patch stay at 0, so one pass allows the four narrow columns at
    // most 1, 2, 2 and 1, or 4 for both passes together. In the middle of the wide patch the limit
    // is 20 per pass.
    auto binary = imageOf(120, 80, [](int x, int y) {
        const bool inRows = y >= 20 && y < 60;
        const bool wide = x >= 10 && x < 50;
        const bool narrow = x >= 90 && x < 94;
        return inRows && (wide || narrow) && (x + y) % 2 == 0 ? 0u : 255u;
    });
    const auto map = finder.isolationMap(binary.get());
    EXPECT_GT(map->get(30, 40), 200u);
    for (int y = 0; y < 80; ++y)
        for (int x = 85; x < 100; ++x)
            EXPECT_LT(map->get(x, y), 40u) << x << ", " << y;
}

TEST(BarCodeFinderSuppremum, KeepsTheFiveBestCellsBestFirst) {
    const BarCodeFinder finder;
    auto map = uniformImage(64, 64, 0);  // cells of 8 x 8 pixels
    // The seven peaks lie in seven different cells and all reach 128, so only the limit of five
    // removes 129 and 128.
    const struct { int x, y; uint32_t v; } peaks[] = {
        {3, 3, 130}, {12, 5, 250}, {60, 60, 200}, {33, 20, 128}, {20, 44, 140},
        {50, 10, 255}, {41, 41, 129},
    };
    for (const auto& p : peaks)
        map->set(p.x, p.y, p.v);
    const auto found = pointsOf(finder.findLocalSuppremum(map.get()));
    expectPoints(found, {{50, 10}, {12, 5}, {60, 60}, {20, 44}, {3, 3}});
}

TEST(BarCodeFinderSuppremum, CellsBelow128GiveNoCandidate) {
    const BarCodeFinder finder;
    auto map = uniformImage(64, 64, 100);
    map->set(9, 9, 127);
    EXPECT_TRUE(pointsOf(finder.findLocalSuppremum(map.get())).empty());
    map->set(9, 9, 128);
    expectPoints(pointsOf(finder.findLocalSuppremum(map.get())), {{9, 9}});
}

TEST(BarCodeFinderSuppremum, TieInACellGoesToTheFirstPixelInRowMajorOrder) {
    const BarCodeFinder finder;
    auto map = uniformImage(64, 64, 0);
    // All three pixels lie in cell (1, 1). (13, 9) wins by its row, although the other two have a
    // smaller x.
    map->set(9, 10, 200);
    map->set(13, 9, 200);
    map->set(8, 15, 200);
    expectPoints(pointsOf(finder.findLocalSuppremum(map.get())), {{13, 9}});
}

TEST(BarCodeFinderSuppremum, EqualCellsKeepCellOrder) {
    const BarCodeFinder finder;
    auto map = uniformImage(64, 64, 0);
    // Written from the bottom up, so the expected order cannot come from the order of writing.
    // Eight cells tie, and those with y = 41, 49 and 57 drop out.
    for (int cy = 7; cy >= 0; --cy)
        map->set(4, cy * 8 + 1, 180);
    expectPoints(pointsOf(finder.findLocalSuppremum(map.get())),
                 {{4, 1}, {4, 9}, {4, 17}, {4, 25}, {4, 33}});
}

TEST(BarCodeFinderSuppremum, PixelsBeyondTheCellsAreIgnored) {
    const BarCodeFinder finder;
    // 70 / 8 = 8-pixel cells, 8 of them: columns 64 to 69 and rows 64 to 67 are in none.
    auto map = uniformImage(70, 68, 0);
    map->set(66, 5, 255);
    map->set(5, 66, 255);
    EXPECT_TRUE(pointsOf(finder.findLocalSuppremum(map.get())).empty());
    map->set(63, 63, 140);
    expectPoints(pointsOf(finder.findLocalSuppremum(map.get())), {{63, 63}});
}

TEST(BarCodeFinderSuppremum, NarrowMapsHaveMoreCells) {
    const BarCodeFinder finder;
    // 15 / 8 = 1: fifteen one-pixel columns of cells, so the last column counts too.
    auto map = uniformImage(15, 16, 0);
    map->set(14, 0, 200);
    expectPoints(pointsOf(finder.findLocalSuppremum(map.get())), {{14, 0}});
}

TEST(BarCodeFinderSuppremum, MapsUnderEightPixelsGiveNothing) {
    const BarCodeFinder finder;
    for (const auto& [w, h] : {std::pair{7, 64}, {64, 7}}) {
        // 7 / 8 = 0 leaves no usable cell size. The map is 255 throughout, so only its size can
        // account for an empty result.
        auto map = uniformImage(w, h, 255);
        EXPECT_TRUE(pointsOf(finder.findLocalSuppremum(map.get())).empty()) << w << " x " << h;
    }
}

TEST(BarCodeFinder, UniformPhotoHasNoCandidates) {
    const BarCodeFinder finder;
    for (const auto& [w, h] : {std::pair{640, 480}, {64, 64}, {100, 70}}) {
        // Both thresholds of a flat block equal its level: (7 * 120 + 120) >> 3 = 120. Pixels
        // equal to the threshold are light, and an all-light binary gives a zero map, with no cell
        // reaching 128.
        auto image = uniformImage(w, h, 120);
        EXPECT_TRUE(pointsOf(finder.find(image.get())).empty()) << w << " x " << h;
    }
}

TEST(BarCodeFinder, IsReusable) {
    const BarCodeFinder finder;
    auto image = imageOf(256, 192, [](int x, int y) {
        const bool inPatch = x >= 96 && x < 160 && y >= 64 && y < 128;
        return inPatch && ((x / 3 + y / 3) % 2 == 0) ? 20u : 230u;
    });
    const auto first = pointsOf(finder.find(image.get()));
    const auto second = pointsOf(finder.find(image.get()));
    // Two empty lists would also compare equal, so the comparison needs at least one candidate to
    // mean anything.
    ASSERT_FALSE(first.empty());
    expectPoints(second, first);
}
