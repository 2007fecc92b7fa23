// The glare search and the mirror over a glare keep their results exactly while their
// work is shared out (pixels rounded once per grid column, mapping terms once per module
// row, trials that lost not scored again, the widening counted row by row): each is
// compared here with a plain computation, sample by sample, on real symbols under a
// glare.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "barcodereader/GlareFrames.h"
#include "core/barcode/BullsEyeFit.h"
#include "core/barcode/GlareBullsEye.h"
#include "core/barcode/LocalThresholds.h"
#include "core/barcode/PixelCoordinates.h"
#include "core/image/GrayView.h"
#include "support/FrameSynthesizer.h"

namespace {

using AztecCore::Barcode::BullsEyeFit;
using AztecCore::Barcode::GlareBullsEye;
using AztecCore::Barcode::LocalThresholds;
using AztecCore::Barcode::PixelCoordinates;
using AztecCore::Image::GrayView;
using AztecCore::Math::PointF;
using Place = GlareBullsEye::Place;
using Corners = GlareBullsEye::Corners;

GrayView viewOf(const kavtest::Frame& f) {
    // The rows lie without padding, so the stride is the frame's width.
    return GrayView(f.pixels.data(), f.width, f.height, static_cast<std::size_t>(f.width));
}

// The central module's centre in the reader's pixel coordinates.
PointF trueCentre(const kavtest::Frame& f) {
    const auto& c = f.symbolCorners;
    // The mean of the four corners is the symbol's centre however it is turned. The half pixel
    // taken off changes from coordinates counted from a pixel's edge to the reader's, where a
    // whole number is a pixel's centre: corners averaging 20.0 give 19.5.
    return PointF((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0 - 0.5, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0 - 0.5);
}

// ---- The coarse search, place by place and sample by sample. ----

constexpr double kPi = 3.14159265358979323846;
constexpr int rays = 8;
constexpr int fullReach = 6;
constexpr int innerReach = 4;
// Each step goes one ring outwards along a row, a column or a diagonal. The order matters: the
// scores are sums of doubles compared exactly, and another order of adding could change their last
// bits.
constexpr int rayDirection[rays][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr double minimumContrast = 110.0;
// The room to white at which a pair's difference counts unchanged; with less room the difference
// is scaled up.
constexpr double referenceRoom = 128.0;
// Keeps the scaling of nearly white pairs at 128 / 16 = 8 times or less, and the divisor off zero.
constexpr double minimumRoom = 16.0;

// One turn and module size of the rings, with the pixel offsets from the centre of the 48 modules
// sampled: ray by ray, and within a ray from ring 1 to ring 6.
struct Pattern {
    double turn;
    double module;
    std::array<std::array<double, 2>, rays * fullReach> offsets;
};

// Gives 72 patterns, six sizes by twelve turns of 7.5 degrees. The turns stop short of 90 degrees
// because square rings look the same after a quarter turn. The turn runs fastest, so every second
// pattern in the list is still every size, at steps of 15 degrees.
std::vector<Pattern> patternsFor(double moduleSize) {
    std::vector<Pattern> patterns;
    for (double scale : {0.8, 0.9, 1.0, 1.12, 1.25, 1.4})
        for (int turn = 0; turn < 12; ++turn) {
            Pattern p{turn * (kPi / 2.0) / 12, scale * moduleSize, {}};
            const double c = std::cos(p.turn) * p.module, s = std::sin(p.turn) * p.module;
            for (int ray = 0; ray < rays; ++ray)
                for (int r = 1; r <= fullReach; ++r) {
                    // On a diagonal ray both coordinates grow, so step r lands on the corner of
                    // ring r. Unturned with a module of 4 pixels, ray 1 at r = 2 gives the offset
                    // (8, 8).
                    const double u = r * rayDirection[ray][0], v = r * rayDirection[ray][1];
                    p.offsets[static_cast<std::size_t>(ray * fullReach + r - 1)] = {u * c - v * s, u * s + v * c};
                }
            patterns.push_back(p);
        }
    return patterns;
}

// Returns the grey of the nearest pixel, or -1 where there is none to use: beyond the frame or
// saturated. Saturation is tested on the frame's own grey, before inversion, since glare is bright
// whichever way the symbol is read.
double nearestGrey(const GrayView& frame, bool inverted, double x, double y) {
    // The floor comes before the cast because a cast alone cuts towards zero: x = -0.7 would
    // become column 0 instead of -1, which is outside.
    const int px = static_cast<int>(std::floor(x + 0.5)), py = static_cast<int>(std::floor(y + 0.5));
    if (!frame.contains(px, py)) return -1.0;
    const double v = frame.at(px, py);
    if (v >= GlareBullsEye::saturated) return -1.0;
    return inverted ? 255.0 - v : v;
}

// Scales a pair's difference by the room its mean leaves to white, so that rings paled by glare
// can still score. Greys of 100 and 200 have a mean of 150 and a room of 105, and give 128 * 100 /
// 105, about 122. A pair the wrong way round counts negative.
double pairValue(double dark, double light, bool inverted) {
    const double mean = (dark + light) / 2.0;
    // Inverted greys are 255 minus the frame's, so their mean is itself the distance to the
    // frame's white.
    const double room = std::max(inverted ? mean : 255.0 - mean, minimumRoom);
    return referenceRoom * (light - dark) / room;
}

// Scores the rings at one centre by the mean value of neighbouring modules along the eight rays:
// first for the inner four rings, then for all six. The centre and the even rings are expected
// dark, the odd rings light.
std::array<double, 2> scoresAt(const GrayView& frame, bool inverted, const PointF& centre, const Pattern& pattern) {
    const double middle = nearestGrey(frame, inverted, centre.x, centre.y);
    double inner = 0.0, all = 0.0;
    int innerCounted = 0, allCounted = 0;
    for (int ray = 0; ray < rays; ++ray) {
        double previous = middle;
        for (int r = 1; r <= fullReach; ++r) {
            const auto& o = pattern.offsets[static_cast<std::size_t>(ray * fullReach + r - 1)];
            const double g = nearestGrey(frame, inverted, centre.x + o[0], centre.y + o[1]);
            if (g >= 0.0 && previous >= 0.0) {
                // For odd r the previous module lies on an even ring and is the dark one; for even
                // r the roles change.
                const double value = (r - 1) % 2 == 0 ? pairValue(previous, g, inverted) : pairValue(g, previous, inverted);
                all += value;
                ++allCounted;
                if (r <= innerReach) {
                    inner += value;
                    ++innerCounted;
                }
            }
            // Kept even when it is -1, so an unusable module drops both pairs it belongs to and no
            // pair bridges the gap.
            previous = g;
        }
    }
    // A mean needs at least a quarter of its pairs, 8 of 32 for the inner rings and 12 of 48 for
    // all. With fewer the score is 0, so a few lucky pairs beside the glare cannot win.
    auto mean = [](double sum, int counted, int pairs) { return 4 * counted >= pairs && counted > 0 ? sum / counted : 0.0; };
    return {mean(inner, innerCounted, rays * innerReach), mean(all, allCounted, rays * fullReach)};
}

// Adds the best places to the kept ones, highest score first, skipping any within 1.5 modules of
// one already kept; with a module of 4 pixels that is 6 pixels or less.
void keepBest(std::vector<Place>& places, double moduleSize, std::vector<Place>& kept) {
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.score > b.score; });
    // Counts this call's places only, while the distance is tested against all in kept. A second
    // call can thus add up to maxPlaces more, but none close to the first call's.
    std::size_t taken = 0;
    for (const Place& p : places) {
        if (taken >= GlareBullsEye::maxPlaces) break;
        bool apart = true;
        for (const Place& q : kept) {
            const double dx = p.centre.x - q.centre.x, dy = p.centre.y - q.centre.y;
            apart = apart && dx * dx + dy * dy > 1.5 * 1.5 * moduleSize * moduleSize;
        }
        if (!apart) continue;
        kept.push_back(p);
        ++taken;
    }
}

// The search in full: a sparse pass decides whether any rings show, a dense one scores every
// centre with every pattern, and the best are kept apart from each other.
std::vector<Place> plainPlaces(const GrayView& frame, bool inverted, const PointF& seed, double moduleSize) {
    const std::vector<Pattern> patterns = patternsFor(moduleSize);
    // Seven by seven centres a module apart, with every second pattern. The pass must be part of
    // the reference: where it finds nothing the result is empty, even if the dense pass would have
    // found a place.
    bool shows = false;
    for (int j = -3; j <= 3 && !shows; ++j)
        for (int i = -3; i <= 3 && !shows; ++i)
            for (std::size_t p = 0; p < patterns.size() && !shows; p += 2) {
                const auto s = scoresAt(frame, inverted, PointF(seed.x + i * moduleSize, seed.y + j * moduleSize), patterns[p]);
                // The bar is 0.6 * 110 = 66 here, lower than for a place, because the sparse
                // centres and turns can miss the best fit.
                shows = s[0] >= 0.6 * minimumContrast || s[1] >= 0.6 * minimumContrast;
            }
    if (!shows) return {};
    // The two scores are ranked in separate lists, so a place whose outer rings are spoilt
    // competes on its inner ones.
    std::vector<Place> inner, all;
    for (int j = -6; j <= 6; ++j)
        for (int i = -6; i <= 6; ++i) {
            // Half-module steps from -6 to 6 cover the same three modules to each side: 169
            // centres, each with 72 patterns.
            const PointF centre(seed.x + 0.5 * i * moduleSize, seed.y + 0.5 * j * moduleSize);
            for (const Pattern& pattern : patterns) {
                const auto s = scoresAt(frame, inverted, centre, pattern);
                if (s[0] >= minimumContrast) inner.push_back({centre, pattern.turn, pattern.module, s[0]});
                if (s[1] >= minimumContrast) all.push_back({centre, pattern.turn, pattern.module, s[1]});
            }
        }
    std::vector<Place> kept;
    // The inner list goes first and so has precedence: a place from the other list close to one of
    // its places is dropped, whatever its score.
    keepBest(inner, moduleSize, kept);
    keepBest(all, moduleSize, kept);
    return kept;
}

// ---- The fit's contrast, point by point through the square's mapping. ----

double interpolatedGrey(const GrayView& frame, bool inverted, double x, double y) {
    // Written as a negation so that a coordinate that is not a number is turned away too. Points
    // exactly on the last column or row pass.
    if (!(x >= 0.0 && y >= 0.0 && x <= frame.width() - 1.0 && y <= frame.height() - 1.0)) return -1.0;
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // On the last column or row the neighbour falls back to the pixel itself; its weight is 0
    // there, so the clamp only keeps the access inside the frame.
    const int x1 = std::min(x0 + 1, frame.width() - 1), y1 = std::min(y0 + 1, frame.height() - 1);
    const double ax = x - x0, ay = y - y0;
    if (ax == 0.0 && ay == 0.0) {
        const double v = frame.at(x0, y0);
        if (v >= GlareBullsEye::saturated) return -1.0;
        return inverted ? 255.0 - v : v;
    }
    const double top = frame.at(x0, y0) * (1.0 - ax) + frame.at(x1, y0) * ax;
    const double bottom = frame.at(x0, y1) * (1.0 - ax) + frame.at(x1, y1) * ax;
    // The blended grey is what the saturation test sees, so a saturated pixel with a small weight
    // does not rule the point out.
    const double v = top * (1.0 - ay) + bottom * ay;
    if (v >= GlareBullsEye::saturated) return -1.0;
    return inverted ? 255.0 - v : v;
}

// Samples all modules up to ring `reach` through the mapping of the four corners, then averages
// the scaled differences between modules next to each other on neighbouring rings. With `spread` a
// module is the mean of five points; with `balanced` it is compared with its inner and outer
// neighbours together instead of with one at a time.
double plainContrast(const GrayView& frame, bool inverted, const Corners& corners, int k, int reach, bool spread,
                     bool balanced) {
    if (reach < 1 || reach > 6 || k < 1) return 0.0;
    const BullsEyeFit::SquareMapping square(corners);
    const double kk = k;
    const int side = 2 * reach + 1;
    const double offsets[5][2] = {{0.0, 0.0}, {-0.3, 0.0}, {0.3, 0.0}, {0.0, -0.3}, {0.0, 0.3}};
    const int points = spread ? 5 : 1;
    std::vector<double> g(static_cast<std::size_t>(side * side));
    std::vector<bool> clear(g.size());
    for (int v = -reach; v <= reach; ++v)
        for (int u = -reach; u <= reach; ++u) {
            double sum = 0.0;
            bool ok = true;
            for (int i = 0; i < points && ok; ++i) {
                const double mu = u + offsets[i][0], mv = v + offsets[i][1];
                // The corners stand for the module centres at -k and k. With k = 3, module 0 maps
                // from 0.5 and module 4 from 7/6, beyond the square, so the mapping also serves
                // rings outside its corners.
                const PointF p = square.map((mu + kk) / (2.0 * kk), (mv + kk) / (2.0 * kk));
                const double value = interpolatedGrey(frame, inverted, p.x, p.y);
                // One unusable point makes the whole module unusable and ends its loop. The grey
                // stored for it then means nothing and may be used only after a look at `clear`.
                ok = value >= 0.0;
                sum += value;
            }
            const std::size_t at = static_cast<std::size_t>((v + reach) * side + u + reach);
            clear[at] = ok;
            g[at] = sum / points;
        }
    auto index = [&](int a, int b) { return static_cast<std::size_t>((b + reach) * side + a + reach); };
    // The ring number is the larger of the two distances from the centre; even rings, the centre
    // among them, are dark.
    auto darkRing = [](int u, int v) { return std::max(std::abs(u), std::abs(v)) % 2 == 0; };
    double sum = 0.0;
    int pairs = 0, counted = 0;
    // Takes the difference with the sign the rings should have, so a module on the wrong side of
    // its neighbours lowers the sum.
    auto add = [&](int u, int v, double m, double around) {
        ++counted;
        const double difference = darkRing(u, v) ? around - m : m - around;
        const double mean = (m + around) / 2.0;
        sum += referenceRoom * difference / std::max(inverted ? mean : 255.0 - mean, minimumRoom);
    };
    // Compares a module with the mean of the two opposite it, which cancels an even slope of
    // light. For dark 50 between light 150, a slope of 10 per module makes the neighbours 140 and
    // 160, and the difference stays 100.
    auto triple = [&](int u, int v, int du, int dv) {
        // Counted before the test for clear modules: `pairs` is what the square offers and
        // `counted` what the glare left, and the share of the two decides at the end.
        ++pairs;
        const std::size_t m = index(u, v), in = index(u - du, v - dv), out = index(u + du, v + dv);
        if (clear[m] && clear[in] && clear[out]) add(u, v, g[m], (g[in] + g[out]) / 2.0);
    };
    auto pair = [&](int u, int v, int du, int dv) {
        ++pairs;
        const std::size_t m = index(u, v), out = index(u + du, v + dv);
        if (clear[m] && clear[out]) add(u, v, g[m], g[out]);
    };
    if (balanced) {
        // The centre has no inner ring, so its left and right neighbours, then its upper and lower
        // ones, take the two sides.
        triple(0, 0, 1, 0);
        triple(0, 0, 0, 1);
    } else {
        pair(0, 0, 1, 0);
        pair(0, 0, -1, 0);
        pair(0, 0, 0, 1);
        pair(0, 0, 0, -1);
    }
    for (int v = -reach; v <= reach; ++v)
        for (int u = -reach; u <= reach; ++u) {
            const int r = std::max(std::abs(u), std::abs(v));
            // The centre is done above. The outermost ring is sampled only as a neighbour, since
            // its own outer neighbours would lie outside the grid.
            if (r == 0 || r >= reach) continue;
            const int su = u > 0 ? 1 : -1, sv = v > 0 ? 1 : -1;
            if (!balanced) {
                // A module on a ring's corner passes both tests and is paired twice, once along
                // the row and once along the column.
                if (std::abs(u) == r) pair(u, v, su, 0);
                if (std::abs(v) == r) pair(u, v, 0, sv);
            } else if (std::abs(u) > std::abs(v)) {
                triple(u, v, su, 0);
            } else if (std::abs(v) > std::abs(u)) {
                triple(u, v, 0, sv);
            } else {
                // At a corner the step must be diagonal: from (2, 2) the module (1, 2) is still on
                // ring 2 and as dark, while (1, 1) and (3, 3) are on the light rings.
                triple(u, v, su, sv);
            }
        }
    // As in the coarse search, a quarter of the pairs must be readable. At reach 4 the balanced
    // form has 2 + 8 + 16 + 24 = 50, so 13 are needed; otherwise the contrast is 0.
    return 4 * counted >= pairs && counted > 0 ? sum / counted : 0.0;
}

// ---- The fit itself: every trial scored. ----

Corners squareAt(const Place& p, int k) {
    const double c = std::cos(p.turn), s = std::sin(p.turn);
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Corners out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double u = corner[i][0] * k * p.module, v = corner[i][1] * k * p.module;
        out[i] = PointF(p.centre.x + u * c - v * s, p.centre.y + u * s + v * c);
    }
    return out;
}

