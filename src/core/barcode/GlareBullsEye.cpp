#include "core/barcode/GlareBullsEye.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/barcode/BullsEyeFit.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The search's rings: out to the compact form's outer dark ring, which the full range's
// inner rings repeat.
constexpr int searchReach = 4;
// Turns of a quarter turn in steps of 7.5 degrees, module sizes about the estimate,
// positions half a module apart within this many modules of the seed.
constexpr int turnSteps = 12;
static_assert(turnSteps % 2 == 0, "the sparse search takes every other turn");
constexpr std::array<double, 6> scales = {0.8, 0.9, 1.0, 1.12, 1.25, 1.4};
constexpr int searchModules = 3;
// A place shows rings only with at least this mean pair contrast (as a share of a
// pair's distance from white, scaled to grey levels: rings of 30 and 220 in even light
// show about 190); the places kept lie this many modules apart. Text, texture and the
// data modules next to a glare stay well below.
constexpr double minimumContrast = 110.0;
// Before the full grid, every other position and turn: rings that reach minimumContrast
// somewhere show at least this much at one of them, and where none does (a scene
// without a symbol beside a lamp shows nothing at all), the full grid is not searched.
constexpr double sparseContrast = 0.6 * minimumContrast;
constexpr double placesApart = 1.5;
// Pair contrasts are scaled to a pair midway between black and white; pairs nearer to
// white than minimumRoom count as that far.
constexpr double referenceRoom = 128.0;
constexpr double minimumRoom = 16.0;
// The refinement's steps in modules and its trial positions at most.
constexpr std::array<double, 3> refineSteps = {0.25, 0.125, 0.0625};
constexpr int refineBudget = 240;

// The frame's greys between pixels, interpolated, with what a fit needs of the frame's
// size at hand. A saturated sample, and one beyond the frame, counts as nothing: -1.
class InterpolatedGreys {
public:
    explicit InterpolatedGreys(const Image::GrayView& frame)
        : pixels(frame.row(0)), stride(frame.stride()), lastX(frame.width() - 1), lastY(frame.height() - 1),
          right(frame.width() - 1.0), bottom(frame.height() - 1.0) {}

    template <bool inverted>
    double at(double x, double y) const {
        // Short of the last column and row the next pixels right and down are there.
        if (x >= 0.0 && y >= 0.0 && x < right && y < bottom) return blend<inverted>(x, y, stride, 1);
        if (!(x >= 0.0 && y >= 0.0 && x <= right && y <= bottom)) return -1.0;
        // On the last column or row the next pixel's weight is 0: the same one stands in.
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        return blend<inverted>(x, y, y0 < lastY ? stride : 0, x0 < lastX ? 1 : 0);
    }

private:
    // The pixels round (x, y) and the ones `down` bytes below and `across` right of them,
    // weighted; on a pixel (ax and ay 0) the weights of 1 and 0 give its grey exactly.
    template <bool inverted>
    double blend(double x, double y, std::size_t down, std::size_t across) const {
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const double ax = x - x0, ay = y - y0;
        const std::uint8_t* upper = pixels + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0);
        const std::uint8_t* lower = upper + down;
        const double top = levels[upper[0]] * (1.0 - ax) + levels[upper[across]] * ax;
        const double under = levels[lower[0]] * (1.0 - ax) + levels[lower[across]] * ax;
        const double v = top * (1.0 - ay) + under * ay;
        if (v >= GlareBullsEye::saturated) return -1.0;
        return inverted ? 255.0 - v : v;
    }

    // Each byte's value as a double, looked up rather than converted.
    static constexpr std::array<double, 256> levels = [] {
        std::array<double, 256> l{};
        for (std::size_t v = 0; v < l.size(); ++v) l[v] = static_cast<double>(v);
        return l;
    }();

    const std::uint8_t* pixels;
    std::size_t stride;
    int lastX, lastY;
    double right, bottom;
};

