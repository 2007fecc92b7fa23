#include "core/barcode/RegionFill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "core/barcode/PixelCoordinates.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AztecCore {
namespace Barcode {

using Math::PointF;
using Math::PointI;

namespace {

// Sum of the integers first … first + count - 1.
std::int64_t seriesSum(std::int64_t first, std::int64_t count) { return (2 * first + count - 1) * count / 2; }

template <RegionFill::Kind K>
constexpr std::uint8_t markOf() {
    if constexpr (K == RegionFill::Kind::Dark) return RegionFill::darkMark;
    if constexpr (K == RegionFill::Kind::Light) return RegionFill::lightMark;
    return RegionFill::ringMark;
}

template <RegionFill::Kind K>
bool fillable(std::uint8_t v) {
    return K == RegionFill::Kind::Dark ? v < 128 : v >= 128;
}

// Bit k set where the pixel p[k] is of the class (light: Light), for the n pixels from p.
template <bool Light>
unsigned classBits(const std::uint8_t* p, std::int64_t n) {
    unsigned bits = 0;
    for (std::int64_t k = 0; k < n; ++k) bits |= static_cast<unsigned>((p[k] >= 128) == Light) << k;
    return bits;
}

// The same for a block of pixels at once: sixteen through SSE2, eight from a word whose
// top bits a multiply gathers into one byte, or one.
#if defined(__SSE2__)
constexpr int blockPixels = 16;
template <bool Light>
unsigned classBlock(const std::uint8_t* p) {
    const auto light = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    return Light ? light : ~light & 0xFFFFu;
}
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr int blockPixels = 8;
template <bool Light>
unsigned classBlock(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const auto light = static_cast<unsigned>(((word & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
    return Light ? light : ~light & 0xFFu;
}
#else
constexpr int blockPixels = 1;
template <bool Light>
unsigned classBlock(const std::uint8_t* p) {
    return classBits<Light>(p, 1);
}
#endif

constexpr unsigned blockMask = (1u << blockPixels) - 1u;

// The end of the run of the class (light: Light) from `from` on: the first x in
// [from, to) whose pixel is of the other class, or to; ByteScan::findClass of the other
// class, inlined into the span, and a short run's pixels read as one block that ends at
// to where the row has room for it.
template <bool Light>
[[gnu::always_inline]] inline std::int64_t runEnd(const std::uint8_t* row, std::int64_t from, std::int64_t to) {
    std::int64_t x = from;
    for (; x + blockPixels <= to; x += blockPixels) {
        const unsigned others = ~classBlock<Light>(row + x) & blockMask;
        if (others != 0) return x + __builtin_ctz(others);
    }
    if (x >= to) return to;
    const std::int64_t n = to - x;
    const unsigned bits = to >= blockPixels ? classBlock<Light>(row + to - blockPixels) >> (blockPixels - n)
                                            : classBits<Light>(row + x, n);
    const unsigned others = ~bits & ((1u << n) - 1u);
    return others != 0 ? x + __builtin_ctz(others) : to;
}

// Hands every run of the class (light: Light) that starts in [from, to) on the row to
// take(x, onBelow), in ascending x. The pixel before from does not count; the pixels
// before to may be read.
template <bool Light, typename Take>
[[gnu::always_inline]] inline void eachRunStart(const std::uint8_t* row, bool onBelow, std::int64_t from,
                                                std::int64_t to, Take&& take) {
    auto hand = [&](unsigned starts, std::int64_t x) {
        for (; starts != 0; starts &= starts - 1) take(x + __builtin_ctz(starts), onBelow);
    };
    unsigned carry = 0;
    std::int64_t x = from;
    for (; x + blockPixels <= to; x += blockPixels) {
        const unsigned bits = classBlock<Light>(row + x);
        hand(bits & ~((bits << 1) | carry), x);
        carry = bits >> (blockPixels - 1);
    }
    if (x >= to) return;
    const std::int64_t n = to - x;
    // The block that ends at to, less the pixels before x (read, not taken).
    const unsigned bits = to >= blockPixels ? classBlock<Light>(row + to - blockPixels) >> (blockPixels - n)
                                            : classBits<Light>(row + x, n);
    hand(bits & ~((bits << 1) | carry), x);
}

// The same on the rows above and below (null: not looked at), in ascending x, above
// before below at equal x: the order of ByteScan::neighbourRunStarts, without a list
// between the scan and the seeds.
template <bool Light, typename Take>
[[gnu::always_inline]] inline void eachNeighbourRunStart(const std::uint8_t* above, const std::uint8_t* below,
                                                         std::int64_t from, std::int64_t to, Take&& take) {
    if (above == nullptr || below == nullptr) {
        // One row only, as beside a span that lies within the one that queued it.
        if (above != nullptr) eachRunStart<Light>(above, false, from, to, take);
        if (below != nullptr) eachRunStart<Light>(below, true, from, to, take);
        return;
    }
    auto hand = [&](unsigned startsAbove, unsigned startsBelow, std::int64_t x) {
        for (unsigned any = startsAbove | startsBelow; any != 0; any &= any - 1) {
            const int k = __builtin_ctz(any);
            if ((startsAbove >> k) & 1u) take(x + k, false);
            if ((startsBelow >> k) & 1u) take(x + k, true);
        }
    };
    unsigned carryAbove = 0;
    unsigned carryBelow = 0;
    std::int64_t x = from;
    for (; x + blockPixels <= to; x += blockPixels) {
        const unsigned a = classBlock<Light>(above + x);
        const unsigned b = classBlock<Light>(below + x);
        const unsigned startsAbove = a & ~((a << 1) | carryAbove);
        const unsigned startsBelow = b & ~((b << 1) | carryBelow);
        carryAbove = a >> (blockPixels - 1);
        carryBelow = b >> (blockPixels - 1);
        if ((startsAbove | startsBelow) != 0) hand(startsAbove, startsBelow, x);
    }
    if (x >= to) return;
    const std::int64_t n = to - x;
    unsigned a = 0;
    unsigned b = 0;
    if (to >= blockPixels) {
        const auto unseen = static_cast<unsigned>(blockPixels - n);
        a = classBlock<Light>(above + to - blockPixels) >> unseen;
        b = classBlock<Light>(below + to - blockPixels) >> unseen;
    } else {
        a = classBits<Light>(above + x, n);
        b = classBits<Light>(below + x, n);
    }
    hand(a & ~((a << 1) | carryAbove), b & ~((b << 1) | carryBelow), x);
}

}  // namespace

PointF RegionFill::Tally::centroid() const {
    if (count == 0) return PointF(-1.0, -1.0);
    return PointF(static_cast<double>(sumX) / static_cast<double>(count),
                  static_cast<double>(sumY) / static_cast<double>(count));
}

RegionFill::Job RegionFill::jobFor(Image::GrayBuf& mono, const Area& area, Tally& tally) {
    const int h = mono.getHeight();
    return {mono, area, tally, mono.getWidth(), h, mono.getChannel()->pixels(), false, 0,
            std::max<std::int64_t>(std::int64_t{area.top} + 1, 0), std::min<std::int64_t>(area.bottom, h)};
}

RegionFill::Tally RegionFill::run(Kind kind, Image::GrayBuf& mono, const Area& area, PointI seed) {
    clearSeeds();
    Tally tally;
    fillFrom(kind, mono, area, seed, tally);
    return tally;
}

// A fill marks pixels of its window and, on the rows of its seed and of the seeds an
// earlier step queued, out to their columns.
void RegionFill::noteWrites(const Image::GrayBuf& mono, const Area& area, PointI seed) {
    if (written == nullptr) return;
    std::int64_t left = std::min(area.left, seed.x);
    std::int64_t right = std::max(area.right, seed.x);
    std::int64_t top = std::min(area.top, seed.y);
    std::int64_t bottom = std::max(area.bottom, seed.y);
    for (std::size_t i = seedHead; i < seeds.size(); ++i) {
        left = std::min<std::int64_t>(left, seeds[i].x);
        right = std::max<std::int64_t>(right, seeds[i].x);
        top = std::min<std::int64_t>(top, seeds[i].y);
        bottom = std::max<std::int64_t>(bottom, seeds[i].y);
    }
    written->note(mono.getWidth(), mono.getHeight(), left, top, right + 1, bottom + 1);
}

RegionFill::Tally RegionFill::runUpTo(Kind kind, Image::GrayBuf& mono, const Area& area, PointI seed,
                                      std::int64_t most) {
    clearSeeds();
    noteWrites(mono, area, seed);
    Tally tally;
    Job job = jobFor(mono, area, tally);
    job.stopAfter = most;
    switch (kind) {
        case Kind::Dark: fill<Kind::Dark>(job, seed.x, seed.y); break;
        case Kind::Light: fill<Kind::Light>(job, seed.x, seed.y); break;
        case Kind::Ring: fill<Kind::Ring>(job, seed.x, seed.y); break;
    }
    return tally;
}

void RegionFill::fillFrom(Kind kind, Image::GrayBuf& mono, const Area& area, PointI seed, Tally& tally) {
    noteWrites(mono, area, seed);
    Job job = jobFor(mono, area, tally);
    switch (kind) {
        case Kind::Dark: return fill<Kind::Dark>(job, seed.x, seed.y);
        case Kind::Light: return fill<Kind::Light>(job, seed.x, seed.y);
        case Kind::Ring: return fill<Kind::Ring>(job, seed.x, seed.y);
    }
}

void RegionFill::spanStep(Kind kind, Image::GrayBuf& mono, const Area& area, PointI at, Tally& tally) {
    noteWrites(mono, area, at);
    Job job = jobFor(mono, area, tally);
    switch (kind) {
        case Kind::Dark: return step<Kind::Dark>(job, at.x, at.y);
        case Kind::Light: return step<Kind::Light>(job, at.x, at.y);
        case Kind::Ring: return step<Kind::Ring>(job, at.x, at.y);
    }
}

void RegionFill::addSeed(const Image::GrayBuf& mono, const Area& area, std::int64_t x, std::int64_t y) {
    pushSeed(area, mono.getWidth(), mono.getHeight(), x, y);
}

void RegionFill::clearSeeds() {
    seeds.clear();
    seedHead = 0;
}

// A seed outside the image could never be marked as taken and would be queued again
// and again by its neighbours.
void RegionFill::pushSeed(const Area& area, int width, int height, std::int64_t x, std::int64_t y,
                          SeedOrigin origin) {
    if (!(area.top < y && y < area.bottom && area.left < x && x < area.right)) return;
    if (!PixelCoordinates::inside(x, y, width, height)) return;
    seeds.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), origin});
}

// Each run of fillable pixels next to a span gets one seed, at its first pixel under the
// span: `open` says whether the neighbour row's current run is still unseeded.
void RegionFill::seedRunStart(const Job& job, bool seedable, bool& open, std::int64_t x, std::int64_t ny) {
    if (!seedable) {
        open = true;
    } else if (open) {
        open = false;
        pushSeed(job.area, job.width, job.height, x, ny);
    }
}

template <RegionFill::Kind K>
void RegionFill::fill(Job& job, std::int64_t x, std::int64_t y) {
    if constexpr (K == Kind::Ring) {
        job.tally.extremeDist.fill(0);
        job.tally.extremes.fill(PointI(0, 0));
        job.tally.turnedExtremeDist.fill(0);
        job.tally.turnedExtremes.fill(PointI(0, 0));
        ringLog.clear();
    }
    job.drains = drainsQueue<K>(job, x, y);
    step<K>(job, x, y);
    while (seedHead < seeds.size()) {
        if (K == Kind::Ring && (job.tally.count >= job.area.limit || job.tally.reachedCore))
            return;  // the rest stays queued
        if (K != Kind::Ring && job.stopAfter > 0 && job.tally.count >= job.stopAfter) {
            job.tally.stopped = true;
            clearSeeds();
            return;
        }
        const Seed seed = seeds[seedHead];
        step<K>(job, seed.x, seed.y, seed.origin);
        ++seedHead;
    }
    clearSeeds();
}

// Whether the fill under way takes every queued seed before it ends: the dark and light
// fills always do; the ring fill when its budget outlasts every pixel it could take, a
// seed inside a window inside the image taking each pixel of the window's inside once.
// A seed on a pixel already marked then never takes anything and need not be queued.
template <RegionFill::Kind K>
bool RegionFill::drainsQueue(const Job& job, std::int64_t x, std::int64_t y) {
    if constexpr (K != Kind::Ring) {
        return true;
    } else {
        const Area& a = job.area;
        const bool windowInImage = a.left >= 0 && a.top >= 0 && a.right <= job.width && a.bottom <= job.height;
        const bool seedInside = a.left < x && x < a.right && a.top <= y && y < a.bottom;
        if (!windowInImage || !seedInside) return false;
        const std::int64_t most = (std::int64_t{a.right} - a.left - 1) * (std::int64_t{a.bottom} - a.top);
        return job.tally.count + most < a.limit && a.coreRadius2 <= 0;
    }
}

template <RegionFill::Kind K>
bool RegionFill::fillableAt(const Job& job, std::int64_t x, std::int64_t y) {
    if (!PixelCoordinates::inside(x, y, job.width, job.height)) return K != Kind::Dark;  // outside reads light
    return fillable<K>(job.pixels[PixelCoordinates::index(x, y, job.width)]);
}

template <RegionFill::Kind K>
std::int64_t RegionFill::walkLeft(const Job& job, std::int64_t x, std::int64_t y) {
    const int w = job.width;
    const bool rowInside = y >= 0 && y < job.height;
    while (x > job.area.left) {
        if (!rowInside || x < 0 || x >= w) {
            if (K == Kind::Dark) break;
            // Every pixel outside the image reads light: skip the whole stretch.
            x = (rowInside && x >= w) ? std::max<std::int64_t>(job.area.left, w - 1) : job.area.left;
            continue;
        }
        if (!fillableAt<K>(job, x, y)) break;
        --x;
    }
    return x;
}

// The walk of walkLeft along an image row when it cannot leave the image (left >= -1,
// 0 <= x < width): eight pixels at a time while all of them are fillable. On texture a
// seed lies several pixels right of its run's start.
template <RegionFill::Kind K>
std::int64_t RegionFill::walkLeftInRow(const std::uint8_t* row, std::int64_t x, std::int64_t left) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The top bit of every byte that stops the walk: set on light pixels for the dark
    // fill, clear for the others.
    constexpr std::uint64_t topBits = 0x8080808080808080ull;
    constexpr std::uint64_t flip = K == Kind::Dark ? 0 : topBits;
    while (x - 7 > left) {
        std::uint64_t word;
        std::memcpy(&word, row + x - 7, sizeof word);
        const std::uint64_t stops = (word & topBits) ^ flip;
        if (stops != 0) return x - 7 + (63 - __builtin_clzll(stops)) / 8;
        x -= 8;
    }
#endif
    while (x > left && fillable<K>(row[x])) --x;
    return x;
}