// Moves 0 to 7 change the square as a whole: shift in x, shift in y, turn and size, the even
// number taking delta and the odd one its negative. Moves 8 to 15 shift one coordinate of one
// corner by delta: 13 is y of corner 2.
Corners movedBy(const Corners& from, int move, double delta) {
    Corners c = from;
    if (move >= 8) {
        PointF& p = c[static_cast<std::size_t>((move - 8) / 2)];
        (move % 2 == 0 ? p.x : p.y) += delta;
        return c;
    }
    const PointF centre((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0);
    const double radius = centre.dist(c[0]);
    // With all corners on one point there is no radius to divide by, and the square stays as it
    // is.
    if (!(radius > 0.0)) return c;
    const double d = move % 2 == 0 ? delta : -delta;
    for (PointF& p : c) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        switch (move / 2) {
            case 0: p.x += d; break;
            case 1: p.y += d; break;
            case 2: {
                // Dividing by the radius turns a length in pixels into an angle, so that a turn
                // moves a corner about as far as a shift of the same step does.
                const double a = d / radius, cs = std::cos(a), sn = std::sin(a);
                p = PointF(centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs);
                break;
            }
            default: p = PointF(centre.x + dx * (1.0 + d / radius), centre.y + dy * (1.0 + d / radius));
        }
    }
    return c;
}