bool darkRing(int u, int v) { return std::max(std::abs(u), std::abs(v)) % 2 == 0; }

// The module greys of the square of rings out to `reach`, row by row, from a mapping of
// module positions to pixels; then the pairs' contrast.
// Spread, each module's grey is the mean of its centre and four points round it, so
// that the contrast falls as soon as a module's edge moves towards its centre.
constexpr double spread = 0.3;
constexpr std::array<std::array<double, 2>, 5> offsets = {
    {{0.0, 0.0}, {-spread, 0.0}, {spread, 0.0}, {0.0, -spread}, {0.0, spread}}};

// Whether the pairs read module (u, v)'s grey: of the outermost ring, balanced pairs
// reach only the middles of the sides (the central module's neighbours where that ring
// is the first) and the corners, single ones all but the corners.
bool paired(int u, int v, int reach, bool balanced) {
    const int au = std::abs(u), av = std::abs(v);
    if (std::max(au, av) < reach) return true;
    if (au == av) return balanced;
    return !balanced || std::min(au, av) < std::max(reach - 1, 1);
}

// The square's mapping of module positions to pixels, taken apart: a module position's
// parameter along the square's top edge (s) depends on its u alone and the one down its
// left edge (t) on its v alone, and so do their products with the mapping's coefficients;
// each is computed once per u or v and sample point, and a pixel position adds them up
// as the mapping does.
struct ModuleTerms {
    static constexpr std::size_t maxSide = 13;
    // Per sample point and u (or v): g s, a s and d s (or h t, b t and e t).
    std::array<std::array<std::array<double, 3>, maxSide>, offsets.size()> along, down;
    const BullsEyeFit::SquareMapping& square;

    ModuleTerms(const BullsEyeFit::SquareMapping& square, int k, int reach, std::size_t points) : square(square) {
        // The square's parameters of the offset position, (u + k) / 2k: the corners stand
        // for the module positions -k and k.
        const double kk = k;
        for (std::size_t i = 0; i < points; ++i)
            for (int u = -reach; u <= reach; ++u) {
                const double s = (u + offsets[i][0] + kk) / (2.0 * kk);
                const double t = (u + offsets[i][1] + kk) / (2.0 * kk);
                along[i][static_cast<std::size_t>(u + reach)] = {square.g * s, square.a * s, square.d * s};
                down[i][static_cast<std::size_t>(u + reach)] = {square.h * t, square.b * t, square.e * t};
            }
    }

    // SquareMapping::map at the sample point's s and t.
    PointF pixel(std::size_t point, int u, int v, int reach) const {
        const auto& a = along[point][static_cast<std::size_t>(u + reach)];
        const auto& d = down[point][static_cast<std::size_t>(v + reach)];
        const double w = a[0] + d[0] + 1.0;
        return PointF((a[1] + d[1] + square.c) / w, (a[2] + d[2] + square.f) / w);
    }
};

// Each paired module's grey, the mean of its sample points' greys, and whether they are
// all clear of the glare.
template <std::size_t points, bool inverted>
void sampleModules(const InterpolatedGreys& greys, const ModuleTerms& terms, int reach, bool balanced, double* g,
                   bool* clear) {
    const int side = 2 * reach + 1;
    for (int v = -reach; v <= reach; ++v)
        for (int u = -reach; u <= reach; ++u) {
            if (!paired(u, v, reach, balanced)) continue;
            double sum = 0.0;
            bool ok = true;
            for (std::size_t i = 0; i < points && ok; ++i) {
                const PointF p = terms.pixel(i, u, v, reach);
                const double value = greys.at<inverted>(p.x, p.y);
                ok = value >= 0.0;
                sum += value;
            }
            const std::size_t at = static_cast<std::size_t>((v + reach) * side + u + reach);
            clear[at] = ok;
            g[at] = sum / static_cast<double>(points);
        }
}

