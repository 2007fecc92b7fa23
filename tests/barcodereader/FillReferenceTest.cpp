// The fills against a literal pixel-by-pixel transcription of the span step,
// on random binarised images, windows, seeds and budgets.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "barcodereader/ReaderFixtures.h"
#include "core/barcode/RegionFill.h"
#include "support/FrameSynthesizer.h"

namespace {

using AztecCore::Barcode::RegionFill;
using AztecCore::Image::GrayBuf;

struct ReferenceFill {
    GrayBuf& mono;
    int left, top, right, bottom;
    bool light;
    bool ring;
    std::uint32_t mark;
    std::int64_t limit;
    // Dark and light fills: the budget after which they end (0: none).
    std::int64_t most = 0;
    bool stopped = false;
    int splitX = 0, splitY = 0;
    std::int64_t sumX = 0, sumY = 0, count = 0;
    // Distances are squared and start at 0, and a pixel must be strictly farther to be recorded.
    // So the split pixel itself is never recorded, and of equally far pixels the first one visited
    // stays.
    std::int32_t extremeDist[4] = {0, 0, 0, 0};
    int extremeX[4] = {0, 0, 0, 0}, extremeY[4] = {0, 0, 0, 0};
    std::int32_t turnedDist[4] = {0, 0, 0, 0};
    int turnedX[4] = {0, 0, 0, 0}, turnedY[4] = {0, 0, 0, 0};
    std::deque<std::pair<int, int>> seeds;