// Climbs greedily: a trial that scores higher replaces the square at once, and the next move
// starts from it. The result therefore depends on the order of stages, steps and moves, which has
// to match the fit under test.
void plainRefine(const GrayView& frame, bool inverted, Corners& best, int k, int reach, double module, bool balanced) {
    double bestScore = plainContrast(frame, inverted, best, k, reach, true, balanced);
    int trials = 0;
    for (int stage = 0; stage < 2; ++stage)
        for (double stepModules : {0.25, 0.125, 0.0625}) {
            // The single corners start at an eighth of a module, after the whole square has been
            // placed with steps from a quarter down.
            if (stage == 1 && stepModules > 0.2) continue;
            const double step = stepModules * module;
            for (int sweep = 0; sweep < 4; ++sweep) {
                bool improved = false;
                for (int move = stage * 8; move < stage * 8 + 8; ++move)
                    for (double delta : {step, -step}) {
                        // Moves of the whole square have their opposite under the next number, so
                        // a negative delta would only repeat a trial.
                        if (stage == 0 && delta < 0.0) continue;
                        if (++trials > 240) return;
                        const Corners trial = movedBy(best, move, delta);
                        const double score = plainContrast(frame, inverted, trial, k, reach, true, balanced);
                        // Strictly higher: a trial that only equals the best leaves the square
                        // where it is.
                        if (score > bestScore) {
                            bestScore = score;
                            best = trial;
                            improved = true;
                            break;
                        }
                    }
                // A sweep without a gain would repeat itself exactly, so the next finer step
                // follows.
                if (!improved) break;
            }
        }
}