// The span step: the walk to the span's start, then the span itself. Inlined into the
// fill's loop: on texture a span is a few tens of pixels, and a call per span cost about
// a tenth of the fill.
template <RegionFill::Kind K>
[[gnu::always_inline]] inline void RegionFill::step(Job& job, std::int64_t x, std::int64_t y, SeedOrigin origin) {
    const int w = job.width;
    if (PixelCoordinates::inside(x, y, w, job.height)) {
        const std::uint8_t* row = job.pixels + PixelCoordinates::index(0, y, w);
        if (row[x] == markOf<K>()) return;
        if (job.area.left >= -1 && job.area.right <= w) {
            const std::int64_t s = walkLeftInRow<K>(row, x, job.area.left) + 1;
            if constexpr (K == Kind::Ring)
                ringSpan(job, s, y);
            else
                fastSpan<K>(job, s, y, origin);
            return;
        }
    }
    stepAnywhere<K>(job, x, y, origin);
}

// The step from a seed off the image or in a window that reaches beyond it.
template <RegionFill::Kind K>
void RegionFill::stepAnywhere(Job& job, std::int64_t x, std::int64_t y, SeedOrigin origin) {
    const int w = job.width;
    const int h = job.height;
    if (PixelCoordinates::inside(x, y, w, h) && job.pixels[PixelCoordinates::index(x, y, w)] == markOf<K>()) return;
    const std::int64_t s = walkLeft<K>(job, x, y) + 1;
    if (y >= 0 && y < h && s >= 0 && job.area.right <= w) {
        if constexpr (K == Kind::Ring)
            ringSpan(job, s, y);
        else
            fastSpan<K>(job, s, y, origin);
    } else {
        spanAnywhere<K>(job, s, y);
    }
}