    bool fillable(int x, int y) const { return light ? mono.get(x, y) >= 128 : mono.get(x, y) < 128; }
    void seed(int x, int y) {
        if (top < y && y < bottom && left < x && x < right) seeds.emplace_back(x, y);
    }
    void span(int x, int y) {
        if (mono.get(x, y) == mark) return;
        while (x > left && fillable(x, y)) --x;
        const int s = x + 1;
        bool above = true, below = true;
        if (fillable(s, y - 1)) { above = false; seed(s, y - 1); }
        if (fillable(s, y + 1)) { below = false; seed(s, y + 1); }
        for (x = s; x < right && fillable(x, y); ++x) {
            mono.set(x, y, mark);
            sumX += x; sumY += y; ++count;
            if (ring) {
                const int q = x > splitX ? (y <= splitY ? 0 : 1) : (y > splitY ? 2 : 3);
                const std::int32_t d = (splitX - x) * (splitX - x) + (splitY - y) * (splitY - y);
                if (extremeDist[q] < d) { extremeDist[q] = d; extremeX[q] = x; extremeY[q] = y; }
                const int dx = x - splitX, dy = y - splitY;
                const int t = dx - dy > 0 ? (dx + dy > 0 ? 1 : 0) : (dx + dy > 0 ? 2 : 3);
                if (turnedDist[t] < d) { turnedDist[t] = d; turnedX[t] = x; turnedY[t] = y; }
                if (count >= limit) return;
            }
            if (fillable(x, y - 1)) { if (above) { above = false; seed(x, y - 1); } } else above = true;
            if (fillable(x, y + 1)) { if (below) { below = false; seed(x, y + 1); } } else below = true;
        }
    }
    void run(int x, int y) {
        span(x, y);
        while (!seeds.empty() && (!ring || count < limit)) {
            if (!ring && most > 0 && count >= most) {
                stopped = true;
                seeds.clear();
                break;
            }
            const auto [sx, sy] = seeds.front();
            span(sx, sy);
            seeds.pop_front();
        }
    }
};

// Rows up to 130 pixels, so that the span and seed scans cover several blocks and their
// tails; the dark and light fills every other time with a budget, which ends them at a
// point that depends on the order the spans are taken in.
TEST(FillReference, FillsMatchThePixelByPixelDefinition) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 800; ++trial) {
        const int w = 5 + static_cast<int>(random() % (trial % 2 == 0 ? 60 : 130));
        const int h = 5 + static_cast<int>(random() % 60);
        // Blobs of both classes plus stale marks of every kind.
        const std::uint8_t levels[] = {0, 85, 170, 255, 120, 140, 150};
        // Out of 32: up to 31, runs of tens of pixels that cross the scans' blocks.
        const int density = static_cast<int>(random() % 9) * 4 - (trial % 3 == 0 ? 1 : 0);
        GrayBuf mono = kavtest::binarised(kavtest::Canvas(w, h, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool keep = x > 0 && static_cast<int>(random() % 32) < density;
                mono.set(x, y, keep ? mono.get(x - 1, y) : levels[random() % 7]);
            }
        GrayBuf copy(&mono);
        const GrayBuf original(&mono);
        const int kind = static_cast<int>(random() % 3);
        const int left = static_cast<int>(random() % w) - 2;
        const int top = static_cast<int>(random() % h) - 2;
        const int right = left + static_cast<int>(random() % (w + 2));
        const int bottom = top + static_cast<int>(random() % (h + 2));
        const int clippedLeft = std::max(left, 0), clippedTop = std::max(top, 0);
        const int clippedRight = std::min(right, kind == 2 ? w : w - 1);
        const int clippedBottom = std::min(bottom, kind == 2 ? h : h - 1);
        const int sx = static_cast<int>(random() % (w + 4)) - 2;
        const int sy = static_cast<int>(random() % (h + 4)) - 2;
        const std::int64_t limit = 1 + static_cast<std::int64_t>(random() % (w * h));

        const std::int64_t most = kind != 2 && random() % 2 == 0 ? 1 + static_cast<std::int64_t>(random() % (w * h / 2 + 1)) : 0;
        ReferenceFill expected{copy, clippedLeft, clippedTop, clippedRight, clippedBottom, kind != 0, kind == 2,
                               kind == 0 ? 120u : kind == 1 ? 140u : 150u, limit, most, false, 0, 0, 0, 0, 0,
                               {}, {}, {}, {}, {}, {}, {}};
        expected.splitX = static_cast<int>(random() % w);
        expected.splitY = static_cast<int>(random() % h);
        expected.run(sx, sy);

        RegionFill::Area area;
        area.left = clippedLeft;
        area.top = clippedTop;
        area.right = clippedRight;
        area.bottom = clippedBottom;
        area.limit = static_cast<int>(limit);
        area.split = {expected.splitX, expected.splitY};
        const RegionFill::Kind kinds[] = {RegionFill::Kind::Dark, RegionFill::Kind::Light, RegionFill::Kind::Ring};
        RegionFill fill;
        const RegionFill::Tally tally =
            most > 0 ? fill.runUpTo(kinds[kind], mono, area, {sx, sy}, most) : fill.run(kinds[kind], mono, area, {sx, sy});

        SCOPED_TRACE("trial " + std::to_string(trial) + " kind " + std::to_string(kind));
        ASSERT_EQ(tally.count, expected.count);
        ASSERT_EQ(tally.sumX, expected.sumX);
        ASSERT_EQ(tally.sumY, expected.sumY);
        ASSERT_EQ(tally.stopped, expected.stopped);
        // A ring fill stopped at its budget leaves the same seeds queued.
        ASSERT_EQ(fill.pendingSeeds(), expected.seeds.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(mono.get(x, y), copy.get(x, y)) << x << "," << y;
        if (kind == 2)
            for (int q = 0; q < 4; ++q) {
                ASSERT_EQ(tally.extremeDist[q], expected.extremeDist[q]);
                ASSERT_EQ(tally.extremes[q].x, expected.extremeX[q]);
                ASSERT_EQ(tally.extremes[q].y, expected.extremeY[q]);
                ASSERT_EQ(tally.turnedExtremeDist[q], expected.turnedDist[q]);
                ASSERT_EQ(tally.turnedExtremes[q].x, expected.turnedX[q]);
                ASSERT_EQ(tally.turnedExtremes[q].y, expected.turnedY[q]);
            }
        if (kind == 2) {
            // The ring marks come off exactly, stale ones of earlier fills included.
            fill.undoLatestRingMarks(mono);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(mono.get(x, y), original.get(x, y)) << x << "," << y;
        }
    }
}

// The start points' fills on blurred texture, as the camera search makes them: a window a
// third of the frame across, thresholded texture whose regions cross it, the budget a
// sixth of the window (which the fill meets in a place that depends on the order of its
// spans) and none; windows inside the frame and cut by its sides.
TEST(FillReference, TextureWindowsMatchThePixelByPixelDefinition) {
    struct Case {
        std::uint32_t seed;
        int threshold;
        int cx, cy;
    };
    const Case cases[] = {{11, 100, 240, 200}, {12, 110, 240, 200}, {13, 95, 100, 60}, {14, 105, 470, 390}};
    for (const Case& c : cases) {
        const kavtest::Frame frame = kavtest::blurredNoiseFrame(480, 400, 3.0, c.seed);
        GrayBuf mono = kavtest::binarised(kavtest::Canvas(frame.width, frame.height, 0));
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) mono.set(x, y, frame.at(x, y) >= c.threshold ? 170 : 85);
        const int r = 133;
        RegionFill::Area area;
        area.left = std::max(c.cx - r, 0);
        area.top = std::max(c.cy - r, 0);
        area.right = std::min(c.cx + r, frame.width - 1);
        area.bottom = std::min(c.cy + r, frame.height - 1);
        const bool light = mono.get(c.cx, c.cy) >= 128;
        const std::int64_t sixth = (std::int64_t{area.right} - area.left) * (area.bottom - area.top) / 6;
        for (const std::int64_t most : {sixth, std::int64_t{0}}) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + " budget " + std::to_string(most));
            GrayBuf copy(&mono);
            GrayBuf filled(&mono);
            ReferenceFill expected{copy, area.left, area.top, area.right, area.bottom, light, false,
                                   light ? 140u : 120u, 0, most, false, 0, 0, 0, 0, 0,
                                   {}, {}, {}, {}, {}, {}, {}};
            expected.run(c.cx, c.cy);
            RegionFill fill;
            const RegionFill::Tally tally = fill.runUpTo(light ? RegionFill::Kind::Light : RegionFill::Kind::Dark,
                                                         filled, area, {c.cx, c.cy}, most);
            ASSERT_GT(tally.count, 1000);  // regions that cross much of the window
            ASSERT_EQ(tally.count, expected.count);
            ASSERT_EQ(tally.sumX, expected.sumX);
            ASSERT_EQ(tally.sumY, expected.sumY);
            ASSERT_EQ(tally.stopped, expected.stopped);
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) ASSERT_EQ(filled.get(x, y), copy.get(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
