/*
 * Reads grey values along a line into a fixed buffer, cuts them into dark and light runs with
 * sub-sample edges, and looks for run sequences that match concentric rings. The calls build on
 * each other: sample fills the values, binarise derives the edges from them, and fitsNearPoint
 * measures the edges. Inside, positions count samples from the line's first one; fitsNearPoint
 * converts them to steps from the line's point. nearest and byRowMiddle then work on the collected
 * fits alone.
 */
#include "core/barcode/RingProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AztecCore {
namespace Barcode {
namespace {

// Run lengths count as equal within this share of their mean plus this many samples: edges
// fall between pixels, and blur and an off-centre threshold widen one colour.
constexpr double kShare = 0.4;
constexpr double kSlack = 0.75;
// Rings beyond the first three count a little more loosely: perspective grows outwards.
constexpr double kOuterShare = 0.45;

bool within(double value, double target, double slack) { return std::abs(value - target) <= slack; }

// Pixels from (pos) to the frame's edge in the direction of step.
int room(int pos, int step, int size) {
    if (step > 0) return size - 1 - pos;
    if (step < 0) return pos;
    // A step of 0 never leaves the frame along this axis, so the other limits decide in the min.
    return std::numeric_limits<int>::max();
}

}  // namespace

void RingProfile::sample(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                         int x, int y, int dx, int dy, int reach) {
    const bool diagonal = dx != 0 && dy != 0;
    samplesPerStep_ = diagonal ? 2 : 1;
    // Diagonals every half step: at modules of 2 px a whole step would see less than two
    // samples per ring. A midpoint is the mean of the two pixels that flank it.
    const int most = diagonal ? static_cast<int>(reach / std::sqrt(2.0)) : reach;
    // A reach of 240 allows 169 diagonal steps either way, 677 samples in all, which fits the
    // buffer; a reach above maxReach is not caught here.
    const int forward = std::min({most, room(x, dx, width), room(y, dy, height)});
    const int backward = std::min({most, room(x, -dx, width), room(y, -dy, height)});
    // Index of the sample at (x, y). With 3 steps backward and 5 forward on a diagonal, it is 6 of
    // 17 samples.
    origin_ = samplesPerStep_ * backward;
    size_ = samplesPerStep_ * (backward + forward) + 1;
    // Offsets of a step and of its parts, from the line's first pixel on; every pixel
    // read lies on or between the line's pixels, inside the frame.
    const std::ptrdiff_t across = dx;
    const std::ptrdiff_t down = dy * static_cast<std::ptrdiff_t>(stride);
    const std::ptrdiff_t step = across + down;
    const std::uint8_t* first = pixels + static_cast<std::size_t>(y - backward * dy) * stride +
                                static_cast<std::size_t>(x - backward * dx);
    std::uint8_t* out = value_.data();
    if (!diagonal) {
        for (int i = 0; i < size_; ++i) out[i] = first[i * step];
        return;
    }
    const int steps = backward + forward;
    // The last pixel is written after the loop: a midpoint beyond it would read neighbours that
    // may lie outside the frame.
    for (int k = 0; k < steps; ++k) {
        const std::uint8_t* p = first + k * step;
        *out++ = *p;
        *out++ = static_cast<std::uint8_t>((p[across] + p[down] + 1) / 2);
    }
    *out = first[steps * step];
}

void RingProfile::binarise(Levels levels) {
    // Dark below lowBound, light above highBound, as whole grey values.
    const int lowBound = static_cast<int>(std::ceil(levels.threshold - levels.band));
    // Threshold 100.5 and band 10 give bounds 91 and 110: values up to 90 are dark, from 111 on
    // light, and those between keep the colour of the run they are in.
    const int highBound = static_cast<int>(std::floor(levels.threshold + levels.band));
    const std::uint8_t* s = value_.data();
    runs_ = 0;
    int i = 0;
    while (i < size_ && s[i] >= lowBound && s[i] <= highBound) ++i;
    // No sample leaves the band, so the line has no runs and fitsNearPoint finds nothing.
    if (i == size_) return;
    bool dark = s[i] < lowBound;
    firstDark_ = dark;
    // Sample i covers i - 0.5 to i + 0.5. Undecided samples at the start join the first run.
    edge_[0] = -0.5f;
    int count = 0;
    int runStart = i;
    for (; i < size_; ++i) {
        const int v = s[i];
        if (dark ? v > highBound : v < lowBound) {
            edge_[index(++count)] = crossingBefore(s, runStart, i, levels.threshold, !dark);
            dark = !dark;
            runStart = i;
        }
    }
    edge_[index(++count)] = static_cast<float>(size_) - 0.5f;
    runs_ = count;
}

// Interpolates between the two samples around the crossing: 40 at sample 4 and 160 at sample 5
// cross threshold 100 at 4.5. The strict comparison on one side keeps v - next from being zero.
float RingProfile::crossingBefore(const std::uint8_t* s, int from, int change, float threshold,
                                  bool toDark) {
    for (int j = change - 1; j >= from; --j) {
        const float v = s[j];
        const float next = s[j + 1];
        if (toDark ? (v >= threshold && next < threshold) : (v <= threshold && next > threshold))
            return static_cast<float>(j) + (v - threshold) / (v - next);
    }
    return static_cast<float>(change) - 0.5f;
}

int RingProfile::ringsFrom(int c, int direction, int firstRun, int ringOfFirstRun,
                           double unit) const {
    // The callers have already checked the rings up to the third; up to three more are tried,
    // stopping at the first that does not fit.
    int rings = 3;
    for (int k = firstRun; k < firstRun + 3; ++k) {
        const int i = c + direction * k;
        if (i < 1 || i > runs_ - 2) break;  // cut by the line's end
        if (!within(runLength(i), unit, kOuterShare * unit + kSlack)) break;
        rings = k - firstRun + ringOfFirstRun;
    }
    return rings;
}

// Needs four runs on either side of c, which the loop in fitsNearPoint guarantees. Lengths here
// are in samples.
RingProfile::Fit RingProfile::fitAt(int c) const {
    Fit fit;
    std::array<double, 9> len{};
    for (int k = -4; k <= 4; ++k) len[index(k + 4)] = runLength(c + k);
    // The centre run and the outermost runs stay out of the mean, as they have looser limits of
    // their own.
    const double u = (len[1] + len[2] + len[3] + len[5] + len[6] + len[7]) / 6.0;
    double deviation = 0.0;
    for (int k : {1, 2, 3, 5, 6, 7}) {
        const double off = std::abs(len[index(k)] - u);
        // At u = 4 a run may be off by 2.35 samples, at u = 2 by 1.55.
        if (off > kShare * u + kSlack) return fit;
        deviation += off;
    }
    // Just a lower limit; fitsNearPoint applies the upper one through maxCentre.
    if (len[4] < kShare * u - kSlack) return fit;
    if (len[0] < 0.5 * u - kSlack || len[8] < 0.5 * u - kSlack) return fit;
    // Compares the three rings before the centre with the three after it. Runs of 5, 5, 5 and 3,
    // 3, 3 pass one by one at u = 4, but their sums differ by 6, more than the 4 allowed.
    if (!within(edge(c) - edge(c - 3), edge(c + 4) - edge(c + 1), 0.75 * u + 1.0)) return fit;
    double middle = 0.0;
    // Averages the midpoints of four nested edge pairs. Widening one colour moves both edges of a
    // pair apart equally, which leaves its midpoint in place.
    for (int k = 0; k <= 3; ++k) middle += (edge(c - k) + edge(c + 1 + k)) / 2.0;
    fit.found = true;
    fit.centre = middle / 4.0;
    fit.unit = (edge(c + 4) - edge(c - 3)) / 7.0;
    fit.ringsBefore = ringsFrom(c, -1, 4, 4, u);
    fit.ringsAfter = ringsFrom(c, 1, 4, 4, u);
    fit.darkCentre = runDark(c);
    fit.quality = std::max(0.0, 1.0 - deviation / (6.0 * u));
    return fit;
}

// The counterpart of fitAt for a centre merged with the first ring: the neighbouring runs are
// rings 2 and 3, and the run after them is ring 4.
RingProfile::Fit RingProfile::filledCentreAt(int c) const {
    Fit fit;
    std::array<double, 7> len{};
    for (int k = -3; k <= 3; ++k) len[index(k + 3)] = runLength(c + k);
    const double u = (len[1] + len[2] + len[4] + len[5]) / 4.0;
    double deviation = 0.0;
    for (int k : {1, 2, 4, 5}) {
        const double off = std::abs(len[index(k)] - u);
        if (off > kShare * u + kSlack) return fit;
        deviation += off;
    }
    // At u = 4 the merged run may be 8.05 to 15.95 samples long.
    if (len[3] < 2.2 * u - kSlack || len[3] > 3.8 * u + kSlack) return fit;
    if (len[0] < 0.5 * u - kSlack || len[6] < 0.5 * u - kSlack) return fit;
    if (!within(edge(c) - edge(c - 2), edge(c + 3) - edge(c + 1), 0.5 * u + 1.0)) return fit;
    double middle = 0.0;
    for (int k = 0; k <= 2; ++k) middle += (edge(c - k) + edge(c + 1 + k)) / 2.0;
    fit.found = true;
    fit.centre = middle / 3.0;
    // Two rings, the merged run of three units and two rings again make seven units, though they
    // are five runs.
    fit.unit = (edge(c + 3) - edge(c - 2)) / 7.0;
    fit.ringsBefore = ringsFrom(c, -1, 3, 4, u);
    fit.ringsAfter = ringsFrom(c, 1, 3, 4, u);
    // The merged run shows the first ring's colour, and the centre module has the opposite one.
    fit.darkCentre = !runDark(c);
    fit.quality = std::max(0.0, 1.0 - deviation / (4.0 * u));
    return fit;
}

void RingProfile::fitsNearPoint(Limits limits, Fits& out) const {
    out.count = 0;
    const int side = limits.filledCentre ? 3 : 4;  // runs needed on either side
    const double radius = limits.radius * samplesPerStep_;
    for (int c = side; c + side <= runs_ - 1 && out.count < maxFits; ++c) {
        const double middle = (edge(c) + edge(c + 1)) / 2.0;
        // Middles grow with c, so no later run can come back within the radius.
        if (middle - origin_ > radius) break;
        if (origin_ - middle > radius) continue;
        Fit fit = limits.filledCentre ? filledCentreAt(c) : fitAt(c);
        if (!fit.found) continue;
        // Must come before the conversion below: runLength, kSlack and fit.unit are all still in
        // samples.
        if (!limits.filledCentre && runLength(c) > limits.maxCentre * fit.unit + kSlack) continue;
        fit.centre = (fit.centre - origin_) / samplesPerStep_;
        fit.unit /= samplesPerStep_;
        out.fit[index(out.count)] = fit;
        out.run[index(out.count)] = c;
        ++out.count;
    }
}

// Of equally near fits the earlier one wins.
RingProfile::Fit RingProfile::nearest(const Fits& fits) {
    Fit best;
    for (int i = 0; i < fits.count; ++i) {
        const Fit& f = fits.fit[index(i)];
        if (!best.found || std::abs(f.centre) < std::abs(best.centre)) best = f;
    }
    return best;
}

int RingProfile::byRowMiddle(const Fits& fits, std::array<int, maxFits>& order) {
    if (fits.count == 0) return 0;
    int nearest = 0;
    for (int i = 1; i < fits.count; ++i)
        if (std::abs(fits.fit[index(i)].centre) < std::abs(fits.fit[index(nearest)].centre))
            nearest = i;
    // Grows the row over consecutive run indexes. With fits at runs 5, 6, 7 and 10 and run 6
    // nearest, the row is 5 to 7; the gap shuts out 10.
    int first = nearest, last = nearest;
    while (first > 0 && fits.run[index(first - 1)] == fits.run[index(first)] - 1) --first;
    while (last + 1 < fits.count && fits.run[index(last + 1)] == fits.run[index(last)] + 1) ++last;
    const double middle = (fits.fit[index(first)].centre + fits.fit[index(last)].centre) / 2.0;
    int n = 0;
    // The entries are positions within fits, not run indexes. Fits equally far from the middle
    // come in no fixed order.
    for (int i = first; i <= last; ++i) order[index(n++)] = i;
    std::sort(order.begin(), order.begin() + n, [&](int a, int b) {
        return std::abs(fits.fit[index(a)].centre - middle) <
               std::abs(fits.fit[index(b)].centre - middle);
    });
    return n;
}

}  // namespace Barcode
}  // namespace AztecCore