double contrastOf(const Image::GrayView& frame, bool inverted, int reach, const GlareBullsEye::Corners& corners,
                  int k, bool spreadSamples, bool balanced) {
    const int side = 2 * reach + 1;
    // Only the modules that the pairs read are sampled, and only they are read; a module
    // left unsampled reads as not clear.
    std::array<double, 13 * 13> g;
    std::array<bool, 13 * 13> clear{};
    const std::size_t points = spreadSamples ? offsets.size() : 1;
    const BullsEyeFit::SquareMapping square(corners);
    const ModuleTerms terms(square, k, reach, points);
    const InterpolatedGreys greys(frame);
    if (spreadSamples) {
        if (inverted) sampleModules<offsets.size(), true>(greys, terms, reach, balanced, g.data(), clear.data());
        else sampleModules<offsets.size(), false>(greys, terms, reach, balanced, g.data(), clear.data());
    } else {
        if (inverted) sampleModules<1, true>(greys, terms, reach, balanced, g.data(), clear.data());
        else sampleModules<1, false>(greys, terms, reach, balanced, g.data(), clear.data());
    }
    // Balanced, each module against the mean of its inner and outer neighbour: the glare's lift,
    // which grows towards the glare, cancels between the two, where a single pair would
    // see the rings on the glare's side pushed away from it.
    double sum = 0.0;
    int pairs = 0;
    int counted = 0;
    auto triple = [&](int u, int v, int du, int dv) {
        ++pairs;
        const auto index = [&](int a, int b) { return static_cast<std::size_t>((b + reach) * side + a + reach); };
        const std::size_t m = index(u, v), in = index(u - du, v - dv), out = index(u + du, v + dv);
        if (!clear[m] || !clear[in] || !clear[out]) return;
        ++counted;
        const double around = (g[in] + g[out]) / 2.0;
        const double difference = darkRing(u, v) ? around - g[m] : g[m] - around;
        // A glare blends each pixel towards white by some share, which takes the same
        // share off the difference and off the distance from white: their ratio is what
        // the glare leaves as it was.
        const double mean = (g[m] + around) / 2.0;
        const double room = std::max(inverted ? mean : 255.0 - mean, minimumRoom);
        sum += referenceRoom * difference / room;
    };
    // Or each module against its outer neighbour alone, which holds where a glare leaves
    // only single rings.
    auto pair = [&](int u, int v, int du, int dv) {
        ++pairs;
        const auto index = [&](int a, int b) { return static_cast<std::size_t>((b + reach) * side + a + reach); };
        const std::size_t m = index(u, v), out = index(u + du, v + dv);
        if (!clear[m] || !clear[out]) return;
        ++counted;
        const double difference = darkRing(u, v) ? g[out] - g[m] : g[m] - g[out];
        const double mean = (g[m] + g[out]) / 2.0;
        const double room = std::max(inverted ? mean : 255.0 - mean, minimumRoom);
        sum += referenceRoom * difference / room;
    };
    if (balanced) {
        triple(0, 0, 1, 0);
        triple(0, 0, 0, 1);
    } else {
        for (const auto& d : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) pair(0, 0, d[0], d[1]);
    }
    for (int v = -reach; v <= reach; ++v)
        for (int u = -reach; u <= reach; ++u) {
            const int r = std::max(std::abs(u), std::abs(v));
            if (r == 0 || r >= reach) continue;
            const int su = u > 0 ? 1 : -1, sv = v > 0 ? 1 : -1;
            if (!balanced) {
                if (std::abs(u) == r) pair(u, v, su, 0);
                if (std::abs(v) == r) pair(u, v, 0, sv);
            } else if (std::abs(u) > std::abs(v)) {
                triple(u, v, su, 0);
            } else if (std::abs(v) > std::abs(u)) {
                triple(u, v, 0, sv);
            } else {
                triple(u, v, su, sv);
            }
        }
    // What the glare left must be a fair part of the rings.
    return 4 * counted >= pairs && counted > 0 ? sum / counted : 0.0;
}