// Fits the square on ring 3 first, using the rings up to 4. For a full-range symbol it then grows
// the result to ring 5 and refines it again with the rings up to 6.
Corners plainFit(const GrayView& frame, bool inverted, const Place& place, bool fullRange, bool balanced) {
    Corners corners = squareAt(place, 3);
    plainRefine(frame, inverted, corners, 3, 4, place.module, balanced);
    if (!fullRange) return corners;
    const PointF centre((corners[0].x + corners[2].x) / 2.0, (corners[0].y + corners[2].y) / 2.0);
    // Ring 5 lies 5/3 as far out as ring 3: a corner 12 pixels from the centre in x goes to 20.
    // Any tilt already found is scaled along with it.
    for (PointF& p : corners) p = PointF(centre.x + (p.x - centre.x) * 5.0 / 3.0, centre.y + (p.y - centre.y) * 5.0 / 3.0);
    plainRefine(frame, inverted, corners, 5, 6, place.module, balanced);
    return corners;
}

// ---- The mirror, pixel by pixel. ----

void plainMirror(const GrayView& frame, int left, int top, int right, int bottom, double cx, double cy,
                 std::vector<std::uint8_t>& mono) {
    // `near` and `alongRow` are indexed within the window, `mono` within the whole frame; hence
    // two different strides below.
    const int w = right - left, h = bottom - top, reach = LocalThresholds::glareReach;
    auto saturatedAt = [&](int x, int y) { return frame.at(x, y) >= LocalThresholds::saturated; };
    // Near: a saturated pixel of the window within reach along the row, or within reach
    // along the column of such a pixel.
    std::vector<bool> alongRow(static_cast<std::size_t>(w * h)), near(alongRow.size());
    // Widening along the rows and then along the columns marks the full square of 2 * reach + 1
    // pixels a side round each saturated pixel. Saturated pixels outside the window do not count.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = -reach; d <= reach; ++d)
                if (x + d >= 0 && x + d < w && saturatedAt(left + x + d, top + y))
                    alongRow[static_cast<std::size_t>(y * w + x)] = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = -reach; d <= reach; ++d)
                if (y + d >= 0 && y + d < h && alongRow[static_cast<std::size_t>((y + d) * w + x)])
                    near[static_cast<std::size_t>(y * w + x)] = true;
    const std::size_t stride = static_cast<std::size_t>(frame.width());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!near[static_cast<std::size_t>(y * w + x)]) continue;
            // The point reflection of x about cx is 2 * cx - x, then taken relative to the window:
            // with cx = 50.5, column 40 mirrors to 61.
            const long mx = PixelCoordinates::roundHalfAway(2.0 * cx - (left + x)) - left;
            const long my = PixelCoordinates::roundHalfAway(2.0 * cy - (top + y)) - top;
            // A pixel keeps its value if its mirror image is outside the window or near glare
            // itself. Since only near pixels are written and only others are read, the copying can
            // be done in place and in any order.
            if (mx < 0 || my < 0 || mx >= w || my >= h || near[static_cast<std::size_t>(my * w + mx)]) continue;
            mono[static_cast<std::size_t>(top + y) * stride + static_cast<std::size_t>(left + x)] =
                mono[static_cast<std::size_t>(top + my) * stride + static_cast<std::size_t>(left + mx)];
        }
}

