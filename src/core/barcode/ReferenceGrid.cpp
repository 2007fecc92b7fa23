#include "core/barcode/ReferenceGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/barcode/CrossingFit.h"
#include "core/barcode/ModuleSampler.h"
#include "core/barcode/PixelCoordinates.h"
#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

bool gridIndex(int i) { return i >= 0 && i < 20; }

constexpr std::size_t lineSamples = ModuleSampler::phaseLines * ModuleSampler::phaseSamples;

}  // namespace

int ReferenceGrid::processPhaseFilter2(std::vector<std::int32_t>* samples, int period) {
    if (samples == nullptr) return -1;
    std::vector<std::int32_t>& s = *samples;
    std::int64_t lo = 255;
    std::int64_t hi = 0;
    for (std::int32_t v : s) {
        lo = std::min<std::int64_t>(lo, v);
        hi = std::max<std::int64_t>(hi, v);
    }
    const std::int64_t mid = (lo + hi) / 2;
    if (hi - mid < 16 || mid - lo < 16) return -1;
    for (std::int32_t& v : s)
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(mid));
    if (period <= 0) return 999999999;
    const std::size_t n = s.size();
    const std::size_t p = static_cast<std::size_t>(period);
    int best = std::numeric_limits<int>::max();
    for (std::size_t q = 0; q < p; ++q) {
        int errors = 0;
        if (q < n) {
            bool expected = s[q] < 0;
            for (std::size_t idx = q + p; idx < n; idx += p) {
                expected = !expected;
                if ((s[idx] < 0) != expected) ++errors;
            }
        }
        best = std::min(best, errors);
    }
    return best;
}

int ReferenceGrid::analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength) {
    if (scores == nullptr || scores->size() < 2) return 0;
    std::vector<std::int32_t>& e = *scores;
    std::int64_t lo = e[0];
    std::int64_t hi = e[0];
    for (std::size_t i = 1; i < e.size(); ++i) {
        if (e[i] < 0) continue;
        lo = std::min<std::int64_t>(lo, e[i]);
        hi = std::max<std::int64_t>(hi, e[i]);
    }
    const std::int64_t limit = lo + (hi - lo) / 5;
    for (std::int32_t& v : e) v = (v < 0 || v > limit) ? -1 : PixelCoordinates::saturate(hi - v);

    float bestQuality = 0.0f;
    int best = 0;
    auto judge = [&](std::size_t start, std::size_t length, std::int64_t sum) {
        float r = runLength == 0 ? 0.0f : static_cast<float>(length) / static_cast<float>(runLength);
        if (r > 1.0f) r = 1.0f / r;
        const float quality = static_cast<float>(sum) / static_cast<float>(length) * r;
        if (quality > bestQuality) {
            bestQuality = quality;
            best = static_cast<int>(start + length / 2);
        }
    };
    std::size_t start = 0;
    std::size_t length = 0;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] >= 0) {
            if (length == 0) start = i;
            ++length;
            sum += e[i];
        } else if (length > 0) {
            judge(start, length, sum);
            length = 0;
            sum = 0;
        }
    }
    if (length > 0) judge(start, length, sum);
    return best;
}

// The run of offsets that analizePhaseFilter would choose, but with the extremes taken
// over the lines with contrast only, and its centre where the run lies: the mean of its
// offsets weighted by their scores (the middle of the run when every score is 0), not
// the offset at the run's middle index. A filter's offsets are a fifth of a module
// apart, which at large modules is more than a pixel.
std::optional<double> ReferenceGrid::bestRunCentre(const std::vector<std::int32_t>& errors, int runLength) {
    std::int64_t lo = std::numeric_limits<std::int64_t>::max();
    std::int64_t hi = std::numeric_limits<std::int64_t>::min();
    for (std::int32_t e : errors) {
        if (e < 0) continue;
        lo = std::min<std::int64_t>(lo, e);
        hi = std::max<std::int64_t>(hi, e);
    }
    if (lo > hi) return std::nullopt;
    const std::int64_t limit = lo + (hi - lo) / 5;
    auto score = [&](std::int32_t e) { return (e < 0 || e > limit) ? std::int64_t{-1} : hi - e; };
    float bestQuality = 0.0f;
    std::optional<double> best;
    std::size_t start = 0;
    std::size_t length = 0;
    std::int64_t sum = 0;
    double moment = 0.0;
    auto judge = [&]() {
        float r = static_cast<float>(length) / static_cast<float>(runLength);
        if (r > 1.0f) r = 1.0f / r;
        const float quality = static_cast<float>(sum) / static_cast<float>(length) * r;
        if (quality > bestQuality) {
            bestQuality = quality;
            best = sum > 0 ? moment / static_cast<double>(sum)
                           : static_cast<double>(start) + (static_cast<double>(length) - 1.0) / 2.0;
        }
    };
    for (std::size_t i = 0; i <= errors.size(); ++i) {
        const std::int64_t s = i < errors.size() ? score(errors[i]) : -1;
        if (s >= 0) {
            if (length == 0) start = i;
            ++length;
            sum += s;
            moment += static_cast<double>(s) * static_cast<double>(i);
        } else if (length > 0) {
            judge();
            length = 0;
            sum = 0;
            moment = 0.0;
        }
    }
    return best;
}