using Place = GlareBullsEye::Place;

GlareBullsEye::Corners squareCorners(const Place& p, int k) {
    const double c = std::cos(p.turn), s = std::sin(p.turn);
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    GlareBullsEye::Corners out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double u = corner[i][0] * k * p.module, v = corner[i][1] * k * p.module;
        out[i] = PointF(p.centre.x + u * c - v * s, p.centre.y + u * s + v * c);
    }
    return out;
}

// The square moved, turned and scaled about its centre by `delta` pixels at its corners
// (moves 0 to 7), or one corner moved (8 to 15).
GlareBullsEye::Corners moved(const GlareBullsEye::Corners& from, int move, double delta) {
    GlareBullsEye::Corners c = from;
    if (move >= 8) {
        PointF& p = c[static_cast<std::size_t>((move - 8) / 2)];
        (move % 2 == 0 ? p.x : p.y) += delta;
        return c;
    }
    const PointF centre((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0);
    const double radius = centre.dist(c[0]);
    if (!(radius > 0.0)) return c;
    const double d = move % 2 == 0 ? delta : -delta;
    for (PointF& p : c) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        switch (move / 2) {
            case 0: p.x += d; break;
            case 1: p.y += d; break;
            case 2: {
                const double a = d / radius, cs = std::cos(a), sn = std::sin(a);
                p = PointF(centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs);
                break;
            }
            default: p = PointF(centre.x + dx * (1.0 + d / radius), centre.y + dy * (1.0 + d / radius));
        }
    }
    return c;
}

// First the square as a whole, which what the glare left holds in place better than
// its single corners; then the corners, for a tilt, in the finer steps only.
double refine(const Image::GrayView& frame, bool inverted, GlareBullsEye::Corners& best, int k, int reach,
              double module, bool balanced) {
    const bool spread = true;
    double bestScore = GlareBullsEye::pairContrast(frame, inverted, best, k, reach, spread, balanced);
    int trials = 0;
    for (int stage = 0; stage < 2; ++stage)
        for (double stepModules : refineSteps) {
            if (stage == 1 && stepModules > 0.2) continue;
            const double step = stepModules * module;
            // The trials that lost from the current best: the same move from the same
            // corners gives the same square and loses again, so a later sweep counts it
            // against the budget without scoring it once more.
            std::array<bool, 32> lost{};
            for (int sweep = 0; sweep < 4; ++sweep) {
                bool improved = false;
                for (int move = stage * 8; move < stage * 8 + 8; ++move)
                    for (double delta : {step, -step}) {
                        // The square's moves carry their sign.
                        if (stage == 0 && delta < 0.0) continue;
                        if (++trials > refineBudget) return bestScore;
                        bool& lostBefore = lost[static_cast<std::size_t>(2 * move + (delta < 0.0 ? 1 : 0))];
                        if (lostBefore) continue;
                        const GlareBullsEye::Corners trial = moved(best, move, delta);
                        const double score =
                            GlareBullsEye::pairContrast(frame, inverted, trial, k, reach, spread, balanced);
                        if (score > bestScore) {
                            bestScore = score;
                            best = trial;
                            improved = true;
                            lost = {};
                            break;
                        }
                        lostBefore = true;
                    }
                if (!improved) break;
            }
        }
    return bestScore;
}

}  // namespace

double GlareBullsEye::pairContrast(const Image::GrayView& frame, bool inverted, const Corners& corners, int k,
                                   int reach, bool spreadSamples, bool balanced) {
    if (reach < 1 || reach > 6 || k < 1) return 0.0;
    return contrastOf(frame, inverted, reach, corners, k, spreadSamples, balanced);
}