// ---- The cases. ----

struct SearchCase {
    const char* name;
    kavtest::GlareFrame glare;
    double seedU, seedV;  // pixels from the true centre
    double module;        // the module size the search assumes
    bool inverted;
};

// Found by gtest through the type's namespace, so a failing case shows its name instead of its
// bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// The inner frames have empty names because only the outer name is printed. Their second number is
// the zint size, from which the text is built as well.
const SearchCase kSearchCases[] = {
    {"CompactCoreGlare", {"", 2, 25.0, 0.10, 315.0, 0.15}, 2.0, -3.0, 4.0, false},
    {"CompactRimGlareSmallModule", {"", 3, 140.0, 0.10, 300.0, 0.25}, -5.0, 1.5, 3.3, false},
    {"CompactLargeModuleInverted", {"", 3, 10.0, 0.12, 45.0, 0.20}, 0.0, 0.0, 4.6, true},
    {"FullRangeThreeLayers", {"", 7, 200.0, 0.15, 315.0, 0.15}, 3.0, 3.0, 4.0, false},
    {"FullRangeSixLayersTurned", {"", 10, 20.0, 0.15, 0.0, 0.25}, -2.5, 4.0, 3.8, false},
};

class GlareSearchExactly : public ::testing::TestWithParam<SearchCase> {};