// Takes one pixel of a span (pixel is null outside the image, where no mark sticks);
// false when the ring fill's budget is spent and the span step must end at once.
template <RegionFill::Kind K>
bool RegionFill::take(Job& job, std::int64_t x, std::int64_t y, std::uint8_t* pixel) {
    if (pixel != nullptr) {
        if constexpr (K == Kind::Ring) logRingMark(static_cast<std::size_t>(pixel - job.pixels), *pixel);
        *pixel = markOf<K>();
    }
    Tally& t = job.tally;
    t.sumX += x;
    t.sumY += y;
    ++t.count;
    if constexpr (K == Kind::Ring) {
        noteRingPixel(t, job.area.split, x, y);
        if (inCore(job.area, x, x + 1, y)) t.reachedCore = true;
        return t.count < job.area.limit && !t.reachedCore;
    }
    return true;
}

// Whether the pixels from .. to - 1 of row y come nearer to the split point than the
// area's core radius.
bool RegionFill::inCore(const Area& area, std::int64_t from, std::int64_t to, std::int64_t y) {
    if (area.coreRadius2 <= 0 || from >= to) return false;
    const std::int64_t dy = y - area.split.y;
    const std::int64_t dx = std::clamp<std::int64_t>(area.split.x, from, to - 1) - area.split.x;
    constexpr std::int64_t reach = 1 << 30;  // no square below can overflow
    return std::abs(dy) < reach && std::abs(dx) < reach && dx * dx + dy * dy < area.coreRadius2;
}

