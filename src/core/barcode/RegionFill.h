#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/barcode/WrittenRows.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

// The scan-line flood fills of the binarised image and the labelling of connected
// regions. A fill grows the region of one class (dark: below 128, light: 128 and up)
// from a seed, marks its pixels and tallies them. The dark and light fills take the
// region under the search point; the ring fill takes the bull's-eye's light ring,
// notes its farthest pixel in each quadrant around a split point and stops at a
// pixel budget.
//
// Iterative: one queued seed per run of fillable pixels next to a span, first in
// first out, the marks serving as the visited set.
class RegionFill {
public:
    enum class Kind { Dark, Light, Ring };

    // Marks of the fills; a mark keeps its pixel's class.
    static constexpr std::uint8_t darkMark = 120;
    static constexpr std::uint8_t lightMark = 140;
    static constexpr std::uint8_t ringMark = 150;

    // Where a fill may go: the window (its left column is never filled, seeds on its
    // border are dropped) and, for the ring fill, the point that splits the ring into
    // quadrants and the pixel budget.
    struct Area {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
        Math::PointI split;
        std::int32_t limit = 0;
        // Ring fill: the squared distance from the split point within which the rings
        // inside the light ring lie (0: no such core). A fill that gets there is no
        // ring, and stops.
        std::int64_t coreRadius2 = 0;
    };

    // What a fill took. The sums are 64-bit: fills over large frames overflow 32 bits.
    struct Tally {
        std::int64_t sumX = 0;
        std::int64_t sumY = 0;
        std::int64_t count = 0;
        // Ring fill: the pixel farthest from the split point (first of equals) and its
        // squared distance per quadrant: 0 upper right, 1 lower right, 2 lower left,
        // 3 upper left; and the same in the quadrants turned by 45 degrees: top,
        // right, bottom, left.
        std::array<Math::PointI, 4> extremes;
        std::array<std::int32_t, 4> extremeDist{};
        std::array<Math::PointI, 4> turnedExtremes;
        std::array<std::int32_t, 4> turnedExtremeDist{};
        // Ring fill: it reached the area's core, and stopped there.
        bool reachedCore = false;
        // Dark and light fills: they ended at their pixel budget.
        bool stopped = false;

        // (sumX / count, sumY / count); (-1, -1) when nothing was taken.
        Math::PointF centroid() const;
    };

    // The pixels a ring fill marked, with their previous values: runs of consecutive
    // pixel indexes, one byte per pixel for the old values.
    struct RingMarks {
        struct Run {
            std::size_t start;
            std::size_t length;
        };
        std::vector<Run> runs;
        std::vector<std::uint8_t> previous;
        void clear() {
            runs.clear();
            previous.clear();
        }
    };

    // Fills from the seed with an empty queue and returns what it took. Besides the
    // queue (seeds a ring fill left at its budget stay in it), a fill keeps only the
    // marks of the latest ring fill.
    Tally run(Kind kind, Image::GrayBuf& mono, const Area& area, Math::PointI seed);
    // The dark or light fill, ended once it took `most` pixels (the tally then says so).
    Tally runUpTo(Kind kind, Image::GrayBuf& mono, const Area& area, Math::PointI seed, std::int64_t most);

    // Step by step, as the reader's fill operations work: the tally and the queue
    // carry over from one call to the next. fillFrom takes the seed and every queued
    // seed; spanStep takes the seed's span only and queues its neighbours.
    void fillFrom(Kind kind, Image::GrayBuf& mono, const Area& area, Math::PointI seed, Tally& tally);
    void spanStep(Kind kind, Image::GrayBuf& mono, const Area& area, Math::PointI at, Tally& tally);
    // Queues (x, y) when it lies strictly inside the window and in the image.
    void addSeed(const Image::GrayBuf& mono, const Area& area, std::int64_t x, std::int64_t y);
    std::size_t pendingSeeds() const { return seeds.size() - seedHead; }
    void clearSeeds();
    // Every fill from now on notes where it may mark (its window and its seed's row and
    // column) in the rows given; null: nowhere.
    void noteWritesIn(WrittenRows* rows) { written = rows; }

    // The marks of the latest ring fill, kept until the next ring fill: taking them
    // back out, handing them over, or taking over marks handed back.
    void undoLatestRingMarks(Image::GrayBuf& mono);
    RingMarks takeRingMarks();
    void keepRingMarks(RingMarks marks);
    // Puts the previous values of the marked pixels back, or the marks again.
    static void undoMarks(Image::GrayBuf& mono, const RingMarks& marks);
    static void redoMarks(Image::GrayBuf& mono, const RingMarks& marks);