bool GlareBullsEye::glareNear(const Image::GrayView& frame, const PointF& p, double reach) {
    if (!frame.isValid() || !(reach >= 1.0 && reach < 1e5) || !(p.x > -reach && p.y > -reach) ||
        !(p.x < frame.width() + reach && p.y < frame.height() + reach))
        return false;
    const int step = std::max(1, static_cast<int>(reach / 12.0));
    const int x0 = static_cast<int>(std::max(0.0, p.x - reach)), x1 = static_cast<int>(std::min(frame.width() - 1.0, p.x + reach));
    const int y0 = static_cast<int>(std::max(0.0, p.y - reach)), y1 = static_cast<int>(std::min(frame.height() - 1.0, p.y + reach));
    // A patch, not a speck: the sample and its neighbours two pixels away all saturated.
    auto patch = [&](int x, int y) {
        if (frame.at(x, y) < saturated) return false;
        for (const auto& d : {std::array<int, 2>{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
            const int nx = x + d[0], ny = y + d[1];
            if (frame.contains(nx, ny) && frame.at(nx, ny) < saturated) return false;
        }
        return true;
    };
    int seen = 0;
    for (int y = y0; y <= y1; y += step)
        for (int x = x0; x <= x1; x += step)
            if (patch(x, y) && ++seen >= 2) return true;
    return false;
}

double GlareBullsEye::runModuleSize(const Image::GrayView& frame, const PointF& p, int reach) {
    if (!frame.isValid() || reach < 4 || !(p.x >= 0.0 && p.y >= 0.0 && p.x < frame.width() && p.y < frame.height()))
        return 0.0;
    const int cx = static_cast<int>(p.x), cy = static_cast<int>(p.y);
    if (!frame.contains(cx, cy)) return 0.0;
    std::vector<int> runs;
    for (int axis = 0; axis < 2; ++axis) {
        const int from = std::max(0, (axis == 0 ? cx : cy) - reach);
        const int to = std::min((axis == 0 ? frame.width() : frame.height()) - 1, (axis == 0 ? cx : cy) + reach);
        auto at = [&](int i) { return axis == 0 ? frame.at(i, cy) : frame.at(cx, i); };
        int lo = 255, hi = 0;
        for (int i = from; i <= to; ++i)
            if (at(i) < saturated) {
                lo = std::min<int>(lo, at(i));
                hi = std::max<int>(hi, at(i));
            }
        if (hi - lo < 24) continue;
        const int mid = (lo + hi) / 2;
        int runStart = -1;
        bool dark = false;
        for (int i = from; i <= to; ++i) {
            if (at(i) >= saturated) {
                runStart = -1;
                continue;
            }
            const bool d = at(i) < mid;
            if (runStart < 0) {
                runStart = i;
                dark = d;
            } else if (d != dark) {
                runs.push_back(i - runStart);
                runStart = i;
                dark = d;
            }
        }
    }
    if (runs.size() < 8) return 0.0;
    // A quarter of the runs are shorter: the rings' runs are one module, the data's one
    // or more.
    std::nth_element(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 4), runs.end());
    return runs[runs.size() / 4];
}

namespace {

// The coarse search samples the rings along eight rays from the centre (the axes and the
// diagonals), which cross every ring; a pattern holds one turn and size's offsets.
constexpr int rays = 8;
constexpr int fullReach = 6;
// The rays' directions in module steps: the axes and the diagonals, turning.
constexpr int rayDirection[rays][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
struct Pattern {
    double turn;
    double module;
    std::array<std::array<double, 2>, rays * fullReach> offsets;
};

struct RayScores {
    double inner;  // rings out to the compact's reach
    double all;    // out to the full range's
};

// A pattern's samples: the centre, then ray by ray outwards.
constexpr int samplesPerPattern = 1 + rays * fullReach;
// The grid's positions, half a module apart, along either axis.
constexpr int gridSteps = 2 * searchModules;
constexpr int gridSide = 2 * gridSteps + 1;

// The nearest pixel column (or row) of every sample of every pattern, per grid position
// along that axis. A grid position's x is the same for every row of the grid, and a
// sample's x only adds the pattern's offset to it: each is rounded once per column of
// the grid rather than once per place, and only for the positions and patterns that the
// search reaches. The rows are kept for one row of the grid at a time, which the search
// takes in turn. -1 stands for a sample beyond the frame.
class NearestPixels {
public:
    NearestPixels(double seed, double moduleSize, int limit, std::size_t patterns, std::size_t positions)
        : seed(seed), moduleSize(moduleSize), limit(limit), patterns(patterns), slots(positions * patterns, unfilled) {}

    // The samples of pattern p round grid position `step` (half modules from the seed),
    // kept at `position`; valid until the next call. `axis` picks the offsets' x (0) or
    // y (1).
    const int* of(std::size_t position, int step, std::size_t p, const std::vector<Pattern>& all, int axis) {
        std::size_t& slot = slots[position * patterns + p];
        if (slot != unfilled) return pixels.data() + slot;
        slot = pixels.size();
        pixels.resize(pixels.size() + samplesPerPattern);
        int* out = pixels.data() + slot;
        // As the places take it: the seed plus so many half modules.
        const double centre = seed + 0.5 * step * moduleSize;
        out[0] = nearest(centre);
        for (std::size_t i = 0; i < all[p].offsets.size(); ++i) out[i + 1] = nearest(centre + all[p].offsets[i][axis]);
        return out;
    }

    // Room for every position's patterns at once, allocated once.
    void reserveAll() { pixels.reserve(slots.size() * samplesPerPattern); }
    void forget() {
        std::fill(slots.begin(), slots.end(), unfilled);
        pixels.clear();
    }

private:
    static constexpr std::size_t unfilled = ~std::size_t{0};

    // floor(x + 0.5), the nearest pixel, within [0, limit): truncation rounds down there.
    int nearest(double x) const {
        const double half = x + 0.5;
        if (!(half >= 0.0 && half < limit)) return -1;
        return static_cast<int>(half);
    }

    double seed, moduleSize;
    int limit;
    std::size_t patterns;
    std::vector<std::size_t> slots;
    std::vector<int> pixels;
};

// What the search reads of the pixels: their greys (-1 where saturated, turned over
// when inverted), and a pair's contrast as contrastOf takes it, 128 (light - dark) over
// the pair's distance from white, at least minimumRoom. The greys are whole numbers, so
// the difference's numerator and the sum's room come from tables, exactly as computed.
class PairTables {
public:
    explicit PairTables(bool inverted) {
        for (int v = 0; v < 256; ++v)
            greys[static_cast<std::size_t>(v)] = v >= GlareBullsEye::saturated ? -1 : inverted ? 255 - v : v;
        for (int d = -255; d <= 255; ++d)
            numerators[static_cast<std::size_t>(d + 255)] = referenceRoom * static_cast<double>(d);
        for (int sum = 0; sum <= 510; ++sum) {
            const double mean = static_cast<double>(sum) / 2.0;
            rooms[static_cast<std::size_t>(sum)] = std::max(inverted ? mean : 255.0 - mean, minimumRoom);
        }
    }

    int grey(std::uint8_t pixel) const { return greys[pixel]; }
    double value(int dark, int light) const {
        return numerators[static_cast<std::size_t>(light - dark + 255)] / rooms[static_cast<std::size_t>(light + dark)];
    }

private:
    std::array<int, 256> greys;
    std::array<double, 511> numerators;
    std::array<double, 511> rooms;
};

// The scores of a pattern round a centre, from its samples' nearest pixels.
RayScores rayScores(const Image::GrayView& frame, const PairTables& tables, const int* columns, const int* rows) {
    auto sample = [&](int i) { return (columns[i] | rows[i]) < 0 ? -1 : tables.grey(frame.at(columns[i], rows[i])); };
    const int middle = sample(0);
    double innerSum = 0.0, allSum = 0.0;
    int innerCounted = 0, allCounted = 0;
    for (int ray = 0; ray < rays; ++ray) {
        int previous = middle;
        for (int r = 1; r <= fullReach; ++r) {
            const int here = sample(ray * fullReach + r);
            if ((here | previous) >= 0) {
                // Ring r - 1 is dark where r - 1 is even.
                const double value = (r - 1) % 2 == 0 ? tables.value(previous, here) : tables.value(here, previous);
                allSum += value;
                ++allCounted;
                if (r <= searchReach) {
                    innerSum += value;
                    ++innerCounted;
                }
            }
            previous = here;
        }
    }
    auto mean = [](double sum, int counted, int pairs) { return 4 * counted >= pairs && counted > 0 ? sum / counted : 0.0; };
    return {mean(innerSum, innerCounted, rays * searchReach), mean(allSum, allCounted, rays * fullReach)};
}

// The search's view of the frame round one seed: the patterns and their samples' pixels.
struct SearchGrid {
    const Image::GrayView& frame;
    const std::vector<Pattern>& patterns;
    PairTables tables;
    NearestPixels columns, rows;
    int row = gridSteps + 1;  // the grid row whose rows are kept: none yet

    SearchGrid(const Image::GrayView& frame, bool inverted, const PointF& seed, double moduleSize,
               const std::vector<Pattern>& patterns)
        : frame(frame), patterns(patterns), tables(inverted),
          columns(seed.x, moduleSize, frame.width(), patterns.size(), gridSide),
          rows(seed.y, moduleSize, frame.height(), patterns.size(), 1) {
        rows.reserveAll();
    }

    // Pattern p round the place i, j half modules from the seed.
    RayScores scores(int i, int j, std::size_t p) {
        if (j != row) {
            rows.forget();
            row = j;
        }
        const int* x = columns.of(static_cast<std::size_t>(i + gridSteps), i, p, patterns, 0);
        const int* y = rows.of(0, j, p, patterns, 1);
        return rayScores(frame, tables, x, y);
    }
};

void keepBest(std::vector<Place>& places, double moduleSize, std::vector<Place>& kept) {
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.score > b.score; });
    std::size_t taken = 0;
    for (const Place& p : places) {
        if (taken >= GlareBullsEye::maxPlaces) break;
        const double apartSquared = placesApart * placesApart * moduleSize * moduleSize;
        bool apart = true;
        for (const Place& q : kept) {
            const double dx = p.centre.x - q.centre.x, dy = p.centre.y - q.centre.y;
            apart = apart && dx * dx + dy * dy > apartSquared;
        }
        if (!apart) continue;
        kept.push_back(p);
        ++taken;
    }
}

// Whether any place at whole modules from the seed, at every other turn, shows rings
// of sparseContrast.
bool ringsShowSparsely(SearchGrid& grid) {
    for (int j = -searchModules; j <= searchModules; ++j)
        for (int i = -searchModules; i <= searchModules; ++i)
            for (std::size_t p = 0; p < grid.patterns.size(); p += 2) {
                // Whole modules are every other half module.
                const RayScores score = grid.scores(2 * i, 2 * j, p);
                if (score.inner >= sparseContrast || score.all >= sparseContrast) return true;
            }
    return false;
}

// Every place in the search's grid, scored for both reaches (the compact's inner rings,
// and the full range's six, whose outer rings show where a glare washed out the inner
// ones), the best maxPlaces of each. Samples go to the nearest pixel: the refinement
// interpolates.
std::vector<Place> coarsePlaces(const Image::GrayView& frame, bool inverted, const PointF& seed, double moduleSize) {
    std::vector<Pattern> patterns;
    patterns.reserve(scales.size() * turnSteps);
    for (double scale : scales)
        for (int turn = 0; turn < turnSteps; ++turn) {
            Pattern pattern{turn * (kPi / 2.0) / turnSteps, scale * moduleSize, {}};
            const double c = std::cos(pattern.turn) * pattern.module, s = std::sin(pattern.turn) * pattern.module;
            for (int ray = 0; ray < rays; ++ray)
                for (int r = 1; r <= fullReach; ++r) {
                    const double u = r * rayDirection[ray][0], v = r * rayDirection[ray][1];
                    pattern.offsets[static_cast<std::size_t>(ray * fullReach + r - 1)] = {u * c - v * s, u * s + v * c};
                }
            patterns.push_back(pattern);
        }
    SearchGrid grid(frame, inverted, seed, moduleSize, patterns);
    if (!ringsShowSparsely(grid)) return {};
    grid.columns.reserveAll();
    std::vector<Place> inner, all;
    for (int j = -gridSteps; j <= gridSteps; ++j)
        for (int i = -gridSteps; i <= gridSteps; ++i) {
            const PointF centre(seed.x + 0.5 * i * moduleSize, seed.y + 0.5 * j * moduleSize);
            for (std::size_t p = 0; p < patterns.size(); ++p) {
                const Pattern& pattern = patterns[p];
                const RayScores score = grid.scores(i, j, p);
                if (score.inner >= minimumContrast) inner.push_back({centre, pattern.turn, pattern.module, score.inner});
                if (score.all >= minimumContrast) all.push_back({centre, pattern.turn, pattern.module, score.all});
            }
        }
    std::vector<Place> kept;
    keepBest(inner, moduleSize, kept);
    keepBest(all, moduleSize, kept);
    return kept;
}

}  // namespace