void RegionFill::noteRingPixel(Tally& t, PointI split, std::int64_t x, std::int64_t y) {
    int q;
    if (x > split.x)
        q = y <= split.y ? 0 : 1;
    else
        q = y > split.y ? 2 : 3;
    const std::uint32_t dx = static_cast<std::uint32_t>(split.x) - static_cast<std::uint32_t>(x);
    const std::uint32_t dy = static_cast<std::uint32_t>(split.y) - static_cast<std::uint32_t>(y);
    const std::int32_t d2 = static_cast<std::int32_t>(dx * dx + dy * dy);
    const PointI here(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    if (t.extremeDist[q] < d2) {
        t.extremeDist[q] = d2;
        t.extremes[q] = here;
    }
    // The same search with the quadrants turned by 45 degrees: top, right, bottom, left.
    const std::int64_t ddx = x - split.x;
    const std::int64_t ddy = y - split.y;
    const bool belowRising = ddx + ddy > 0;
    const bool belowFalling = ddx - ddy > 0;
    const int turned = belowFalling ? (belowRising ? 1 : 0) : (belowRising ? 2 : 3);
    if (t.turnedExtremeDist[turned] < d2) {
        t.turnedExtremeDist[turned] = d2;
        t.turnedExtremes[turned] = here;
    }
}

// The dark and light span on an image row: its marks and sums at once, and one seed for
// every run of fillable pixels above and below it, queued in the order the pixel-by-pixel
// walk meets them (above before below).
// Inlined into the step (see seedNeighbourRuns).
template <RegionFill::Kind K>
[[gnu::always_inline]] inline void RegionFill::fastSpan(Job& job, std::int64_t s, std::int64_t y, SeedOrigin origin) {
    constexpr bool light = K != Kind::Dark;
    const int w = job.width;
    std::uint8_t* row = job.pixels + PixelCoordinates::index(0, y, w);
    const std::int64_t right = job.area.right;
    const std::int64_t end = s < right ? runEnd<light>(row, s, right) : s;
    const std::int64_t n = end - s;
    if (n > 0) {
        std::memset(row + s, markOf<K>(), static_cast<std::size_t>(n));
        job.tally.sumX += seriesSum(s, n);
        job.tally.sumY += y * n;
        job.tally.count += n;
    }
    // An empty span still looks at the pixels above and below its start.
    const std::int64_t to = std::max(end, std::min<std::int64_t>(s + 1, w));
    const bool insideOrigin = origin.from <= s && to <= origin.to;
    const SeedOrigin self{static_cast<std::int32_t>(y), static_cast<std::int32_t>(s), static_cast<std::int32_t>(end)};
    seedNeighbourRuns<K>(job, row, s, to, y, !(insideOrigin && origin.row == y - 1),
                             !(insideOrigin && origin.row == y + 1), self);
}

// One seed for every run of the class that starts in [s, to) on the rows above and
// below, in ascending x, above before below: the order of the pixel-by-pixel walk. A row
// outside the window's inside or the image would drop every seed, so its runs are not
// looked for; the span lies in the image, so only the window's sides are checked.
// Inlined into the span, as the span into its step: a light fill over paper takes a few
// spans per row, and a call each cost about as much as the seeding itself.
template <RegionFill::Kind K>
[[gnu::always_inline]] inline void RegionFill::seedNeighbourRuns(const Job& job, const std::uint8_t* row,
                                                                 std::int64_t s, std::int64_t to, std::int64_t y,
                                                                 bool above, bool below, SeedOrigin origin) {
    const Area& area = job.area;
    const int w = job.width;
    auto takesSeeds = [&](std::int64_t ny) { return ny >= job.firstSeedRow && ny < job.endSeedRow; };
    const std::uint8_t* rowAbove = above && takesSeeds(y - 1) ? row - w : nullptr;
    const std::uint8_t* rowBelow = below && takesSeeds(y + 1) ? row + w : nullptr;
    if (rowAbove == nullptr && rowBelow == nullptr) return;
    eachNeighbourRunStart<K != Kind::Dark>(rowAbove, rowBelow, s, to, [&](std::int64_t x, bool onBelow) {
        if (!(x > area.left && x < area.right)) return;
        if (job.drains && (onBelow ? rowBelow : rowAbove)[x] == markOf<K>()) return;
        seeds.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(onBelow ? y + 1 : y - 1), origin});
    });
}

