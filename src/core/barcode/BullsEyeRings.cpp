#include "core/barcode/BullsEyeRings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "core/barcode/PixelCoordinates.h"
#include "core/math/Basic.h"
#include "core/math/LeastSquares.h"
#include "core/math/LinearAlgebra.h"
#include "core/math/StraightLine.h"

namespace AztecCore {
namespace Barcode {

using Image::GrayBuf;
using Math::PointF;
using Math::PointI;

namespace {

// Euclidean distance as the point types compute it (power function, exponent 2).
double distance(std::int64_t dx, std::int64_t dy) {
    return std::sqrt(std::pow(static_cast<double>(dx), 2.0) + std::pow(static_cast<double>(dy), 2.0));
}

// Coefficients far from overflow: no product or sum along a row turns infinite or NaN.
bool tameLine(const Math::StraightLine& line) {
    constexpr double tame = 1e300;
    return std::fabs(line.a) < tame && std::fabs(line.b) < tame && std::fabs(line.c) < tame;
}

// A line's side along the pixels x0 … x1 of a row, where it changes monotonically:
// side[0] before cut[0], side[1] before cut[1], side[2] from there on.
struct SidesInRow {
    std::array<int, 2> cut{};
    std::array<int, 3> side{};
    int at(int x) const { return x < cut[0] ? side[0] : x < cut[1] ? side[1] : side[2]; }
    int nextCut(int x) const {
        for (int c : cut)
            if (c > x) return c;
        return std::numeric_limits<int>::max();
    }
};

// Where along the row a line's value a·x + b·y + c would reach the level: a guess at a
// cut, clamped to [from, x1 + 1] (NaN and infinities included).
int guessedCut(const Math::StraightLine& line, int from, int x1, int y, double level) {
    const double x = std::ceil((level - line.b * y - line.c) / line.a);
    if (!(x > from)) return from;
    if (!(x < x1 + 1.0)) return x1 + 1;
    return static_cast<int>(x);
}

SidesInRow sidesInRow(const Math::StraightLine& line, int x0, int x1, int y) {
    auto sideAt = [&](int x) { return Math::LinearAlgebra::sideOfLine(line, PointF(x, y)); };
    // Whether x is the first position in [from, x1 + 1] past the pixels of side v.
    auto firstOtherIs = [&](int x, int from, int v) {
        return (x == from || sideAt(x - 1) == v) && (x > x1 || sideAt(x) != v);
    };
    // The first x in [from, x1] whose side differs from v, or x1 + 1: those form a suffix.
    // The line's own crossing of the side's band is tried first, the search is the rule.
    auto firstOther = [&](int from, int v) {
        constexpr double band = 1e-4;
        const bool rising = line.a > 0.0;
        const double level = v < 0 ? -band : v > 0 ? band : (rising ? band : -band);
        if (sideAt(x1) == v) return x1 + 1;
        const int guess = guessedCut(line, from, x1, y, level);
        for (int x : {guess, guess + 1, guess - 1})
            if (x >= from && x <= x1 + 1 && firstOtherIs(x, from, v)) return x;
        int low = from;
        int high = x1 + 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (sideAt(middle) != v) high = middle;
            else low = middle + 1;
        }
        return low;
    };
    SidesInRow r;
    r.side[0] = sideAt(x0);
    if (sideAt(x1) == r.side[0]) {
        r.cut = {x1 + 1, x1 + 1};
        r.side[1] = r.side[2] = r.side[0];
        return r;
    }
    r.cut[0] = firstOther(x0, r.side[0]);
    r.side[1] = sideAt(r.cut[0]);
    r.cut[1] = firstOther(r.cut[0], r.side[1]);
    r.side[2] = r.cut[1] <= x1 ? sideAt(r.cut[1]) : r.side[1];
    return r;
}

// The only exception a fill can raise is the queue's allocation failure; the fill then
// counts as empty.
RegionFill::Tally ringFill(RegionFill& fill, GrayBuf& mono, const RegionFill::Area& area, PointI seed) {
    try {
        return fill.run(RegionFill::Kind::Ring, mono, area, seed);
    } catch (const std::exception&) {
        return {};
    }
}

// A bull's-eye's light ring is a thin square band: it covers a tenth to a quarter of the
// box it is filled in. Texture thresholded into one connected light area fills far more
// of it; the fill stops at this budget and the ring is refused, before the corner fit
// and the mode-ring readings that would be spent on it.
std::int32_t ringBudget(std::int32_t boxPixels) {
    return static_cast<std::int32_t>(std::int64_t{boxPixels} * 9 / 20);
}

// The nearest to the centre, over the four directions, of the scan's changes `edge` and
// `edge + 1` (-1 where a direction has none, or the distances are beyond any image).
std::array<std::int64_t, 2> nearestChanges(const BullsEyeRings::EdgeScan& scan, std::size_t edge) {
    std::array<std::int64_t, 2> nearest = {std::numeric_limits<std::int64_t>::max(),
                                           std::numeric_limits<std::int64_t>::max()};
    const std::int64_t centre[4] = {scan.cx, scan.cx, scan.cy, scan.cy};
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t d = 0; d < 4 && nearest[k] >= 0; ++d) {
            const std::int64_t at = scan.changes[d][edge + k];
            nearest[k] = at < 0 ? -1 : std::min(nearest[k], std::abs(at - centre[d]));
        }
    for (std::int64_t& n : nearest)
        if (n > (std::int64_t{1} << 30)) n = -1;
    return nearest;
}

// Inside the dark ring that the filled light ring encloses lie the inner rings and the
// centre, walled off by two dark rings: a light fill that gets in there is texture
// flooding the box, or a ring broken twice over. The inner light ring's outer edge (the
// second change for the compact ring, the fourth for the full-range one) lies along the
// axes at 1 to 1.41 times its distance from the centre as the ring turns, nearer where a
// tilt shortens an axis: the core is the disc of 0.58 times the nearest of the four.
// A centre at the rim of a texture's blob sees a speckle beside it as that ring, and the
// disc shrinks to nothing; the filled ring itself keeps away from the centre by at least
// 0.7 times its inner edge's nearest distance along the axes (the next change) at any
// turn, so the core is never less than a third of that (0.35: room for a side slanted
// up to 69 degrees by a tilt).
std::int64_t coreRadius2(const BullsEyeRings::EdgeScan& scan, bool fullRange) {
    const std::array<std::int64_t, 2> nearest = nearestChanges(scan, fullRange ? 3 : 1);
    const std::int64_t innerRing = nearest[0];
    if (innerRing < 0) return 0;
    const std::int64_t byInnerRing = innerRing * innerRing / 3;
    const std::int64_t filledRing = nearest[1];
    if (filledRing < 0) return byInnerRing;
    return std::max(byInnerRing, filledRing * filledRing / 8);
}

}  // namespace