// The places come out in the same order with the same centres, turns, sizes and scores
// as a search that samples every place's pixels itself.
TEST_P(GlareSearchExactly, PlacesAsSampledOneByOne) {
    const SearchCase& c = GetParam();
    const kavtest::Frame frame = kavtest::render(c.glare);
    const GrayView view = viewOf(frame);
    const PointF truth = trueCentre(frame);
    const PointF seed(truth.x + c.seedU, truth.y + c.seedV);
    const std::vector<Place> plain = plainPlaces(view, c.inverted, seed, c.module);
    const std::vector<Place> places = GlareBullsEye::places(view, c.inverted, seed, c.module);
    // Fatal on a mismatch, because the loop below indexes both lists with one count.
    ASSERT_EQ(places.size(), plain.size());
    // A dark-on-light symbol read inverted shows no rings; otherwise there are places.
    if (!c.inverted) {
        EXPECT_FALSE(places.empty());
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        // EXPECT_EQ on doubles asks for the very same value, where EXPECT_DOUBLE_EQ would let the
        // last bits differ.
        EXPECT_EQ(places[i].centre.x, plain[i].centre.x) << i;
        EXPECT_EQ(places[i].centre.y, plain[i].centre.y) << i;
        EXPECT_EQ(places[i].turn, plain[i].turn) << i;
        EXPECT_EQ(places[i].module, plain[i].module) << i;
        EXPECT_EQ(places[i].score, plain[i].score) << i;
    }
}