// The ring span on an image row, taken at once as the pixel-by-pixel walk would take it:
// the run up to the first dark pixel or the window's right edge, cut at the budget (the
// pixel that spends it queues no seeds), one seed for every run of fillable pixels above
// and below the pixels taken, in the walk's order (above before below).
void RegionFill::ringSpan(Job& job, std::int64_t s, std::int64_t y) {
    const int w = job.width;
    std::uint8_t* row = job.pixels + PixelCoordinates::index(0, y, w);
    const std::int64_t right = job.area.right;
    const std::int64_t end = s < right ? runEnd<true>(row, s, right) : s;
    std::int64_t n = end - s;
    bool spent = false;
    if (n > 0) {
        Tally& t = job.tally;
        n = std::min(n, std::max<std::int64_t>(1, std::int64_t{job.area.limit} - t.count));
        spent = t.count + n >= job.area.limit;
        logRingSpan(PixelCoordinates::index(s, y, w), row + s, static_cast<std::size_t>(n));
        std::memset(row + s, ringMark, static_cast<std::size_t>(n));
        t.sumX += seriesSum(s, n);
        t.sumY += y * n;
        t.count += n;
        noteRingSpan(t, job.area.split, s, s + n, y);
        if (inCore(job.area, s, s + n, y)) {
            t.reachedCore = true;
            return;  // no seeds: the fill ends here
        }
    }
    const std::int64_t seeded = spent ? s + n - 1 : s + n;
    const std::int64_t to = std::max(seeded, std::min<std::int64_t>(s + 1, w));
    seedNeighbourRuns<Kind::Ring>(job, row, s, to, y, true, true, SeedOrigin{});
}