BullsEyeRings::EdgeScan BullsEyeRings::scanEdges(const GrayBuf& mono, std::int64_t cx, std::int64_t cy) {
    EdgeScan scan;
    scan.cx = cx;
    scan.cy = cy;
    for (auto& direction : scan.changes) direction.fill(-1);
    const int w = mono.getWidth();
    const int h = mono.getHeight();
    const std::uint8_t* pixels = mono.getChannel()->pixels();
    // No change can happen between two pixels outside the image: the scans start where
    // the image begins.
    if (cy >= 0 && cy < h) {
        const std::uint8_t* row = pixels + PixelCoordinates::index(0, cy, w);
        ByteScan::recordChanges(row, w, 1, std::min<std::int64_t>(cx - 1, w - 1), 1, -1, scan.changes[0]);
        ByteScan::recordChanges(row, w, 1, std::max<std::int64_t>(cx + 1, 0), w - 1, 1, scan.changes[1]);
    }
    if (cx >= 0 && cx < w) {
        const std::uint8_t* column = pixels + cx;
        ByteScan::recordChanges(column, h, w, std::min<std::int64_t>(cy - 1, h - 1), 1, -1, scan.changes[2]);
        ByteScan::recordChanges(column, h, w, std::max<std::int64_t>(cy + 1, 0), h - 1, 1, scan.changes[3]);
    }
    return scan;
}

