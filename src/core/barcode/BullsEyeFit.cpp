#include "core/barcode/BullsEyeFit.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

// The corners' module distance from the centre and the rings' reach, in modules.
int cornerModules(bool fullRange) { return fullRange ? 5 : 3; }
int ringModules(bool fullRange) { return fullRange ? 6 : 4; }

// Below this mean difference between light and dark ring modules (grey levels) there is
// no bull's-eye to fit to.
constexpr double minimumContrast = 12.0;

// Steps of the search in modules, coarse to fine, and its sweeps per step.
constexpr double steps[] = {0.5, 0.25, 0.125, 0.0625};
constexpr int sweepsPerStep = 4;
// At most this many trial positions per fit, whatever the corners do.
constexpr int trialBudget = 160;

// The finer steps sample each module also this far from its centre along both axes,
// so that the contrast falls as soon as a module's edge moves towards its centre: with
// large sharp modules the centres alone would leave the corners free to wander. The
// coarse steps take the centres alone, which is cheaper.
constexpr double spread = 0.3;
constexpr std::array<std::array<double, 2>, 5> offsets = {
    {{0.0, 0.0}, {-spread, 0.0}, {spread, 0.0}, {0.0, -spread}, {0.0, spread}}};

// Whether the ring module at (u, v) from the centre is dark: the centre and every
// second ring.
bool darkRing(int u, int v) { return std::max(std::abs(u), std::abs(v)) % 2 == 0; }

}  // namespace

BullsEyeFit::SquareMapping::SquareMapping(const Corners& q) {
    const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, dx3 = q[0].x - q[1].x + q[2].x - q[3].x;
    const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y, dy3 = q[0].y - q[1].y + q[2].y - q[3].y;
    const double den = dx1 * dy2 - dx2 * dy1;
    g = den != 0.0 ? (dx3 * dy2 - dx2 * dy3) / den : 0.0;
    h = den != 0.0 ? (dx1 * dy3 - dx3 * dy1) / den : 0.0;
    a = q[1].x - q[0].x + g * q[1].x;
    b = q[3].x - q[0].x + h * q[3].x;
    c = q[0].x;
    d = q[1].y - q[0].y + g * q[1].y;
    e = q[3].y - q[0].y + h * q[3].y;
    f = q[0].y;
}

PointF BullsEyeFit::SquareMapping::map(double s, double t) const {
    const double w = g * s + h * t + 1.0;
    return PointF((a * s + b * t + c) / w, (d * s + e * t + f) / w);
}

double BullsEyeFit::interpolated(const Image::GrayView& frame, bool inverted, double x, double y) {
    if (!(x > -2.0 && y > -2.0 && x < frame.width() + 1.0 && y < frame.height() + 1.0)) return 255.0;
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const double ax = x - fx, ay = y - fy;
    auto pixel = [&](int px, int py) -> double {
        if (!frame.contains(px, py)) return 255.0;
        const double v = frame.at(px, py);
        return inverted ? 255.0 - v : v;
    };
    const double top = pixel(x0, y0) * (1.0 - ax) + pixel(x0 + 1, y0) * ax;
    const double bottom = pixel(x0, y0 + 1) * (1.0 - ax) + pixel(x0 + 1, y0 + 1) * ax;
    return top * (1.0 - ay) + bottom * ay;
}

double BullsEyeFit::ringContrast(const Image::GrayView& frame, bool inverted, bool fullRange,
                                 const Corners& corners, bool spreadSamples) {
    const SquareMapping mapping(corners);
    const int k = cornerModules(fullRange);
    const int reach = ringModules(fullRange);
    const double side = 2.0 * k;
    double dark = 0.0, light = 0.0;
    int darkCount = 0, lightCount = 0;
    for (int v = -reach; v <= reach; ++v) {
        for (int u = -reach; u <= reach; ++u) {
            const bool isDark = darkRing(u, v);
            for (std::size_t i = 0; i < (spreadSamples ? offsets.size() : 1); ++i) {
                const std::array<double, 2>& d = offsets[i];
                const PointF p = mapping.map((u + d[0] + k) / side, (v + d[1] + k) / side);
                const double grey = interpolated(frame, inverted, p.x, p.y);
                if (isDark) {
                    dark += grey;
                    ++darkCount;
                } else {
                    light += grey;
                    ++lightCount;
                }
            }
        }
    }
    return light / lightCount - dark / darkCount;
}