// The contrast of squares round the rings (on them, off them, partly beyond the frame)
// is the plain one for every reach, form and way of pairing.
TEST_P(GlareSearchExactly, ContrastAsMappedPointByPoint) {
    const SearchCase& c = GetParam();
    const kavtest::Frame frame = kavtest::render(c.glare);
    const GrayView view = viewOf(frame);
    const PointF truth = trueCentre(frame);
    const double turn = c.glare.rotation * kPi / 180.0;
    // On the rings, shifted and slightly too large, and near the frame's lower left corner, where
    // part of the modules fall outside. The scores of 0 are placeholders that the squares do not
    // use.
    const Place squares[] = {{truth, turn, c.module, 0.0},
                             {PointF(truth.x + c.seedU, truth.y + c.seedV), turn + 0.05, c.module * 1.1, 0.0},
                             {PointF(6.0, frame.height - 5.0), 0.3, c.module, 0.0}};
    for (const Place& square : squares)
        for (int k : {3, 5}) {
            // A tilt: one corner off the square.
            Corners corners = squareAt(square, k);
            corners[2].x += 0.7;
            corners[2].y -= 0.4;
            // The reach changes from one call to the next: a module that a call forgot
            // to sample cannot take its grey from the call before.
            for (bool balanced : {false, true})
                for (bool spread : {false, true})
                    for (int reach = 1; reach <= 6; ++reach)
                        EXPECT_EQ(GlareBullsEye::pairContrast(view, c.inverted, corners, k, reach, spread, balanced),
                                  plainContrast(view, c.inverted, corners, k, reach, spread, balanced))
                            << k << " " << reach << " " << spread << " " << balanced;
        }
}

// The fitted corners are those of a refinement that scores every trial.
TEST_P(GlareSearchExactly, FitsAsEveryTrialScored) {
    const SearchCase& c = GetParam();
    const kavtest::Frame frame = kavtest::render(c.glare);
    const GrayView view = viewOf(frame);
    const PointF truth = trueCentre(frame);
    std::vector<Place> places = GlareBullsEye::places(view, c.inverted, PointF(truth.x + c.seedU, truth.y + c.seedV), c.module);
    // The true place is added so that the fit is compared even where the search returns none, as
    // it may for the inverted case.
    places.push_back({truth, c.glare.rotation * kPi / 180.0, c.module, 0.0});
    for (const Place& place : places)
        for (bool fullRange : {false, true})
            for (bool balanced : {false, true}) {
                const Corners fitted = GlareBullsEye::fitted(view, c.inverted, place, fullRange, balanced);
                const Corners plain = plainFit(view, c.inverted, place, fullRange, balanced);
                for (std::size_t i = 0; i < 4; ++i) {
                    EXPECT_EQ(fitted[i].x, plain[i].x) << fullRange << balanced << i;
                    EXPECT_EQ(fitted[i].y, plain[i].y) << fullRange << balanced << i;
                }
            }
}