std::vector<GlareBullsEye::Place> GlareBullsEye::places(const Image::GrayView& frame, bool inverted,
                                                        const PointF& seed, double moduleSize) {
    if (!frame.isValid() || !(moduleSize >= 1.0 && moduleSize < 1e3) || !std::isfinite(seed.x) ||
        !std::isfinite(seed.y))
        return {};
    return coarsePlaces(frame, inverted, seed, moduleSize);
}

std::vector<GlareBullsEye::Place> GlareBullsEye::hiddenCentres(const Image::GrayView& frame, bool inverted,
                                                               const Place& place) {
    std::vector<Place> hidden;
    if (!frame.isValid() || !(place.module >= 1.0 && place.module < 1e3) || !std::isfinite(place.centre.x) ||
        !std::isfinite(place.centre.y) || !std::isfinite(place.turn))
        return hidden;
    const double c = std::cos(place.turn), s = std::sin(place.turn);
    constexpr int fullK = 5;
    const double here = pairContrast(frame, inverted, squareCorners(place, fullK), fullK, fullReach, true, true);
    double best = here;
    for (const auto& d : rayDirection) {
        const double u = 2.0 * d[0] * place.module, v = 2.0 * d[1] * place.module;
        const Place moved{PointF(place.centre.x + u * c - v * s, place.centre.y + u * s + v * c), place.turn,
                          place.module, place.score};
        const double there = pairContrast(frame, inverted, squareCorners(moved, fullK), fullK, fullReach, true, true);
        if (there > best) {
            best = there;
            hidden = {moved};
        }
    }
    return hidden;
}

GlareBullsEye::Corners GlareBullsEye::fitted(const Image::GrayView& frame, bool inverted, const Place& place,
                                             bool fullRange, bool balanced) {
    Corners corners = squareCorners(place, 3);
    if (!frame.isValid()) return corners;
    refine(frame, inverted, corners, 3, searchReach, place.module, balanced);
    if (!fullRange) return corners;
    // The full range's corners start from the inner rings' fit, which holds its size
    // where the outer rings alone would let it drift.
    const PointF centre((corners[0].x + corners[2].x) / 2.0, (corners[0].y + corners[2].y) / 2.0);
    for (PointF& p : corners) p = PointF(centre.x + (p.x - centre.x) * 5.0 / 3.0, centre.y + (p.y - centre.y) * 5.0 / 3.0);
    refine(frame, inverted, corners, 5, fullReach, place.module, balanced);
    return corners;
}

}  // namespace Barcode
}  // namespace AztecCore