    // 4-connected labels of the dark and light regions of the window x0 … x1, y0 … y1
    // of the source, written into the label image (sized to the source); returns the
    // number of regions. Labels wrap beyond 255 provisional ones.
    int labelRegions(const Image::GrayView& source, int x0, int y0, int x1, int y1, Image::GrayBuf& labels);
    // Count and coordinate sums of the area's pixels (right and bottom included) that
    // hold the label. The label plane is read through its checked row cursor: a label
    // image smaller than the area raises std::out_of_range.
    static Tally labelTally(Image::GrayBuf& labels, const Area& area, std::uint32_t label);

private:
    // Beside each seed: the marked span [from, to) on the neighbouring row that queued
    // it (empty when it came from elsewhere). A span lying within it needs no look at
    // that row: its only run there starts on a marked pixel.
    struct SeedOrigin {
        std::int32_t row;
        std::int32_t from;
        std::int32_t to;
    };
    struct Seed {
        std::int32_t x;
        std::int32_t y;
        SeedOrigin origin;
    };
    // The image, area and tally of the fill under way.
    struct Job {
        Image::GrayBuf& mono;
        const Area& area;
        Tally& tally;
        int width;
        int height;
        std::uint8_t* pixels;
        // Every queued seed is taken before the fill ends.
        bool drains = false;
        // The dark and light fills end once they took this many pixels (0: never).
        std::int64_t stopAfter = 0;
        // The rows firstSeedRow … endSeedRow - 1 take seeds: inside the window and the image.
        std::int64_t firstSeedRow = 0;
        std::int64_t endSeedRow = 0;
    };
    static Job jobFor(Image::GrayBuf& mono, const Area& area, Tally& tally);
    void noteWrites(const Image::GrayBuf& mono, const Area& area, Math::PointI seed);

    template <Kind K>
    void fill(Job& job, std::int64_t x, std::int64_t y);
    template <Kind K>
    void step(Job& job, std::int64_t x, std::int64_t y, SeedOrigin origin = {});
    template <Kind K>
    void stepAnywhere(Job& job, std::int64_t x, std::int64_t y, SeedOrigin origin);
    template <Kind K>
    static bool fillableAt(const Job& job, std::int64_t x, std::int64_t y);
    template <Kind K>
    static std::int64_t walkLeft(const Job& job, std::int64_t x, std::int64_t y);
    template <Kind K>
    static std::int64_t walkLeftInRow(const std::uint8_t* row, std::int64_t x, std::int64_t left);
    template <Kind K>
    bool take(Job& job, std::int64_t x, std::int64_t y, std::uint8_t* pixel);
    void ringSpan(Job& job, std::int64_t s, std::int64_t y);
    template <Kind K>
    static bool drainsQueue(const Job& job, std::int64_t x, std::int64_t y);
    template <Kind K>
    void seedNeighbourRuns(const Job& job, const std::uint8_t* row, std::int64_t s, std::int64_t to, std::int64_t y,
                           bool above, bool below, SeedOrigin origin);
    template <Kind K>
    void spanAnywhere(Job& job, std::int64_t s, std::int64_t y);
    template <Kind K>
    void fastSpan(Job& job, std::int64_t s, std::int64_t y, SeedOrigin origin);
    void pushSeed(const Area& area, int width, int height, std::int64_t x, std::int64_t y, SeedOrigin origin = {});
    void seedRunStart(const Job& job, bool seedable, bool& open, std::int64_t x, std::int64_t ny);
    static void noteRingPixel(Tally& tally, Math::PointI split, std::int64_t x, std::int64_t y);
    static bool inCore(const Area& area, std::int64_t from, std::int64_t to, std::int64_t y);
    static void noteRingSpan(Tally& tally, Math::PointI split, std::int64_t from, std::int64_t to, std::int64_t y);
    void logRingMark(std::size_t index, std::uint8_t previous);
    void logRingSpan(std::size_t index, const std::uint8_t* previous, std::size_t n);

    // FIFO of pending seeds: entries before seedHead have been taken.
    std::vector<Seed> seeds;
    std::size_t seedHead = 0;
    RingMarks ringLog;
    std::vector<std::uint32_t> labelTable;
    WrittenRows* written = nullptr;
};

}  // namespace Barcode
}  // namespace AztecCore