// A square whose outer modules' points fall on the frame's last column and row, and
// beyond them, exactly: there the pixel right of or below a point is not there.
TEST_P(GlareSearchExactly, ContrastOnTheLastColumnAndRow) {
    const SearchCase& c = GetParam();
    const kavtest::Frame frame = kavtest::render(c.glare);
    const GrayView view = viewOf(frame);
    for (double module : {2.0, 3.0}) {
        // Puts the centre of module 3 on the last column and row: in a frame 200 pixels wide with
        // a module of 2, the centre is at 193 and module 3 at 199. Reach 4 then steps beyond the
        // frame, and so do the outer spread points.
        const PointF centre(frame.width - 1.0 - 3.0 * module, frame.height - 1.0 - 3.0 * module);
        const Corners corners = squareAt({centre, 0.0, module, 0.0}, 3);
        for (int reach : {3, 4})
            for (bool spread : {false, true})
                for (bool balanced : {false, true})
                    EXPECT_EQ(GlareBullsEye::pairContrast(view, c.inverted, corners, 3, reach, spread, balanced),
                              plainContrast(view, c.inverted, corners, 3, reach, spread, balanced))
                        << module << " " << reach << " " << spread << " " << balanced;
    }
}

INSTANTIATE_TEST_SUITE_P(Glares, GlareSearchExactly, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

struct MirrorCase {
    const char* name;
    kavtest::GlareFrame glare;
    int halfWidth, halfHeight;  // of the window round the true centre, clipped to the frame
    double centreU, centreV;    // the mirror's centre, pixels from the true centre
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

const MirrorCase kMirrorCases[] = {
    {"CompactOverCore", {"", 2, 25.0, 0.10, 315.0, 0.15}, 60, 50, 0.0, 0.0},
    {"CompactHalfPixelCentre", {"", 3, 140.0, 0.15, 300.0, 0.20}, 70, 70, 0.5, -0.5},
    {"FullRangeOffCentre", {"", 7, 200.0, 0.15, 315.0, 0.15}, 90, 60, 3.25, 1.75},
    {"WindowBeyondTheFrame", {"", 10, 20.0, 0.20, 0.0, 0.25}, 400, 300, -0.5, 0.25},
};

class MirrorExactly : public ::testing::TestWithParam<MirrorCase> {};

// The mirrored pixels are those of a plain widening of the saturated ones and a mirror
// image taken pixel by pixel; and the mirror did change some.
TEST_P(MirrorExactly, AsWidenedPixelByPixel) {
    const MirrorCase& c = GetParam();
    const kavtest::Frame frame = kavtest::render(c.glare);
    const GrayView view = viewOf(frame);
    const PointF truth = trueCentre(frame);
    // Clipped here because plainMirror reads the frame at every pixel of the window without a
    // bounds test.
    const int x0 = std::max(0, static_cast<int>(truth.x) - c.halfWidth);
    const int y0 = std::max(0, static_cast<int>(truth.y) - c.halfHeight);
    const int x1 = std::min(frame.width, static_cast<int>(truth.x) + c.halfWidth);
    const int y1 = std::min(frame.height, static_cast<int>(truth.y) + c.halfHeight);
    // A uniform start makes the pixels outside the window known; the final comparison covers the
    // whole frame, so a write beyond the window would show.
    std::vector<std::uint8_t> mono(frame.pixels.size(), 128);
    LocalThresholds local;
    // Has to run before the mirror on the same object: mirrorOverGlare is given no window and
    // depends on what this call left in `local`.
    ASSERT_TRUE(local.binarise(view, x0, y0, x1, y1, false, mono.data()));
    ASSERT_TRUE(local.sawGlare());
    const std::vector<std::uint8_t> before = mono;
    // Copied before either mirror runs, so that both start from the same binarised pixels.
    std::vector<std::uint8_t> plain = mono;
    const double cx = truth.x + c.centreU, cy = truth.y + c.centreV;
    local.mirrorOverGlare(view, cx, cy, mono.data());
    plainMirror(view, x0, y0, x1, y1, cx, cy, plain);
    EXPECT_TRUE(mono == plain);
    // Without this the test would also pass if neither mirror changed a pixel.
    EXPECT_FALSE(mono == before);
}

INSTANTIATE_TEST_SUITE_P(Glares, MirrorExactly, ::testing::ValuesIn(kMirrorCases),
                         [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

}  // namespace
