/*
 * Pins down how a grey frame becomes a four-level image. calcMonoParamsSimple derives three
 * thresholds from the darkest and lightest pixel of a window, and calcMono then maps pixels to 0,
 * 85, 170 or 255 by them. The tests paint a Canvas, pass its image to a reader through setGray and
 * call a single step with hand-picked numbers. The two steps read their bounds differently: the
 * threshold window includes its right column and bottom row, the quantised one excludes them.
 */
#include <gtest/gtest.h>

#include "barcodereader/ReaderFixtures.h"

namespace {

using AztecCore::Barcode::BarCodeReader;
using kavtest::Canvas;

// Each threshold is the middle of two other values: mid = (20 + 220) / 2 = 120, low = (20 + 120) /
// 2 = 70, high = (70 + 220) / 2 = 145. A window one pixel too large would take in the 0 and give a
// mid of 110.
TEST(Thresholds, ComeFromTheWindowsExtremes) {
    Canvas canvas(40, 40, 100);
    canvas.set(12, 13, 20);
    canvas.set(15, 15, 220);  // the window's far corner is included
    canvas.set(16, 16, 0);    // outside the window
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    std::uint32_t low = 0, mid = 128, high = 255;
    reader.calcMonoParamsSimple(reader.getFrame(), 10, 10, 15, 15, low, mid, high);
    EXPECT_EQ(mid, 120u);
    EXPECT_EQ(low, 70u);
    EXPECT_EQ(high, 145u);  // from low, not from mid
}

TEST(Thresholds, OnePixelWindowCollapsesToItsValue) {
    Canvas canvas(10, 10, 100);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    std::uint32_t low = 0, mid = 128, high = 255;
    reader.calcMonoParamsSimple(reader.getFrame(), 3, 3, 3, 3, low, mid, high);
    EXPECT_EQ(low, 100u);
    EXPECT_EQ(mid, 100u);
    EXPECT_EQ(high, 100u);
}

// The right edge 4 lies left of the left edge 8, so there is no extreme to work from. The
// thresholds are in-out arguments and must hold usable values before the call.
TEST(Thresholds, EmptyWindowKeepsThePresets) {
    Canvas canvas(10, 10, 100);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    std::uint32_t low = 0, mid = 128, high = 255;
    reader.calcMonoParamsSimple(reader.getFrame(), 8, 2, 4, 6, low, mid, high);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(mid, 128u);
    EXPECT_EQ(high, 255u);
}

TEST(Thresholds, WindowIsClippedIntoTheImage) {
    Canvas canvas(10, 10, 100);
    canvas.set(0, 0, 10);
    canvas.set(9, 9, 250);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    std::uint32_t low = 0, mid = 0, high = 0;
    reader.calcMonoParamsSimple(reader.getFrame(), -50, -50, 50, 50, low, mid, high);
    // The extremes sit in opposite corners, so (10 + 250) / 2 = 130 needs both. Losing the first
    // corner would give 175, losing the last one 55.
    EXPECT_EQ(mid, 130u);
}

TEST(Quantisation, MapsAroundTheThresholds) {
    struct Case {
        std::uint8_t grey;
        std::uint32_t level;
    };
    // The values sit in pairs on either side of 70, 120 and 145. A threshold belongs to the level
    // above it: 119 gives 85, but 120 gives 170.
    const Case cases[] = {{144, 170}, {145, 255}, {119, 85}, {120, 170}, {70, 85}, {69, 0}, {255, 255}, {0, 0}};
    Canvas canvas(8, 2, 0);
    for (int i = 0; i < 8; ++i) canvas.set(i, 0, cases[i].grey);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    reader.calcMono(reader.getFrame(), 0, 0, 8, 1, 70, 120, 145);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(reader.getMono()->get(i, 0), cases[i].level) << int(cases[i].grey);
}

TEST(Quantisation, UnorderedAndUnreachableThresholdsFollowTheChain) {
    Canvas canvas(5, 2, 0);  // the last column is never written
    canvas.set(0, 0, 10);
    canvas.set(1, 0, 100);
    canvas.set(2, 0, 200);
    canvas.set(3, 0, 255);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // high below mid: v >= high wins first.
    reader.calcMono(reader.getFrame(), 0, 0, 4, 2, 50, 150, 90);
    EXPECT_EQ(reader.getMono()->get(0, 0), 0u);
    EXPECT_EQ(reader.getMono()->get(1, 0), 255u);
    EXPECT_EQ(reader.getMono()->get(2, 0), 255u);
    // Thresholds beyond any byte.
    reader.calcMono(reader.getFrame(), 0, 0, 4, 2, 0, 300, 1000);
    // No byte reaches 300 or 1000 and every byte reaches 0, so 255 and 10 both end at 85. The
    // second call overwrites the first, which had left 0 at the first pixel.
    EXPECT_EQ(reader.getMono()->get(3, 0), 85u);
    EXPECT_EQ(reader.getMono()->get(0, 0), 85u);
}

TEST(Quantisation, OnePixelWindowOf100) {
    Canvas canvas(3, 2, 100);
    canvas.set(1, 0, 99);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // These are the thresholds that a one-pixel window of 100 yields. The middle levels vanish:
    // 100 passes high at once, and 99 fails all three comparisons.
    reader.calcMono(reader.getFrame(), 0, 0, 3, 1, 100, 100, 100);
    EXPECT_EQ(reader.getMono()->get(0, 0), 255u);
    EXPECT_EQ(reader.getMono()->get(1, 0), 0u);
}

TEST(Quantisation, LeavesTheWindowsLastRowAndColumnAlone) {
    Canvas canvas(30, 30, 200);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // Columns and rows 10…19 are written. As 200 is above the high threshold of 192, a written
    // pixel holds 255 and cannot be confused with an untouched 0.
    reader.calcMono(reader.getFrame(), 10, 10, 20, 20, 64, 128, 192);
    EXPECT_EQ(reader.getMono()->get(10, 10), 255u);
    EXPECT_EQ(reader.getMono()->get(19, 19), 255u);
    EXPECT_EQ(reader.getMono()->get(20, 15), 0u);  // a fresh image holds 0 there
    EXPECT_EQ(reader.getMono()->get(15, 20), 0u);
    EXPECT_EQ(reader.getMono()->get(9, 15), 0u);
}

TEST(Quantisation, EmptyWindowStillSizesTheImage) {
    Canvas canvas(12, 7, 200);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    reader.calcMono(reader.getFrame(), 5, 0, 5, 6, 64, 128, 192);
    ASSERT_NE(reader.getMono(), nullptr);
    EXPECT_EQ(reader.getMono()->getWidth(), 12);
    EXPECT_EQ(reader.getMono()->getHeight(), 7);
    EXPECT_EQ(reader.getMono()->get(5, 3), 0u);
}

TEST(Quantisation, IsDarkOutsideTheImageIsFalse) {
    // The canvas is dark throughout, so a false answer can come only from the missing image or
    // from the bounds.
    Canvas canvas(10, 10, 0);
    BarCodeReader reader;
    EXPECT_FALSE(reader._isDark(3, 3));  // no binarised image yet
    kavtest::binariseWhole(reader, canvas);
    EXPECT_TRUE(reader._isDark(3, 3));
    EXPECT_FALSE(reader._isDark(-1, 5));
    EXPECT_FALSE(reader._isDark(10, 5));
}

TEST(Candidate, IsTheFrameCentre) {
    // The odd size shows that the half pixel is kept: 641 / 2 is 320.5, where integer division
    // would give 320.
    for (auto [w, h, cx, cy] : {std::tuple{640, 480, 320.0, 240.0}, std::tuple{641, 481, 320.5, 240.5}}) {
        Canvas canvas(w, h, 0);
        auto image = canvas.image();
        BarCodeReader reader;
        reader.setGray(image.get());
        const auto list = reader.findBarcodeSimple();
        ASSERT_EQ(list->size(), 1u);
        EXPECT_DOUBLE_EQ((*list)[0]->center.x, cx);
        EXPECT_DOUBLE_EQ((*list)[0]->center.y, cy);
        EXPECT_EQ((*list)[0]->subtype, AztecCore::Barcode::None);
    }
}

TEST(Candidate, ReaderKeepsItsOwnCopyOfTheFrame) {
    Canvas canvas(4, 4, 10);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // Changing the source after setGray must not show in the reader's frame.
    image->set(1, 1, 99);
    EXPECT_EQ(reader.getFrame().get(1, 1), 10u);
    reader.setGray(nullptr);
    EXPECT_FALSE(reader.getFrame().isValid());
}

}  // namespace