namespace {

// Along a row the squared distance to the split point is strictly convex in x, so the
// farthest pixel of a stretch within one quadrant is one of its ends (the first on a tie).
struct FarthestInRow {
    std::int64_t splitX;
    std::int64_t dy2;
    std::int64_t y;
    std::int32_t at(std::int64_t x) const { return static_cast<std::int32_t>((splitX - x) * (splitX - x) + dy2); }
    void stretch(std::int64_t from, std::int64_t to, PointI& best, std::int32_t& bestDist) const {
        if (from >= to) return;
        for (std::int64_t x : {from, to - 1}) {
            const std::int32_t d = at(x);
            if (bestDist < d) {
                bestDist = d;
                best = PointI(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            }
        }
    }
};

// Beyond this distance from the split point the squared distances could wrap.
constexpr std::int64_t exactReach = 30000;

}  // namespace

void RegionFill::noteRingSpan(Tally& t, PointI split, std::int64_t from, std::int64_t to, std::int64_t y) {
    const std::int64_t dy = y - split.y;
    if (std::abs(dy) > exactReach || std::abs(from - split.x) > exactReach || std::abs(to - 1 - split.x) > exactReach) {
        for (std::int64_t x = from; x < to; ++x) noteRingPixel(t, split, x, y);
        return;
    }
    const FarthestInRow row{split.x, dy * dy, y};
    // Quadrants: x > split.x on the right.
    const std::int64_t rightFrom = std::clamp<std::int64_t>(std::int64_t{split.x} + 1, from, to);
    const std::size_t leftQuadrant = y > split.y ? 2 : 3;
    const std::size_t rightQuadrant = y <= split.y ? 0 : 1;
    row.stretch(from, rightFrom, t.extremes[leftQuadrant], t.extremeDist[leftQuadrant]);
    row.stretch(rightFrom, to, t.extremes[rightQuadrant], t.extremeDist[rightQuadrant]);
    // Turned quadrants: below the rising diagonal from x > split.x - dy on, below the
    // falling one from x > split.x + dy on.
    const std::int64_t rising = std::clamp<std::int64_t>(split.x - dy + 1, from, to);
    const std::int64_t falling = std::clamp<std::int64_t>(split.x + dy + 1, from, to);
    const std::int64_t cuts[4] = {from, std::min(rising, falling), std::max(rising, falling), to};
    for (std::size_t k = 0; k + 1 < 4; ++k) {
        const std::int64_t a = cuts[k];
        const std::int64_t b = cuts[k + 1];
        if (a >= b) continue;
        const bool belowRising = a >= rising;
        const bool belowFalling = a >= falling;
        const std::size_t turned = belowFalling ? (belowRising ? 1 : 0) : (belowRising ? 2 : 3);
        row.stretch(a, b, t.turnedExtremes[turned], t.turnedExtremeDist[turned]);
    }
}

// The general span: parts of it may lie outside the image, where every pixel reads
// light and no mark sticks.
template <RegionFill::Kind K>
void RegionFill::spanAnywhere(Job& job, std::int64_t s, std::int64_t y) {
    const int w = job.width;
    const int h = job.height;
    bool aboveOpen = true;
    bool belowOpen = true;
    if (fillableAt<K>(job, s, y - 1)) {
        aboveOpen = false;
        pushSeed(job.area, w, h, s, y - 1);
    }
    if (fillableAt<K>(job, s, y + 1)) {
        belowOpen = false;
        pushSeed(job.area, w, h, s, y + 1);
    }
    const std::int64_t right = job.area.right;
    std::int64_t x = s;
    while (x < right && fillableAt<K>(job, x, y)) {
        if (K == Kind::Light && (x < 0 || x >= w)) {
            // A stretch of columns outside the image: light pixels with light
            // neighbours that take no seed, summed at once.
            const std::int64_t end = x < 0 ? std::min<std::int64_t>(right, 0) : right;
            const std::int64_t n = end - x;
            job.tally.sumX += seriesSum(x, n);
            job.tally.sumY += y * n;
            job.tally.count += n;
            aboveOpen = false;
            belowOpen = false;
            x = end;
            continue;
        }
        std::uint8_t* pixel = PixelCoordinates::inside(x, y, w, h) ? job.pixels + PixelCoordinates::index(x, y, w) : nullptr;
        if (!take<K>(job, x, y, pixel)) return;
        seedRunStart(job, fillableAt<K>(job, x, y - 1), aboveOpen, x, y - 1);
        seedRunStart(job, fillableAt<K>(job, x, y + 1), belowOpen, x, y + 1);
        ++x;
    }
}

// ---------------------------------------------------------------------------------------------
// Ring marks

// A fill marks pixels span by span, so most entries extend the latest run.
void RegionFill::logRingMark(std::size_t index, std::uint8_t previous) {
    if (previous == ringMark) return;
    std::vector<RingMarks::Run>& runs = ringLog.runs;
    ringLog.previous.push_back(previous);
    if (!runs.empty() && runs.back().start + runs.back().length == index) {
        ++runs.back().length;
        return;
    }
    // The log must stay consistent when the fill is abandoned on bad_alloc.
    try {
        runs.push_back({index, 1});
    } catch (...) {
        ringLog.previous.pop_back();
        throw;
    }
}

// A span without earlier ring marks is logged at once; one with some, pixel by pixel.
void RegionFill::logRingSpan(std::size_t index, const std::uint8_t* previous, std::size_t n) {
    if (std::memchr(previous, ringMark, n) != nullptr) {
        for (std::size_t k = 0; k < n; ++k) logRingMark(index + k, previous[k]);
        return;
    }
    std::vector<RingMarks::Run>& runs = ringLog.runs;
    const std::size_t logged = ringLog.previous.size();
    // The log must stay consistent when the fill is abandoned on bad_alloc.
    try {
        // Grown by doubling, as pixel by pixel, so that it peaks as it always did: a range
        // insert reserves more at times.
        std::vector<std::uint8_t>& log = ringLog.previous;
        if (log.capacity() - log.size() < n) {
            std::size_t grown = std::max<std::size_t>(log.capacity(), 1);
            while (grown - log.size() < n) grown *= 2;
            log.reserve(grown);
        }
        log.insert(log.end(), previous, previous + n);
        if (!runs.empty() && runs.back().start + runs.back().length == index) {
            runs.back().length += n;
            return;
        }
        runs.push_back({index, n});
    } catch (...) {
        ringLog.previous.resize(logged);
        throw;
    }
}

void RegionFill::undoLatestRingMarks(Image::GrayBuf& mono) {
    undoMarks(mono, ringLog);
    ringLog.clear();
}

RegionFill::RingMarks RegionFill::takeRingMarks() {
    RingMarks marks = std::move(ringLog);
    ringLog.clear();
    return marks;
}

void RegionFill::keepRingMarks(RingMarks marks) { ringLog = std::move(marks); }

// Latest marks first, as they were made in reverse. A pixel is logged at most once per
// fill (a marked pixel is not logged again), so the order only matters for fidelity.
void RegionFill::undoMarks(Image::GrayBuf& mono, const RingMarks& marks) {
    std::uint8_t* pixels = mono.getChannel()->pixels();
    std::size_t end = marks.previous.size();
    for (auto run = marks.runs.rbegin(); run != marks.runs.rend(); ++run) {
        end -= run->length;
        std::memcpy(pixels + run->start, marks.previous.data() + end, run->length);
    }
}

void RegionFill::redoMarks(Image::GrayBuf& mono, const RingMarks& marks) {
    std::uint8_t* pixels = mono.getChannel()->pixels();
    for (const RingMarks::Run& run : marks.runs) std::memset(pixels + run.start, ringMark, run.length);
}

// ---------------------------------------------------------------------------------------------
// Labelling

RegionFill::Tally RegionFill::labelTally(Image::GrayBuf& labels, const Area& area, std::uint32_t label) {
    Tally tally;
    Image::Channel32* plane = labels.getChannel();
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        plane->selectRow(static_cast<int>(y));
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            if (plane->rowGet(static_cast<int>(x)) != label) continue;
            tally.sumX += x;
            tally.sumY += y;
            ++tally.count;
        }
    }
    return tally;
}