// The line's position from the errors of its 19 offsets; the last sample is the last
// one of the last line.
double ReferenceGrid::phaseFromLines(SampleMapping& sampling, int u, int v, bool vertical,
                                     const std::int16_t* lines) {
    phaseErrors.resize(ModuleSampler::phaseLines);
    ModuleSampler::lineErrors(lines, phaseErrors.data());
    sampling.noteSample(vertical ? PointF(u + 9 / 5.0, v + 40 / 5.0) : PointF(u + 40 / 5.0, v + 9 / 5.0));
    const int best = analizePhaseFilter(&phaseErrors, ModuleSampler::phasePeriod);
    return (vertical ? u : v) + (best - 9) / 5.0;
}

double ReferenceGrid::phaseFilter(SampleMapping& sampling, const Image::GrayView& frame, int u, int v,
                                  bool vertical) {
    phaseLine.resize(lineSamples);
    ModuleSampler(sampling.mapping, frame).sampleLines(u, v, vertical, phaseLine.data(), nullptr);
    return phaseFromLines(sampling, u, v, vertical, phaseLine.data());
}

void ReferenceGrid::findReferenceModule(SampleMapping& sampling, const Image::GrayView& frame, int u, int v,
                                        bool refine, PointF& out) {
    PointF position(u, v);
    if (refine) {
        // The vertical filter, then the horizontal one, sharing the samples where their lines cross.
        phaseLine.resize(2 * lineSamples);
        std::int16_t* verticalLines = phaseLine.data();
        std::int16_t* horizontalLines = verticalLines + lineSamples;
        const ModuleSampler sampler(sampling.mapping, frame);
        sampler.sampleLines(u, v, true, verticalLines, nullptr);
        const double refinedU = phaseFromLines(sampling, u, v, true, verticalLines);
        sampler.sampleLines(u, v, false, horizontalLines, verticalLines);
        const double refinedV = phaseFromLines(sampling, u, v, false, horizontalLines);
        position = PointF(refinedU, refinedV);
    }
    sampling.mapping.transform(&position, &out);
}

void ReferenceGrid::findReferenceGridCell(BarCode& record, int ix, int iy, int dx, int dy) {
    if (!gridIndex(ix) || !gridIndex(iy) || !gridIndex(ix + 1) || !gridIndex(iy + 1) || !gridIndex(ix + dx) ||
        !gridIndex(iy + dy))
        return;
    auto& g = record.referenceGrid;
    const Math::Transformation cell = Math::LinearAlgebra::calc4PointsTransformation(
        PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16), g[ix][iy], g[ix + 1][iy], g[ix + 1][iy + 1],
        g[ix][iy + 1]);
    const PointF source(16.0 * dx, 16.0 * dy);
    cell.transform(&source, &g[ix + dx][iy + dy]);
}

void ReferenceGrid::crossingsFromMapping(BarCode& record, const Math::Transformation& mapping) {
    auto& g = record.referenceGrid;
    g[10][10] = record.center;
    auto crossing = [&](int u, int v, PointF& out) {
        const PointF position(u, v);
        mapping.transform(&position, &out);
    };
    crossing(0, -16, g[10][9]);
    crossing(0, 16, g[10][11]);
    crossing(-16, 0, g[9][10]);
    crossing(16, 0, g[11][10]);
    crossing(-16, -16, g[9][9]);
    crossing(16, -16, g[11][9]);
    crossing(16, 16, g[11][11]);
    crossing(-16, 16, g[9][11]);
}

void ReferenceGrid::crossingsAndCentreFromMapping(BarCode& record, const Math::Transformation& mapping) {
    crossingsFromMapping(record, mapping);
    record.referenceGrid[10][10] = PointF(mapping.c2, mapping.c5);
}