std::optional<BullsEyeRings::Geometry> BullsEyeRings::geometry(const EdgeScan& scan, bool fullRange, int w, int h) {
    const std::size_t wanted = fullRange ? 5 : 3;  // the sixth or the fourth change
    const std::int64_t cx = scan.cx;
    const std::int64_t cy = scan.cy;
    Geometry g;
    g.allFound = true;
    auto bound = [&](int direction, std::int64_t fallback) {
        const std::int64_t at = scan.changes[static_cast<std::size_t>(direction)][wanted];
        if (at < 0) g.allFound = false;
        return at >= 0 ? at : fallback;
    };
    g.left = bound(0, 0);
    g.right = bound(1, w - 1);
    g.top = bound(2, 0);
    g.bottom = bound(3, h - 1);

    if (g.bottom == g.top) return std::nullopt;  // the aspect would be infinite or undefined
    const double aspect = static_cast<double>(g.right - g.left) / static_cast<double>(g.bottom - g.top);
    if (!(aspect >= 0.5 && aspect <= 2.0)) return std::nullopt;

    const double vertical = static_cast<double>(2 * cy - g.top - g.bottom);
    const double horizontal = static_cast<double>(2 * cx - g.left - g.right);
    const bool verticalEdge = vertical * vertical < horizontal * horizontal;
    const std::int64_t ex = verticalEdge ? cx : g.left;
    const std::int64_t ey = verticalEdge ? g.top : cy;
    const double f = fullRange ? 0.9090909090909091 : 0.8571428571428571;
    g.ringX = cx - static_cast<std::int64_t>(static_cast<double>(cx - ex) * f);
    g.ringY = cy - static_cast<std::int64_t>(static_cast<double>(cy - ey) * f);

    const std::int64_t radius = PixelCoordinates::truncate(1.5 * distance(cx - g.ringX, cy - g.ringY));
    RegionFill::Area& area = g.area;
    area.split = PointI(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
    area.left = PixelCoordinates::clip(cx - radius, 0, w);
    area.top = PixelCoordinates::clip(cy - radius, 0, h);
    area.right = PixelCoordinates::clip(cx + radius, 0, w);
    area.bottom = PixelCoordinates::clip(cy + radius, 0, h);
    area.limit = PixelCoordinates::saturate((std::int64_t{area.right} - area.left) * (std::int64_t{area.bottom} - area.top));
    return g;
}

std::optional<BullsEyeRings::Ring> BullsEyeRings::locate(GrayBuf& mono, RegionFill& fill, const EdgeScan& scan,
                                                         bool fullRange) {
    const int w = mono.getWidth();
    const int h = mono.getHeight();
    const std::optional<Geometry> g = geometry(scan, fullRange, w, h);
    if (!g) return std::nullopt;
    if (PixelCoordinates::inside(g->ringX, g->ringY, w, h) && mono.getChannel()->pixels()[PixelCoordinates::index(g->ringX, g->ringY, w)] < 128)
        return std::nullopt;

    Ring ring;
    ring.area = g->area;
    RegionFill::Area budgeted = ring.area;
    budgeted.limit = ringBudget(ring.area.limit);
    budgeted.coreRadius2 = coreRadius2(scan, fullRange);
    ring.tally = ringFill(fill, mono, budgeted, PointI(static_cast<int>(g->ringX), static_cast<int>(g->ringY)));
    if (ring.tally.count == 0 || ring.tally.count >= budgeted.limit || ring.tally.reachedCore) return ring;

    // The ring must be centred on c to within a fifth of the scanned width.
    if (ring.tally.centroid().dist(PointF(static_cast<double>(scan.cx), static_cast<double>(scan.cy))) >
        static_cast<double>(g->right - g->left) / 5.0)
        return ring;

    const std::array<PointI, 4>& p = ring.tally.extremes;
    if (formsSquare(p)) {
        ring.corners = {PointF(p[3].x, p[3].y), PointF(p[0].x, p[0].y), PointF(p[1].x, p[1].y),
                        PointF(p[2].x, p[2].y)};
        return ring;
    }
    // A ring turned by about 45 degrees has its corners on the axes through the centre,
    // where two quadrants share one. The quadrants turned by 45 degrees hold one corner
    // each: top, right, bottom, left, taken as top-left, top-right, bottom-right, bottom-left.
    const std::array<PointI, 4>& t = ring.tally.turnedExtremes;
    if (formsSquare(t))
        ring.corners = {PointF(t[0].x, t[0].y), PointF(t[1].x, t[1].y), PointF(t[2].x, t[2].y),
                        PointF(t[3].x, t[3].y)};
    return ring;
}

namespace {

// The changes along each direction that lie inside the fresh window, as distances from
// the centre. A change at x (left) lies between x and x + 1, at x (right) between x - 1
// and x; both pixels must be fresh.
struct FreshChanges {
    std::array<std::array<std::int64_t, 6>, 4> distance{};
    std::array<std::size_t, 4> count{};
};

FreshChanges freshChanges(const BullsEyeRings::EdgeScan& scan, const BullsEyeRings::Window& fresh) {
    FreshChanges f;
    for (std::size_t d = 0; d < 4; ++d) {
        for (std::size_t k = 0; k < 6; ++k) {
            const std::int64_t at = scan.changes[d][k];
            if (at < 0) break;
            bool inside;
            std::int64_t away;
            switch (d) {
                case 0: inside = at >= fresh.left && at + 1 < fresh.right; away = scan.cx - at; break;
                case 1: inside = at - 1 >= fresh.left && at < fresh.right; away = at - scan.cx; break;
                case 2: inside = at >= fresh.top && at + 1 < fresh.bottom; away = scan.cy - at; break;
                default: inside = at - 1 >= fresh.top && at < fresh.bottom; away = at - scan.cy; break;
            }
            if (!inside) break;
            f.distance[d][k] = away;
            f.count[d] = k + 1;
        }
    }
    return f;
}

bool withinFactor(double a, double b, double factor) { return a <= b * factor && b <= a * factor; }

bool ringLikeChanges(const FreshChanges& f) {
    std::array<double, 4> module{};
    for (std::size_t d = 0; d < 4; ++d) {
        if (f.count[d] < 2) return false;
        const std::array<std::int64_t, 6>& at = f.distance[d];
        // A compact bull's-eye has four changes; beyond them lie data modules.
        const std::size_t rings = std::min<std::size_t>(f.count[d], 4);
        const double spacing = static_cast<double>(at[rings - 1] - at[0]) / static_cast<double>(rings - 1);
        // Blur and the threshold widen the central module's run a little.
        if (spacing < 1.0 || static_cast<double>(at[0]) > 1.5 * spacing) return false;
        for (std::size_t k = 1; k < rings; ++k)
            if (!withinFactor(static_cast<double>(at[k] - at[k - 1]), spacing, 2.0)) return false;
        module[d] = spacing;
    }
    return withinFactor(module[0], module[1], 2.0) && withinFactor(module[2], module[3], 2.0) &&
           withinFactor(module[0] + module[1], module[2] + module[3], 3.0);
}

}  // namespace

bool BullsEyeRings::ringLike(const EdgeScan& scan, const Window& fresh) {
    return ringLikeChanges(freshChanges(scan, fresh));
}

bool BullsEyeRings::cutOff(const EdgeScan& scan, const Window& fresh, int w, int h) {
    const FreshChanges f = freshChanges(scan, fresh);
    if (!ringLikeChanges(f)) return false;
    for (bool fullRange : {false, true}) {
        const std::size_t needed = fullRange ? 6 : 4;
        for (std::size_t d = 0; d < 4; ++d)
            if (f.count[d] < needed) return true;
        const std::optional<Geometry> g = geometry(scan, fullRange, w, h);
        if (!g) continue;
        const RegionFill::Area& a = g->area;
        if (a.left < fresh.left || a.right > fresh.right || a.top < fresh.top || a.bottom > fresh.bottom) return true;
    }
    return false;
}

bool BullsEyeRings::formsSquare(const std::array<PointI, 4>& p) {
    const double sides[4] = {p[0].dist(p[1]), p[1].dist(p[2]), p[2].dist(p[3]), p[3].dist(p[0])};
    const double longest = *std::max_element(sides, sides + 4);
    const double shortest = *std::min_element(sides, sides + 4);
    if (longest <= 1e-6 || shortest / longest < 0.5) return false;
    const double diagonal2 = p[1].dist(p[3]);
    if (diagonal2 <= 1e-6) return false;
    const double diagonals = p[0].dist(p[2]) / diagonal2;
    return diagonals >= 0.5 && diagonals <= 2.0;
}

void BullsEyeRings::fitCorners(const GrayBuf& mono, const RegionFill::Area& ring, std::array<PointF, 4>& corners) {
    PointF& tl = corners[0];
    PointF& tr = corners[1];
    PointF& br = corners[2];
    PointF& bl = corners[3];
    const Math::StraightLine diagonalA(tl, br);
    const Math::StraightLine diagonalB(bl, tr);
    Math::LeastSquares bottom, left, right, top;

    const int w = mono.getWidth();
    const int h = mono.getHeight();
    const int x0 = std::max(ring.left, 0);
    const int x1 = std::min(ring.right, w - 1);
    const int y0 = std::max(ring.top, 0);
    const int y1 = std::min(ring.bottom, h - 1);
    auto sideOf = [&](int sideA, int sideB) -> Math::LeastSquares& {
        if (sideA < 0) return sideB < 0 ? bottom : left;
        return sideB < 0 ? right : top;
    };
    auto pixelByPixel = [&](int from, int to, int y) {
        for (int x = from; x < to; ++x) {
            const PointF point(x, y);
            sideOf(Math::LinearAlgebra::sideOfLine(diagonalA, point), Math::LinearAlgebra::sideOfLine(diagonalB, point))
                .addPoint(x, y);
        }
    };
    // Along a row a tame line's side changes monotonically (each rounding step is
    // monotonic): two cuts per row and diagonal say where each run of marks lies.
    const bool monotonic = tameLine(diagonalA) && tameLine(diagonalB);
    const std::uint8_t* pixels = mono.getChannel()->pixels();
    for (int y = y0; y <= y1 && x0 <= x1; ++y) {
        const std::uint8_t* row = pixels + PixelCoordinates::index(0, y, w);
        const void* firstMark = std::memchr(row + x0, RegionFill::ringMark, static_cast<std::size_t>(x1 - x0 + 1));
        if (firstMark == nullptr) continue;
        const int first = static_cast<int>(static_cast<const std::uint8_t*>(firstMark) - row);
        if (!monotonic) {
            for (int x = first; x <= x1;) {
                const void* mark = std::memchr(row + x, RegionFill::ringMark, static_cast<std::size_t>(x1 - x + 1));
                if (mark == nullptr) break;
                const int from = static_cast<int>(static_cast<const std::uint8_t*>(mark) - row);
                const int to = static_cast<int>(ByteScan::findUnlike(row, from + 1, x1 + 1, RegionFill::ringMark));
                pixelByPixel(from, to, y);
                x = to;
            }
            continue;
        }
        // Between the cuts both sides hold: the marks there go to one side at once, in
        // sums (a fit depends on the sums only, which wrap alike in any order).
        const SidesInRow sidesA = sidesInRow(diagonalA, x0, x1, y);
        const SidesInRow sidesB = sidesInRow(diagonalB, x0, x1, y);
        for (int at = first; at <= x1;) {
            const int next = std::min({x1 + 1, sidesA.nextCut(at), sidesB.nextCut(at)});
            const ByteScan::ValueSums marks = ByteScan::valueSums(row, at, next, RegionFill::ringMark);
            if (marks.count != 0) sideOf(sidesA.at(at), sidesB.at(at)).addRowSums(marks.count, marks.sumX, marks.sumXX, y);
            at = next;
        }
    }

    auto fit = [](const Math::LeastSquares& side, PointF from, PointF to) {
        const bool steep = std::fabs(from.y - to.y) > std::fabs(from.x - to.x);
        return steep ? side.getLinev() : side.getLine();
    };
    const auto bottomLine = fit(bottom, bl, br);
    const auto leftLine = fit(left, tl, bl);
    const auto rightLine = fit(right, tr, br);
    const auto topLine = fit(top, tl, tr);
    Math::StraightLine::intersect(*bottomLine, *leftLine, bl);
    Math::StraightLine::intersect(*bottomLine, *rightLine, br);
    Math::StraightLine::intersect(*topLine, *leftLine, tl);
    Math::StraightLine::intersect(*topLine, *rightLine, tr);
}

std::array<std::int32_t, 4> BullsEyeRings::boundingBox(const std::array<PointF, 4>& c) {
    const std::int64_t left = PixelCoordinates::truncate(std::min(c[0].x, c[3].x));
    const std::int64_t right = PixelCoordinates::truncate(std::max(c[1].x, c[2].x));
    const std::int64_t top = PixelCoordinates::truncate(std::min(c[0].y, c[1].y));
    const std::int64_t bottom = PixelCoordinates::truncate(std::max(c[3].y, c[2].y));
    const float mx = static_cast<float>(right - left) / 11.0f;
    const float my = static_cast<float>(bottom - top) / 11.0f;
    return {PixelCoordinates::truncate(static_cast<double>(left) - 4.0 * static_cast<double>(mx)),
            PixelCoordinates::truncate(static_cast<double>(right) + 4.0 * static_cast<double>(mx)),
            PixelCoordinates::truncate(static_cast<double>(top) - 4.0 * static_cast<double>(my)),
            PixelCoordinates::truncate(static_cast<double>(bottom) + 4.0 * static_cast<double>(my))};
}

}  // namespace Barcode
}  // namespace AztecCore