double BullsEyeFit::modeRingSpread(const Image::GrayView& frame, bool inverted, bool fullRange,
                                   const Corners& corners) {
    const SquareMapping mapping(corners);
    const int k = cornerModules(fullRange);
    const int h = ringModules(fullRange) + 1;
    const double side = 2.0 * k;
    double lo = 255.0, hi = 0.0;
    auto sample = [&](int u, int v) {
        const PointF p = mapping.map((u + k) / side, (v + k) / side);
        const double grey = interpolated(frame, inverted, p.x, p.y);
        lo = std::min(lo, grey);
        hi = std::max(hi, grey);
    };
    for (int i = -h; i < h; ++i) {
        sample(i, -h);
        sample(h, i);
        sample(-i, h);
        sample(-h, -i);
    }
    return hi - lo;
}

bool BullsEyeFit::fit(const Image::GrayView& frame, bool inverted, bool fullRange, Corners& corners) {
    for (const PointF& p : corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    Corners best = corners;
    double bestScore = ringContrast(frame, inverted, fullRange, best, false);
    // Corners a module off still show half the pattern; less means no bull's-eye.
    if (bestScore < minimumContrast / 2.0) return false;
    // Rings with a plain ring around them (a target, a frame of squares) hold no
    // message: nothing to fit them for.
    if (modeRingSpread(frame, inverted, fullRange, best) < bestScore / 2.0) return false;

    // Moves: each corner's x and y, the whole square's x and y.
    auto moved = [](const Corners& from, int move, double delta) {
        Corners c = from;
        if (move < 8) {
            PointF& p = c[static_cast<std::size_t>(move / 2)];
            (move % 2 == 0 ? p.x : p.y) += delta;
        } else {
            for (PointF& p : c) (move == 8 ? p.x : p.y) += delta;
        }
        return c;
    };
    double sides = 0.0;
    for (std::size_t i = 0; i < 4; ++i) sides += best[i].dist(best[(i + 1) % 4]);
    const double moduleSize = sides / 4.0 / (2.0 * cornerModules(fullRange));
    if (!(moduleSize > 0.0 && moduleSize < 1e6)) return false;
    bool spreadSamples = false;
    int trials = 0;
    for (double stepModules : steps) {
        const double step = stepModules * moduleSize;
        const bool finest = stepModules < 0.2;
        if (finest && !spreadSamples) bestScore = ringContrast(frame, inverted, fullRange, best, true);
        spreadSamples = finest;
        for (int sweep = 0; sweep < sweepsPerStep; ++sweep) {
            bool improved = false;
            for (int move = 0; move < 10; ++move) {
                for (double delta : {step, -step}) {
                    if (++trials > trialBudget) break;
                    const Corners trial = moved(best, move, delta);
                    const double score = ringContrast(frame, inverted, fullRange, trial, finest);
                    if (score > bestScore) {
                        bestScore = score;
                        best = trial;
                        improved = true;
                        break;
                    }
                }
            }
            if (!improved) break;
        }
    }
    if (bestScore < minimumContrast) return false;
    corners = best;
    return true;
}

// The rings are square: a quarter turn in steps of 7.5 degrees finds their turn.
BullsEyeFit::Corners BullsEyeFit::turnedSeed(const Image::GrayView& frame, bool inverted, bool fullRange,
                                             const PointF& centre, double moduleSize) {
    const double k = cornerModules(fullRange) * moduleSize;
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    constexpr double kPi = 3.14159265358979323846;
    double bestScore = -1.0;
    Corners best{};
    for (int turn = 0; turn < 12; ++turn) {
        const double a = turn * 7.5 * kPi / 180.0;
        const double c = std::cos(a);
        const double s = std::sin(a);
        Corners seed{};
        for (std::size_t i = 0; i < 4; ++i) {
            const double u = corner[i][0] * k;
            const double v = corner[i][1] * k;
            seed[i] = PointF(centre.x + u * c - v * s, centre.y + u * s + v * c);
        }
        const double score = ringContrast(frame, inverted, fullRange, seed, false);
        if (score > bestScore) {
            bestScore = score;
            best = seed;
        }
    }
    return best;
}

}  // namespace Barcode
}  // namespace AztecCore
