#include "core/barcode/OutlineBullsEye.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/barcode/BarCode.h"
#include "core/barcode/ModuleSampler.h"
#include "core/barcode/SampleMapping.h"
#include "core/barcode/SymbolOutline.h"
#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

// Across each axis, samples a module apart out to this many modules either side: wide
// enough that a data row is seldom wholly light, narrow enough that a turn a few degrees
// off moves the band's ends by less than a module at a large symbol's edge.
constexpr int bandHalfWidth = 5;
// A quiet zone is at least this many wholly light modules wide.
constexpr int lightRunToEnd = 3;
// The extent search starts beyond the compact bull's-eye's rings.
constexpr int firstStep = 4;

PointF stepAlong(int axis, int step, int across) {
    switch (axis) {
        case 0: return PointF(step, across);
        case 1: return PointF(across, step);
        case 2: return PointF(-step, across);
        default: return PointF(across, -step);
    }
}

bool insideFrame(const Image::GrayView& frame, const PointF& p) {
    return p.x >= 0.0 && p.y >= 0.0 && p.x < frame.width() && p.y < frame.height();
}

}  // namespace

Math::Transformation OutlineBullsEye::placeMapping(const GlareBullsEye::Place& place) {
    const double c = std::cos(place.turn) * place.module, s = std::sin(place.turn) * place.module;
    const auto image = [&](double u, double v) {
        return PointF(place.centre.x + u * c - v * s, place.centre.y + u * s + v * c);
    };
    return Math::LinearAlgebra::calc4PointsTransformation(PointF(-1, -1), PointF(1, -1), PointF(1, 1), PointF(-1, 1),
                                                          image(-1, -1), image(1, -1), image(1, 1), image(-1, 1));
}

namespace {

constexpr int bandWidth = 2 * bandHalfWidth + 1;
constexpr int saturatedSample = static_cast<int>(ModuleSampler::saturatedLevel);
// A band sample beyond the frame.
constexpr int outsideSample = -1;

// The bands across the four axes, step by step out to `farthest`, each step's samples
// side by side.
std::vector<int> bandSamples(const Image::GrayView& frame, const Math::Transformation& mapping) {
    std::vector<int> samples;
    samples.reserve(static_cast<std::size_t>(4 * OutlineBullsEye::farthest * bandWidth));
    for (int axis = 0; axis < 4; ++axis)
        for (int step = firstStep; step < OutlineBullsEye::farthest; ++step)
            for (int a = -bandHalfWidth; a <= bandHalfWidth; ++a) {
                const PointF m = stepAlong(axis, step, a);
                PointF p;
                mapping.transform(&m, &p);
                samples.push_back(insideFrame(frame, p) ? frame.at(static_cast<int>(p.x), static_cast<int>(p.y))
                                                        : outsideSample);
            }
    return samples;
}

// The middle of the unsaturated samples' extremes; none without contrast.
std::optional<int> middleOf(const std::vector<int>& samples) {
    int lo = 255, hi = 0;
    for (const int v : samples) {
        if (v == outsideSample || v >= saturatedSample) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (hi <= lo) return std::nullopt;
    return (lo + hi) / 2;
}

// The last step of one axis's band with a dark sample before lightRunToEnd wholly light
// ones (saturated samples tell nothing); none where the band leaves the frame first or
// never ends. `first` is the axis's first sample.
std::optional<int> lastDarkStep(const std::vector<int>& samples, std::size_t first, int mid) {
    int lastDark = 0;
    int lightRun = 0;
    std::size_t at = first;
    for (int step = firstStep; step < OutlineBullsEye::farthest; ++step) {
        bool dark = false, unknown = false, outside = false;
        for (int a = 0; a < bandWidth; ++a) {
            const int v = samples[at++];
            outside = outside || v == outsideSample;
            if (v >= saturatedSample) unknown = true;
            else if (v < mid) dark = true;
        }
        if (outside) return std::nullopt;
        if (dark) {
            lastDark = step;
            lightRun = 0;
        } else if (!unknown && ++lightRun >= lightRunToEnd) {
            if (lastDark == 0) return std::nullopt;
            return lastDark;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> OutlineBullsEye::extent(const Image::GrayView& frame, const GlareBullsEye::Place& place) {
    if (!frame.isValid() || !(place.module >= 1.0 && place.module < 1e3) || !std::isfinite(place.centre.x) ||
        !std::isfinite(place.centre.y) || !std::isfinite(place.turn))
        return std::nullopt;
    const std::vector<int> samples = bandSamples(frame, placeMapping(place));
    const std::optional<int> mid = middleOf(samples);
    if (!mid) return std::nullopt;
    const std::size_t perAxis = samples.size() / 4;
    double span = 0.0;
    for (std::size_t axis = 0; axis < 4; ++axis) {
        const std::optional<int> last = lastDarkStep(samples, axis * perAxis, *mid);
        if (!last) return std::nullopt;
        // The last dark module's outer edge.
        span += *last + 0.5;
    }
    return span / 2.0;
}

std::vector<int> OutlineBullsEye::sidesAbout(AztecSubtype form, double extent) {
    std::vector<int> sides;
    if (!(extent > 0.0)) return sides;
    const bool compact = form == Compact;
    const int last = compact ? static_cast<int>(BarCode::ssCompact.size()) : static_cast<int>(BarCode::ssFull.size());
    for (int l = 1; l < last; ++l) {
        const int side = compact ? BarCode::ssCompact[static_cast<std::size_t>(l)] : BarCode::ssFull[static_cast<std::size_t>(l)];
        if (side * sideRatio >= extent && side <= extent * sideRatio) sides.push_back(side);
    }
    return sides;
}

std::vector<OutlineBullsEye::Fit> OutlineBullsEye::fits(const Image::GrayView& frame,
                                                        const GlareBullsEye::Place& place) {
    std::vector<Fit> out;
    const std::optional<double> across = extent(frame, place);
    if (!across) return out;
    for (AztecSubtype form : {Compact, FullRange}) {
        const double k = form == Compact ? 3.0 : 5.0;
        for (int side : sidesAbout(form, *across)) {
            // The place's module size as the extent measures it for this side, so that the
            // outline's edges are looked for where the extent found them.
            GlareBullsEye::Place scaled = place;
            scaled.module = place.module * *across / side;
            const std::optional<Corners> outline = SymbolOutline::corners(frame, placeMapping(scaled), side);
            if (!outline) continue;
            const double h = side / 2.0;
            const Math::Transformation symbol = Math::LinearAlgebra::calc4PointsTransformation(
                PointF(-h, -h), PointF(h, -h), PointF(h, h), PointF(-h, h), (*outline)[0], (*outline)[1],
                (*outline)[2], (*outline)[3]);
            if (!SampleMapping::allFinite(symbol)) continue;  // a degenerate outline
            Fit fit{{}, PointF(), form, side};
            const std::array<PointF, 4> modules = {PointF(-k, -k), PointF(k, -k), PointF(k, k), PointF(-k, k)};
            for (std::size_t i = 0; i < 4; ++i) symbol.transform(&modules[i], &fit.corners[i]);
            const PointF origin(0.0, 0.0);
            symbol.transform(&origin, &fit.centre);
            out.push_back(fit);
        }
    }
    return out;
}

}  // namespace Barcode
}  // namespace AztecCore
