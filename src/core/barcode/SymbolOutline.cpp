#include "core/barcode/SymbolOutline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/barcode/LocalThresholds.h"
#include "core/barcode/ModuleSampler.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

// Rays start this far inside the edge the mapping expects and end this far beyond it,
// in steps of a fifth of a module: room for a mapping off by up to four modules and a
// tenth in scale (a glare's corners), with the start well inside the symbol, so that the
// ray's darkest samples are of whole dark modules.
constexpr double kInside = 6.0;
constexpr double kBeyond = 6.0;
constexpr double kStep = 0.2;
constexpr int kLeastContrast = 32;
// An edge may lean by this much (depth per module along) against the mapping.
constexpr double kSteepest = 0.3;
constexpr double kOnEdge = 0.25;
constexpr double kBeyondEdge = 0.15;
// By how much the outline's span may differ from the side: a glare's corners can leave
// the mapping's scale more than a tenth off.
constexpr double kSpanModules = 3.0;
constexpr double kSpanTolerance = 0.12;

// The module-space point of a side's ray at (along, depth); sides 0 … 3 are top, right,
// bottom, left.
PointF onSide(int sideIndex, double along, double depth) {
    switch (sideIndex) {
        case 0: return PointF(along, -depth);
        case 1: return PointF(depth, along);
        case 2: return PointF(along, depth);
        default: return PointF(-depth, along);
    }
}

std::vector<SymbolOutline::End> endsOfSide(const ModuleSampler& sampler, int sideIndex, int side) {
    const double half = side / 2.0;
    const auto count = static_cast<int>(std::lround((kInside + kBeyond) / kStep)) + 1;
    std::vector<SymbolOutline::End> ends;
    std::vector<int> samples(static_cast<std::size_t>(count));
    for (int m = 0; m < side; ++m) {
        const double along = m - (side - 1) / 2.0;
        for (int k = 0; k < count; ++k) {
            const PointF p = onSide(sideIndex, along, half - kInside + k * kStep);
            samples[static_cast<std::size_t>(k)] = static_cast<int>(sampler.pixel(p.x, p.y));
        }
        if (const std::optional<double> end = SymbolOutline::lastDarkEnd(samples))
            ends.push_back({along, half - kInside + *end * kStep});
    }
    return ends;
}

double depthOn(const SymbolOutline::Edge& e, double along) { return e.offset + e.slope * along; }

// Least squares over the ends within kOnEdge of the edge.
SymbolOutline::Edge refitted(const std::vector<SymbolOutline::End>& ends, const SymbolOutline::Edge& edge) {
    double n = 0, sa = 0, sd = 0, saa = 0, sad = 0;
    for (const SymbolOutline::End& e : ends) {
        if (std::fabs(e.depth - depthOn(edge, e.along)) > kOnEdge) continue;
        n += 1;
        sa += e.along;
        sd += e.depth;
        saa += e.along * e.along;
        sad += e.along * e.depth;
    }
    const double det = n * saa - sa * sa;
    if (n < 2 || !(std::fabs(det) > 1e-9)) return edge;
    const double slope = (n * sad - sa * sd) / det;
    return {(sd - slope * sa) / n, slope};
}

// The module-space corner where two adjacent sides' edges meet: u and v solve both.
// Top: v = -(oT + sT u); right: u = oR + sR v; bottom: v = oB + sB u; left: u = -(oL + sL v).
std::optional<PointF> meet(double uOffset, double uSlope, double vOffset, double vSlope) {
    // u = uOffset + uSlope v, v = vOffset + vSlope u.
    const double det = 1.0 - uSlope * vSlope;
    if (!(std::fabs(det) > 1e-6)) return std::nullopt;
    const double u = (uOffset + uSlope * vOffset) / det;
    return PointF(u, vOffset + vSlope * u);
}

// Opposite edges' depths at the middle of the side add up to the side's span.
bool spanMatches(const SymbolOutline::Edge& a, const SymbolOutline::Edge& b, int side) {
    return std::fabs(a.offset + b.offset - side) <= std::max(kSpanModules, kSpanTolerance * side);
}

}  // namespace

