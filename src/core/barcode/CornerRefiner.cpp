#include "core/barcode/CornerRefiner.h"

#include <algorithm>
#include <cmath>

namespace AztecCore {
namespace Barcode {
namespace {

using Math::PointF;

// Modules of each corner's window: this many of the symbol along each side, and
// the quiet zone's first two beyond its edge.
constexpr int kWindowModules = 12;
constexpr int kQuietModules = 2;
// Samples per pixel along an edge profile, and at least this many per profile.
constexpr double kSamplesPerPixel = 1.0;
constexpr int kFewestSamples = 6;
// Fewest edges per direction for a fit, and how far (in modules) an edge may lie
// from the fit before it is dropped.
constexpr std::size_t kFewestEdges = 8;
constexpr std::size_t kMostEdges = 48;
constexpr double kOutlier = 0.3;
// How far a measured corner may move from its estimate, in modules.
constexpr double kLargestMove = 1.5;
// Grey levels between the darkest and lightest module of a window that shows edges.
constexpr double kLeastContrast = 30.0;
// Modules a profile spans in the first fit, through the record's mapping, and in the
// second, through the first fit's.
constexpr int kFirstRuns = 3;
constexpr int kSecondRuns = 2;
// Pulls the perspective terms towards none where few edges pin them down.
constexpr double kPerspectiveDamping = 1.0;
// Modules along a side from a corner to the point that gives the side's direction.
constexpr double kSideStep = 6.0;

enum class Shade : signed char { Unknown, Dark, Light };

double distance(const PointF& a, const PointF& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool finite(const PointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Solves the n x n system a x = b (row by row) in place by Gaussian elimination
// with partial pivoting; false when it is singular.
template <std::size_t N>
bool solveLinear(std::array<std::array<double, N>, N>& a, std::array<double, N>& b) {
    for (std::size_t col = 0; col < N; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < N; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (!(std::fabs(a[pivot][col]) > 1e-12)) return false;
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        for (std::size_t r = col + 1; r < N; ++r) {
            const double f = a[r][col] / a[col][col];
            for (std::size_t c = col; c < N; ++c) a[r][c] -= f * a[col][c];
            b[r] -= f * b[col];
        }
    }
    for (std::size_t i = N; i-- > 0;) {
        double sum = b[i];
        for (std::size_t c = i + 1; c < N; ++c) sum -= a[i][c] * b[c];
        b[i] = sum / a[i][i];
    }
    return true;
}

}  // namespace

CornerRefiner::Grid CornerRefiner::Grid::affine(PointF at, PointF du, PointF dv, PointF origin) {
    Grid g;
    g.reference = at;
    g.origin = origin;
    const double det = du.x * dv.y - du.y * dv.x;
    // (x, y) = u·du + v·dv  ⇒  (u, v) = M⁻¹ (x, y)
    g.p = {dv.y / det, -dv.x / det, 0.0, -du.y / det, du.x / det, 0.0, 0.0, 0.0};
    return g;
}

PointF CornerRefiner::Grid::modulePosition(PointF image) const {
    const double x = (image.x - reference.x) / scale;
    const double y = (image.y - reference.y) / scale;
    const double w = p[6] * x + p[7] * y + 1.0;
    return PointF((p[0] * x + p[1] * y + p[2]) / w + origin.x, (p[3] * x + p[4] * y + p[5]) / w + origin.y);
}

PointF CornerRefiner::Grid::imagePosition(double u, double v) const {
    const double uu = u - origin.x;
    const double vv = v - origin.y;
    // (a0 - u c0) x + (a1 - u c1) y = u - a2, and the same for v.
    const double m00 = p[0] - uu * p[6];
    const double m01 = p[1] - uu * p[7];
    const double m10 = p[3] - vv * p[6];
    const double m11 = p[4] - vv * p[7];
    const double r0 = uu - p[2];
    const double r1 = vv - p[5];
    const double det = m00 * m11 - m01 * m10;
    const double x = (r0 * m11 - m01 * r1) / det;
    const double y = (m00 * r1 - r0 * m10) / det;
    return PointF(reference.x + x * scale, reference.y + y * scale);
}

std::array<PointF, 4> CornerRefiner::refine(const Image::GrayView& grey, int side,
                                            const std::array<SymbolCorners::LocalMapping, 4>& mappings,
                                            const std::array<PointF, 4>& estimates) {
    std::array<PointF, 4> corners = estimates;
    if (!grey.isValid() || side < 1) return corners;
    const Pixels image(grey);
    std::array<bool, 4> measured{};
    std::array<Grid, 4> grids;
    for (std::size_t k = 0; k < corners.size(); ++k)
        measured[k] = measureCorner(image, side, k, mappings[k], estimates[k], corners[k], grids[k]);
    if (std::count(measured.begin(), measured.end(), false) != 1) return corners;
    // The record's grid can be modules off at a corner it extrapolated. The sides
    // through the two neighbouring corners, as their grids run, meet at it instead.
    const std::size_t k =
        static_cast<std::size_t>(std::find(measured.begin(), measured.end(), false) - measured.begin());
    const std::size_t next = (k + 1) % 4;
    const std::size_t previous = (k + 3) % 4;
    Grid start;
    if (!meetingSides(side, k, corners[next], grids[next], corners[previous], grids[previous], start)) return corners;
    const PointF at = SymbolCorners::cornerModulePosition(k, side);
    const PointF predicted = start.imagePosition(at.x, at.y);
    Grid grid;
    if (!measureCorner(image, side, k, start, predicted, corners[k], grid)) corners[k] = predicted;
    return corners;
}

// The corner measured around its estimate. A first fit through the mapping that
// placed it, a second through the first fit: its module centres are the better
// ones to tell dark from light by.
template <typename Mapping>
bool CornerRefiner::measureCorner(const Pixels& image, int side, std::size_t seen, const Mapping& mapping,
                                  PointF estimate, PointF& corner, Grid& grid) {
    WindowFit first;
    WindowFit second;
    if (!fitGrid(image, side, seen, mapping, kFirstRuns, false, first) ||
        !fitGrid(image, side, seen, first.grid, kSecondRuns, true, second) ||
        !alignWithQuietZone(image, side, seen, second))
        return false;
    const PointF at = SymbolCorners::cornerModulePosition(seen, side);
    const PointF measured = second.grid.imagePosition(at.x, at.y);
    const double module = distance(measured, second.grid.imagePosition(at.x + 1.0, at.y));
    if (!finite(measured) || !(distance(measured, estimate) <= kLargestMove * module)) return false;
    corner = measured;
    grid = second.grid;
    return true;
}

template <typename Mapping>
bool CornerRefiner::fitGrid(const Pixels& image, int side, std::size_t seen, const Mapping& mapping,
                            int runs, bool perspective, WindowFit& fit) {
    std::vector<Edge> uEdges;
    std::vector<Edge> vEdges;
    if (!collectEdges(image, side, seen, mapping, runs, uEdges, vEdges, fit.threshold)) return false;
    return CornerRefiner::fit(uEdges, vEdges, SymbolCorners::cornerModulePosition(seen, side), perspective,
                              fit.grid);
}

// The fit places every module, but a grid one module off fits the edges as well.
// The symbol's outermost column and row must show a dark module among those of the
// window, and the module beyond each must be light all along: the quiet zone. Along
// an axis where the grid fails this as it lies, it is moved by the one module that
// makes it pass.
bool CornerRefiner::alignWithQuietZone(const Pixels& image, int side, std::size_t seen, WindowFit& fit) {
    const bool left = seen == 0 || seen == 3;
    const bool top = seen == 0 || seen == 1;
    const int reach = std::min(side, kWindowModules);
    const double centre = (side - 1) / 2.0;
    const double outerU = (left ? 0 : side - 1) - centre;
    const double outerV = (top ? 0 : side - 1) - centre;
    const double outU = left ? -1.0 : 1.0;
    const double outV = top ? -1.0 : 1.0;
    auto shade = [&](double u, double v) {
        double value = 0.0;
        if (!image.sample(fit.grid.imagePosition(u, v), value)) return Shade::Unknown;
        return value < fit.threshold ? Shade::Dark : Shade::Light;
    };
    // Whether the outermost column (or row) of the grid moved by the shifts shows a
    // dark module within the window and a light one beyond each of its modules.
    auto bordersQuietZone = [&](bool column, double shiftU, double shiftV) {
        bool dark = false;
        for (int i = 0; i < reach; ++i) {
            const double u = (column ? outerU : outerU - outU * i) + shiftU;
            const double v = (column ? outerV - outV * i : outerV) + shiftV;
            if (shade(u + (column ? outU : 0.0), v + (column ? 0.0 : outV)) != Shade::Light) return false;
            dark = dark || shade(u, v) == Shade::Dark;
        }
        return dark;
    };
    double shiftU = 0.0;
    double shiftV = 0.0;
    auto settle = [&](bool column, double& shift) {
        for (double s : {0.0, -1.0, 1.0}) {
            if (bordersQuietZone(column, column ? s : shiftU, column ? shiftV : s)) {
                shift = s;
                return true;
            }
        }
        return false;
    };
    if (!settle(true, shiftU) || !settle(false, shiftV)) return false;
    fit.grid.origin = PointF(fit.grid.origin.x - shiftU, fit.grid.origin.y - shiftV);
    return true;
}

// A grid at corner k of a symbol of `side` modules whose neighbouring corners a
// (clockwise after k) and b (before it) were measured with their grids: the corner
// lies where the sides along which they lead to it meet, and the module steps
// there are taken from a's grid along a's side and from b's along b's.
bool CornerRefiner::meetingSides(int side, std::size_t k, PointF a, const Grid& gridA, PointF b,
                                 const Grid& gridB, Grid& start) {
    const PointF target = SymbolCorners::cornerModulePosition(k, side);
    const PointF fromA = SymbolCorners::cornerModulePosition((k + 1) % 4, side);
    const PointF fromB = SymbolCorners::cornerModulePosition((k + 3) % 4, side);
    // One unit step from each neighbour towards the corner, in module space.
    const PointF stepA((target.x - fromA.x) / side, (target.y - fromA.y) / side);
    const PointF stepB((target.x - fromB.x) / side, (target.y - fromB.y) / side);
    const PointF alongA = gridA.imagePosition(fromA.x + kSideStep * stepA.x, fromA.y + kSideStep * stepA.y);
    const PointF alongB = gridB.imagePosition(fromB.x + kSideStep * stepB.x, fromB.y + kSideStep * stepB.y);
    const PointF da((alongA.x - a.x) / kSideStep, (alongA.y - a.y) / kSideStep);
    const PointF db((alongB.x - b.x) / kSideStep, (alongB.y - b.y) / kSideStep);
    // a + s·da = b + t·db
    const double det = db.x * da.y - da.x * db.y;
    if (!(std::fabs(det) > 1e-9)) return false;
    const double s = (db.x * (b.y - a.y) - db.y * (b.x - a.x)) / det;
    const PointF corner(a.x + s * da.x, a.y + s * da.y);
    // da and db are steps along u or v, whichever the side runs along.
    const bool aAlongU = stepA.x != 0.0;
    const PointF du = aAlongU ? PointF(da.x * (stepA.x > 0 ? 1 : -1), da.y * (stepA.x > 0 ? 1 : -1))
                              : PointF(db.x * (stepB.x > 0 ? 1 : -1), db.y * (stepB.x > 0 ? 1 : -1));
    const PointF dv = aAlongU ? PointF(db.x * (stepB.y > 0 ? 1 : -1), db.y * (stepB.y > 0 ? 1 : -1))
                              : PointF(da.x * (stepA.y > 0 ? 1 : -1), da.y * (stepA.y > 0 ? 1 : -1));
    start = Grid::affine(corner, du, dv, target);
    return finite(corner) && std::fabs(du.x * dv.y - du.y * dv.x) > 1e-9;
}

// Module columns x and rows y of the window (0 ... side - 1 within the symbol). An
// edge is taken where a run of modules of one shade meets one of the other along a
// row (a u edge) or a column (a v edge); the profile across it spans up to two
// modules of each run, at least `runs` modules in all, so that it shows one step.
template <typename Mapping>
bool CornerRefiner::collectEdges(const Pixels& image, int side, std::size_t seen, const Mapping& mapping,
                                 int runs, std::vector<Edge>& uEdges, std::vector<Edge>& vEdges,
                                 double& threshold) {
    const int span = std::min(side, kWindowModules) + kQuietModules;
    const bool left = seen == 0 || seen == 3;
    const bool top = seen == 0 || seen == 1;
    const int x0 = left ? -kQuietModules : side - span + kQuietModules;
    const int y0 = top ? -kQuietModules : side - span + kQuietModules;
    const double centre = (side - 1) / 2.0;
    auto moduleU = [&](int x) { return x - centre; };
    auto depthOf = [&](int x) { return std::min(x, side - 1 - x); };

    std::vector<PointF> centres(static_cast<std::size_t>(span * span));
    std::vector<double> values(centres.size(), -1.0);
    std::vector<Shade> shades(centres.size(), Shade::Unknown);
    auto index = [&](int i, int j) {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(span) + static_cast<std::size_t>(i);
    };
    double low = 255.0;
    double high = 0.0;
    for (int j = 0; j < span; ++j) {
        for (int i = 0; i < span; ++i) {
            const std::size_t at = index(i, j);
            centres[at] = mapping.imagePosition(moduleU(x0 + i), moduleU(y0 + j));
            if (!image.sample(centres[at], values[at])) {
                values[at] = -1.0;
                continue;
            }
            low = std::min(low, values[at]);
            high = std::max(high, values[at]);
        }
    }
    if (!(high - low >= kLeastContrast)) return false;
    threshold = (low + high) / 2.0;
    for (std::size_t at = 0; at < values.size(); ++at)
        if (values[at] >= 0.0) shades[at] = values[at] < threshold ? Shade::Dark : Shade::Light;

    // Along rows (u edges) when alongRows, along columns (v edges) otherwise.
    // The boundaries worth a profile, along rows (u edges) when alongRows, along
    // columns (v edges) otherwise; at most kMostEdges of them, evenly spread, are measured.
    struct Boundary {
        int line;
        int s;
    };
    std::vector<Boundary> boundaries;
    auto scan = [&](bool alongRows, std::vector<Edge>& edges) {
        boundaries.clear();
        for (int line = 0; line < span; ++line) {
            auto cell = [&](int k) { return alongRows ? index(k, line) : index(line, k); };
            for (int s = 0; s + 1 < span; ++s) {
                const Shade a = shades[cell(s)];
                const Shade b = shades[cell(s + 1)];
                if (a == Shade::Unknown || b == Shade::Unknown || a == b) continue;
                const int before = s >= 1 && shades[cell(s - 1)] == a ? 2 : 1;
                const int after = s + 2 < span && shades[cell(s + 2)] == b ? 2 : 1;
                if (before + after >= runs) boundaries.push_back({line, s});
            }
        }
        const double stride = std::max(1.0, static_cast<double>(boundaries.size()) / kMostEdges);
        for (double at = 0.0; at < static_cast<double>(boundaries.size()); at += stride) {
            const Boundary& boundary = boundaries[static_cast<std::size_t>(at)];
            auto cell = [&](int k) { return alongRows ? index(k, boundary.line) : index(boundary.line, k); };
            PointF edge;
            if (!edgeBetween(image, centres[cell(boundary.s)], centres[cell(boundary.s + 1)], threshold, edge))
                continue;
            const int along = (alongRows ? x0 : y0) + boundary.s;
            const int across = (alongRows ? y0 : x0) + boundary.line;
            edges.push_back({edge, moduleU(along) + 0.5, std::min(depthOf(along), depthOf(across))});
        }
    };
    scan(true, uEdges);
    scan(false, vEdges);
    return true;
}

// The one place on the profile from `from` to `to` where the grey level crosses
// the window's threshold. False when the level is crossed more than once.
bool CornerRefiner::edgeBetween(const Pixels& image, PointF from, PointF to, double level, PointF& edge) {
    const double length = distance(from, to);
    if (!std::isfinite(length)) return false;
    const int n = std::max(kFewestSamples, static_cast<int>(std::min(length, 4096.0) * kSamplesPerPixel) + 1);
    const double stepX = (to.x - from.x) / (n - 1);
    const double stepY = (to.y - from.y) / (n - 1);
    double previous = 0.0;
    int crossings = 0;
    double at = 0.0;
    for (int i = 0; i < n; ++i) {
        double value = 0.0;
        if (!image.sample(PointF(from.x + stepX * i, from.y + stepY * i), value)) return false;
        const double here = value - level;
        if (i > 0 && (previous < 0.0) != (here < 0.0)) {
            ++crossings;
            at = i - 1 + previous / (previous - here);
        }
        previous = here;
    }
    if (crossings != 1) return false;
    edge = PointF(from.x + stepX * at, from.y + stepY * at);
    return true;
}

// Fits the grid to the edges, drops the edges that lie far from it and fits again.
// The mapping that found the edges can be a module off towards the corner, where
// the record's grid is extrapolated farthest, and then names those edges wrongly.
// The deeper half of the window is fitted first; its grid names every edge anew.
bool CornerRefiner::fit(std::vector<Edge>& uEdges, std::vector<Edge>& vEdges, PointF origin, bool perspective,
                        Grid& grid) {
    auto deep = [](const std::vector<Edge>& edges) {
        std::vector<Edge> kept;
        for (const Edge& e : edges)
            if (e.depth >= kWindowModules / 2) kept.push_back(e);
        return kept;
    };
    std::vector<Edge> deepU = deep(uEdges);
    std::vector<Edge> deepV = deep(vEdges);
    if (!perspective && fitDroppingOutliers(deepU, deepV, origin, false, grid)) {
        for (auto* edges : {&uEdges, &vEdges}) {
            const bool u = edges == &uEdges;
            for (Edge& e : *edges) {
                const PointF m = grid.modulePosition(e.at);
                e.level = std::floor(u ? m.x : m.y) + 0.5;
            }
        }
    }
    return fitDroppingOutliers(uEdges, vEdges, origin, perspective, grid);
}

bool CornerRefiner::fitDroppingOutliers(std::vector<Edge>& uEdges, std::vector<Edge>& vEdges, PointF origin,
                                        bool perspective, Grid& grid) {
    if (uEdges.size() < kFewestEdges || vEdges.size() < kFewestEdges ||
        !solve(uEdges, vEdges, origin, perspective, grid))
        return false;
    auto off = [&](bool u) {
        return [&grid, u](const Edge& e) {
            const PointF m = grid.modulePosition(e.at);
            return !(std::fabs((u ? m.x : m.y) - e.level) <= kOutlier);
        };
    };
    uEdges.erase(std::remove_if(uEdges.begin(), uEdges.end(), off(true)), uEdges.end());
    vEdges.erase(std::remove_if(vEdges.begin(), vEdges.end(), off(false)), vEdges.end());
    return uEdges.size() >= kFewestEdges && vEdges.size() >= kFewestEdges &&
           solve(uEdges, vEdges, origin, perspective, grid);
}

// Least squares of the grid's equations, linear in its eight coefficients once
// multiplied out by w: a0 x + a1 y + a2 - u (c0 x + c1 y) = u for an edge at
// u, and the same with b and v. Pixel positions are taken about the edges'
// centroid in units of their spread, module positions about the corner.
bool CornerRefiner::solve(const std::vector<Edge>& uEdges, const std::vector<Edge>& vEdges, PointF origin,
                          bool perspective, Grid& grid) {
    PointF reference;
    for (const auto* edges : {&uEdges, &vEdges})
        for (const Edge& e : *edges) reference = PointF(reference.x + e.at.x, reference.y + e.at.y);
    const double count = static_cast<double>(uEdges.size() + vEdges.size());
    reference = PointF(reference.x / count, reference.y / count);
    double spread = 0.0;
    for (const auto* edges : {&uEdges, &vEdges})
        for (const Edge& e : *edges) {
            const double d = distance(e.at, reference);
            spread += d * d;
        }
    const double scale = std::sqrt(spread / count);
    if (!(scale > 1e-6)) return false;

    std::array<std::array<double, 8>, 8> normal{};
    std::array<double, 8> rhs{};
    // A u edge's row has x, y, 1 in columns 0 ... 2 and -l x, -l y in 6 and 7; a
    // v edge's the same in 3 ... 5. Only those products are summed.
    auto add = [&](const Edge& e, bool u) {
        const double x = (e.at.x - reference.x) / scale;
        const double y = (e.at.y - reference.y) / scale;
        const double l = e.level - (u ? origin.x : origin.y);
        const std::size_t o = u ? 0 : 3;
        const std::array<std::size_t, 5> at = {o, o + 1, o + 2, 6, 7};
        const std::array<double, 5> row = {x, y, 1.0, -l * x, -l * y};
        for (std::size_t i = 0; i < at.size(); ++i) {
            for (std::size_t j = 0; j < at.size(); ++j) normal[at[i]][at[j]] += row[i] * row[j];
            rhs[at[i]] += row[i] * l;
        }
    };
    for (const Edge& e : uEdges) add(e, true);
    for (const Edge& e : vEdges) add(e, false);
    bool solved = false;
    if (perspective) {
        normal[6][6] += kPerspectiveDamping;
        normal[7][7] += kPerspectiveDamping;
        solved = solveLinear(normal, rhs);
    } else {
        // The affine part alone: the first six unknowns, c0 = c1 = 0.
        std::array<std::array<double, 6>, 6> affine{};
        std::array<double, 6> affineRhs{};
        for (std::size_t i = 0; i < 6; ++i) {
            for (std::size_t j = 0; j < 6; ++j) affine[i][j] = normal[i][j];
            affineRhs[i] = rhs[i];
        }
        solved = solveLinear(affine, affineRhs);
        rhs = {affineRhs[0], affineRhs[1], affineRhs[2], affineRhs[3], affineRhs[4], affineRhs[5], 0.0, 0.0};
    }
    if (!solved) return false;
    for (double c : rhs)
        if (!std::isfinite(c)) return false;
    grid.p = rhs;
    grid.reference = reference;
    grid.scale = scale;
    grid.origin = origin;
    return true;
}

// Images narrower or lower than two pixels give no samples.
CornerRefiner::Pixels::Pixels(const Image::GrayView& image)
    : pixels(image.isValid() ? image.row(0) : nullptr),
      stride(image.stride()),
      width(image.width()),
      height(image.height()),
      lastX(image.width() >= 2 && image.height() >= 2 ? image.width() - 1 : -1.0),
      lastY(image.width() >= 2 && image.height() >= 2 ? image.height() - 1 : -1.0) {}

}  // namespace Barcode
}  // namespace AztecCore