std::optional<double> ReferenceGrid::clippedPhase(SampleMapping& sampling, int u, int v, bool vertical,
                                                 double extent, const std::int16_t* lines) {
    // Samples e = -40 … 40 lie at along + e / 5.
    const int along = vertical ? v : u;
    const int first = std::max(-40, static_cast<int>(std::ceil(5.0 * (-extent - along))));
    const int last = std::min(40, static_cast<int>(std::floor(5.0 * (extent - along))));
    if (last - first < 5 * ModuleSampler::phasePeriod) return std::nullopt;  // too little of the line
    phaseErrors.resize(ModuleSampler::phaseLines);
    ModuleSampler::lineErrors(lines, first + 40, last - first + 1, phaseErrors.data());
    sampling.noteSample(vertical ? PointF(u + 9 / 5.0, v + last / 5.0) : PointF(u + last / 5.0, v + 9 / 5.0));
    const std::optional<double> best = bestRunCentre(phaseErrors, ModuleSampler::phasePeriod);
    if (!best) return std::nullopt;
    return (vertical ? u : v) + (*best - 9) / 5.0;
}

std::optional<PointF> ReferenceGrid::measureClipped(SampleMapping& sampling, const Image::GrayView& frame, int u,
                                                    int v, double extent) {
    phaseLine.resize(2 * lineSamples);
    std::int16_t* verticalLines = phaseLine.data();
    std::int16_t* horizontalLines = verticalLines + lineSamples;
    const ModuleSampler sampler(sampling.mapping, frame);
    sampler.sampleLines(u, v, true, verticalLines, nullptr);
    const std::optional<double> refinedU = clippedPhase(sampling, u, v, true, extent, verticalLines);
    if (!refinedU) return std::nullopt;
    sampler.sampleLines(u, v, false, horizontalLines, verticalLines);
    const std::optional<double> refinedV = clippedPhase(sampling, u, v, false, extent, horizontalLines);
    if (!refinedV) return std::nullopt;
    const PointF position(*refinedU, *refinedV);
    PointF out;
    sampling.mapping.transform(&position, &out);
    return out;
}

namespace {

// Crossings farther than this from the fit are set aside: a filter misled by a data
// column or clutter lands a module or more off, a good one within a fifth.
constexpr double crossingTolerance = 0.45;
constexpr double cornerWeight = 0.25;

PointF mappedBy(const Math::Transformation& t, double u, double v) {
    const PointF p(u, v);
    PointF out;
    t.transform(&p, &out);
    return out;
}

}  // namespace

void ReferenceGrid::track(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame) {
    const int n = record.refLines() / 2;
    // The outermost modules' centres lie (SS - 1) / 2 from the centre; the filters keep
    // to the modules themselves.
    const double extent = (record.SS() - 1) / 2.0 + 0.4;
    // The bull's-eye's corners, through which the mode message was read, hold the fit
    // near the centre where glare or a shadow leaves few crossings to measure; found
    // from the ring's edges, which blur moves, they count a quarter of a crossing.
    CrossingFit fit;
    for (const PointF& corner : {PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5)})
        fit.addAnchor(corner, mappedBy(sampling.mapping, corner.x, corner.y), cornerWeight);
    for (int ring = 1; ring <= n; ++ring) {
        for (int j = -ring; j <= ring; ++j)
            for (int i = -ring; i <= ring; ++i) {
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                if (const auto at = measureClipped(sampling, frame, 16 * i, 16 * j, extent))
                    fit.add(PointF(16 * i, 16 * j), *at);
            }
        const std::optional<Math::Transformation> mapping = fit.fit(crossingTolerance);
        if (!mapping) break;
        sampling.mapping = *mapping;
    }
    auto& g = record.referenceGrid;
    for (int j = -(n + 1); j <= n + 1; ++j)
        for (int i = -(n + 1); i <= n + 1; ++i) g[10 + i][10 + j] = mappedBy(sampling.mapping, 16 * i, 16 * j);
}

bool ReferenceGrid::findFullRange(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame) {
    gridCalls = static_cast<std::int32_t>(static_cast<std::uint32_t>(gridCalls) + 1u);
    const int lines = record.refLines();
    if (lines < 1 || lines > 9) return false;  // no symbol has such a grid
    // With a single reference line there is nothing to measure against; the crossings
    // around the centre come from the mapping instead.
    if (lines == 1)
        crossingsFromMapping(record, sampling.mapping);
    else
        track(record, sampling, frame);
    return true;
}

}  // namespace Barcode
}  // namespace AztecCore