int RegionFill::labelRegions(const Image::GrayView& source, int x0, int y0, int x1, int y1,
                             Image::GrayBuf& labelImage) {
    if (!source.isValid()) return 0;
    const int w = source.width();
    const int h = source.height();
    auto clip = [](int v, int size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); };
    x0 = clip(x0, w);
    x1 = clip(x1, w);
    y0 = clip(y0, h);
    y1 = clip(y1, h);
    if (x1 < x0 || y1 < y0) return 0;
    if (labelImage.getWidth() != w || labelImage.getHeight() != h) labelImage.setSize(w, h);
    // One entry more than pixels: a checkerboard over the whole image needs w·h labels
    // and the table is indexed by the label itself.
    const std::size_t entries = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 1;
    if (labelTable.size() < entries) labelTable.assign(entries, 0);
    std::vector<std::uint32_t>& table = labelTable;
    std::iota(table.begin(), table.end(), 0u);
    auto dark = [&](int x, int y) { return source.get(x, y) < 128; };
    auto root = [&](std::uint32_t r) {
        while (table[r] != r) r = table[r];
        return r;
    };

    std::uint32_t next = 1;
    labelImage.set(x0, y0, next);
    for (int x = x0 + 1; x <= x1; ++x) {
        if (dark(x, y0) != dark(x - 1, y0)) ++next;
        labelImage.set(x, y0, next);
    }
    for (int y = y0 + 1; y <= y1; ++y) {
        std::uint32_t lab = labelImage.get(x0, y - 1);
        if (dark(x0, y) != dark(x0, y - 1)) lab = ++next;
        labelImage.set(x0, y, lab);
        for (int x = x0 + 1; x <= x1; ++x) {
            const bool here = dark(x, y);
            const bool sameAsUp = here == dark(x, y - 1);
            const bool sameAsLeft = here == dark(x - 1, y);
            const std::uint32_t upLab = labelImage.get(x, y - 1);
            if (sameAsUp && !sameAsLeft) {
                lab = upLab;
            } else if (sameAsUp && lab != upLab) {
                const std::uint32_t r = root(std::min(lab, upLab));
                table[std::max(lab, upLab)] = r;
                lab = r;
            } else if (!sameAsUp && !sameAsLeft) {
                lab = ++next;
            }
            labelImage.set(x, y, lab);
        }
    }
    for (std::uint32_t m = 0; m <= next; ++m) table[m] = root(m);
    std::uint32_t count = 0;
    for (std::uint32_t n = 1; n <= next; ++n) {
        if (table[n] == n)
            table[n] = ++count;
        else
            table[n] = table[table[n]];
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) labelImage.set(x, y, table[labelImage.get(x, y)]);
    return static_cast<int>(count);
}

}  // namespace Barcode
}  // namespace AztecCore
