#include "core/barcode/ReferenceGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/barcode/ModuleSampler.h"
#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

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
    for (std::int32_t& v : e) v = (v < 0 || v > limit) ? -1 : saturate(hi - v);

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

void ReferenceGrid::findBoundedReferenceModule(SampleMapping& sampling, const Image::GrayView& frame, int u, int v,
                                               const FilterBounds& bounds, bool mappingFixed, PointF& out) {
    const int reach = bounds.windowReach;
    double refinedU = phaseFilter(sampling, frame, u, std::clamp(v, -reach, reach), true);
    double refinedV = phaseFilter(sampling, frame, std::clamp(u, -reach, reach), v, false);
    if (mappingFixed && std::fabs(refinedU - u) > bounds.largestCorrection) refinedU = u;
    if (mappingFixed && std::fabs(refinedV - v) > bounds.largestCorrection) refinedV = v;
    const PointF position(refinedU, refinedV);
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

bool ReferenceGrid::findFullRange(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame) {
    gridCalls = static_cast<std::int32_t>(static_cast<std::uint32_t>(gridCalls) + 1u);
    const int lines = record.refLines();
    if (lines < 1 || lines > 9) return false;  // no symbol has such a grid
    // With a single reference line there is nothing to measure against; the crossings
    // around the centre come from the mapping instead.
    if (lines == 1) {
        crossingsFromMapping(record, sampling.mapping);
        return true;
    }
    track(record, sampling, frame, record.center, false, nullptr);
    return true;
}

void ReferenceGrid::track(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame, PointF centre,
                          bool measuredCornerCell, const FilterBounds* bounds) {
    const int lines = record.refLines();
    const bool refine = lines > 1;
    const int n = lines / 2;
    auto& g = record.referenceGrid;
    g[10][10] = centre;
    // Corrections are limited only once the four first crossings have fixed the mapping.
    auto measure = [&](int u, int v, bool mappingFixed, PointF& out) {
        if (refine && bounds != nullptr)
            findBoundedReferenceModule(sampling, frame, u, v, *bounds, mappingFixed, out);
        else
            findReferenceModule(sampling, frame, u, v, refine, out);
    };

    if (gridCalls % 2 != 0) {
        measure(-16, -16, false, g[9][9]);
        measure(16, -16, false, g[11][9]);
        measure(16, 16, false, g[11][11]);
        measure(-16, 16, false, g[9][11]);
        sampling.set(PointF(-16, -16), PointF(16, -16), PointF(16, 16), PointF(-16, 16), g[9][9], g[11][9], g[11][11],
                     g[9][11]);
    } else {
        measure(0, -16, false, g[10][9]);
        measure(0, 16, false, g[10][11]);
        measure(-16, 0, false, g[9][10]);
        measure(16, 0, false, g[11][10]);
        sampling.set(PointF(0, -16), PointF(16, 0), PointF(0, 16), PointF(-16, 0), g[10][9], g[11][10], g[10][11],
                     g[9][10]);
    }

    for (int j = -n; j <= n; ++j)
        for (int i = -n; i <= n; ++i)
            if (i != 0 || j != 0) measure(16 * i, 16 * j, true, g[10 + i][10 + j]);

    for (int k = -n; k <= n - 1; ++k) {
        findReferenceGridCell(record, 10 - n, 10 + k, -1, 0);
        findReferenceGridCell(record, 9 + n, 10 + k, 2, 0);
        findReferenceGridCell(record, 10 + k, 10 - n, 0, -1);
        findReferenceGridCell(record, 10 + k, 9 + n, 0, 2);
    }
    findReferenceGridCell(record, 10 - n, 9 + n, -1, 1);
    findReferenceGridCell(record, 10 - n, 9 + n, -1, 2);
    findReferenceGridCell(record, 9 + n, 9 + n, 2, 1);
    findReferenceGridCell(record, 9 + n, 9 + n, 2, 2);
    findReferenceGridCell(record, 10 - n, 10 - n, -1, -1);
    if (measuredCornerCell) {
        findReferenceGridCell(record, 9 + n, 10 - n, 1, -1);
        findReferenceGridCell(record, 9 + n, 10 - n, 2, -1);
    } else {
        findReferenceGridCell(record, 10 + n, 10 - n, 0, -1);
        findReferenceGridCell(record, 10 + n, 10 - n, 1, -1);
    }
    findReferenceGridCell(record, 9 + n, 9 + n, 1, 2);
}

}  // namespace Barcode
}  // namespace AztecCore