std::optional<double> SymbolOutline::lastDarkEnd(const std::vector<int>& samples) {
    const auto saturated = [](int s) { return s >= static_cast<int>(LocalThresholds::saturated); };
    int lo = 255;
    int hi = 0;
    for (const int s : samples) {
        if (saturated(s)) continue;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    if (hi - lo < kLeastContrast) return std::nullopt;
    const int mid = (lo + hi) / 2;
    // The last dark sample; a glare beyond it may hide the edge, and a ray that ends
    // dark has not left the symbol.
    std::size_t last = samples.size();
    while (last > 0 && (saturated(samples[last - 1]) || samples[last - 1] >= mid)) --last;
    if (last == 0 || last == samples.size()) return std::nullopt;
    if (std::any_of(samples.begin() + static_cast<std::ptrdiff_t>(last), samples.end(), saturated)) return std::nullopt;
    const int dark = samples[last - 1];
    const int light = samples[last];
    return static_cast<double>(last - 1) + static_cast<double>(mid - dark) / static_cast<double>(light - dark);
}

std::optional<SymbolOutline::Edge> SymbolOutline::outerEdge(const std::vector<End>& ends, int minimum) {
    std::optional<Edge> best;
    int bestScore = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            const double run = ends[j].along - ends[i].along;
            if (!(std::fabs(run) > 0.0)) continue;
            const double slope = (ends[j].depth - ends[i].depth) / run;
            if (std::fabs(slope) > kSteepest) continue;
            const Edge edge{ends[i].depth - slope * ends[i].along, slope};
            int on = 0;
            int beyond = 0;
            for (const End& e : ends) {
                const double off = e.depth - depthOn(edge, e.along);
                if (std::fabs(off) <= kOnEdge) ++on;
                if (off > kBeyondEdge) ++beyond;
            }
            // Clutter close beyond the symbol may end a ray or two outside its edge.
            const int score = on - 2 * beyond;
            if (6 * beyond <= on && on >= minimum && score > bestScore) {
                bestScore = score;
                best = edge;
            }
        }
    }
    if (!best) return std::nullopt;
    return refitted(ends, *best);
}

std::optional<std::array<PointF, 4>> SymbolOutline::corners(const Image::GrayView& frame,
                                                           const Math::Transformation& mapping, int side) {
    if (side < 5 || !frame.isValid()) return std::nullopt;
    const ModuleSampler sampler(mapping, frame);
    std::array<Edge, 4> edges{};
    for (int s = 0; s < 4; ++s) {
        const std::optional<Edge> edge = outerEdge(endsOfSide(sampler, s, side), std::max(3, side / 4));
        if (!edge) return std::nullopt;
        edges[static_cast<std::size_t>(s)] = *edge;
    }
    const Edge& top = edges[0];
    const Edge& right = edges[1];
    const Edge& bottom = edges[2];
    const Edge& left = edges[3];
    // However far the mapping shifted the symbol, opposite edges lie a side apart (give or
    // take its error of scale): edges that do not are another symbol's or clutter's.
    if (!spanMatches(top, bottom, side) || !spanMatches(left, right, side)) return std::nullopt;
    // Top-left: u = -(oL + sL v), v = -(oT + sT u).
    const std::array<std::optional<PointF>, 4> moduleCorners = {
        meet(-left.offset, -left.slope, -top.offset, -top.slope),
        meet(right.offset, right.slope, -top.offset, -top.slope),
        meet(right.offset, right.slope, bottom.offset, bottom.slope),
        meet(-left.offset, -left.slope, bottom.offset, bottom.slope),
    };
    std::array<PointF, 4> image;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!moduleCorners[k]) return std::nullopt;
        mapping.transform(&*moduleCorners[k], &image[k]);
        if (!std::isfinite(image[k].x) || !std::isfinite(image[k].y)) return std::nullopt;
    }
    return image;
}

}  // namespace Barcode
}  // namespace AztecCore
