#include "core/barcode/CrossingFit.h"

#include <cmath>
#include <utility>

namespace AztecCore {
namespace Barcode {

using Math::PointF;
using Math::Transformation;

namespace {

// Gaussian elimination with partial pivoting; nothing when a pivot vanishes.
std::optional<std::array<double, 8>> solveSystem(std::array<std::array<double, 9>, 8> m) {
    for (std::size_t col = 0; col < 8; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < 8; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
        if (!(std::fabs(m[pivot][col]) > 1e-12)) return std::nullopt;
        std::swap(m[col], m[pivot]);
        for (std::size_t row = col + 1; row < 8; ++row) {
            const double f = m[row][col] / m[col][col];
            if (f == 0.0) continue;
            for (std::size_t k = col; k < 9; ++k) m[row][k] -= f * m[col][k];
        }
    }
    std::array<double, 8> x{};
    for (std::size_t i = 8; i-- > 0;) {
        double s = m[i][8];
        for (std::size_t k = i + 1; k < 8; ++k) s -= m[i][k] * x[k];
        x[i] = s / m[i][i];
    }
    for (double v : x)
        if (!std::isfinite(v)) return std::nullopt;
    return x;
}

PointF mapped(const Transformation& t, PointF p) {
    PointF out;
    t.transform(&p, &out);
    return out;
}

double distance(PointF a, PointF b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void CrossingFit::add(PointF module, PointF image) { all.push_back({module, image, true, 1.0, false}); }

void CrossingFit::addAnchor(PointF module, PointF image, double weight) {
    all.push_back({module, image, true, weight, true});
}

std::size_t CrossingFit::inliers() const {
    std::size_t n = 0;
    for (const Crossing& c : all) n += c.inlier ? 1 : 0;
    return n;
}

// The two equations of a crossing, c0 u + c1 v + c2 - x (c6 u + c7 v) = x and the same
// for y, in normalised coordinates, added to the normal equations with a weight.
void CrossingFit::addCrossing(System& m, const Normalisation& n, const Crossing& c, double weight) {
    const double u = (c.module.x - n.mx) / n.ms;
    const double v = (c.module.y - n.my) / n.ms;
    const double x = (c.image.x - n.ix) / n.is;
    const double y = (c.image.y - n.iy) / n.is;
    const std::array<std::array<double, 8>, 2> rows = {{{u, v, 1.0, 0.0, 0.0, 0.0, -x * u, -x * v},
                                                         {0.0, 0.0, 0.0, u, v, 1.0, -y * u, -y * v}}};
    const double rhs[2] = {x, y};
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t i = 0; i < 8; ++i) {
            if (rows[r][i] == 0.0) continue;
            const double wi = weight * rows[r][i];
            for (std::size_t k = 0; k < 8; ++k) m[i][k] += wi * rows[r][k];
            m[i][8] += wi * rhs[r];
        }
}

// Weighting a crossing's equations by the mapping's denominator there (from the
// unweighted pass) turns their algebraic error into a distance in the image.
double CrossingFit::lastPassWeight(const Solution& s, const Crossing& c) {
    const double u = (c.module.x - s.norm.mx) / s.norm.ms;
    const double v = (c.module.y - s.norm.my) / s.norm.ms;
    const double den = s.first[6] * u + s.first[7] * v + 1.0;
    return c.weight / (den * den);
}

std::optional<CrossingFit::Solution> CrossingFit::solve() const {
    Normalisation n{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::size_t count = 0;
    for (const Crossing& c : all) {
        if (!c.inlier) continue;
        n.mx += c.module.x;
        n.my += c.module.y;
        n.ix += c.image.x;
        n.iy += c.image.y;
        ++count;
    }
    if (count < fewestToFit) return std::nullopt;
    const double k = static_cast<double>(count);
    n.mx /= k;
    n.my /= k;
    n.ix /= k;
    n.iy /= k;
    for (const Crossing& c : all) {
        if (!c.inlier) continue;
        n.ms += distance(c.module, PointF(n.mx, n.my));
        n.is += distance(c.image, PointF(n.ix, n.iy));
    }
    n.ms /= k;
    n.is /= k;
    if (!(n.ms > 0.0 && n.is > 0.0)) return std::nullopt;

    Solution s{n, {}, {}, {}};
    System unweighted{};
    for (const Crossing& c : all)
        if (c.inlier) addCrossing(unweighted, n, c, c.weight);
    const auto first = solveSystem(unweighted);
    if (!first) return std::nullopt;
    s.first = *first;
    for (const Crossing& c : all)
        if (c.inlier) addCrossing(s.system, n, c, lastPassWeight(s, c));
    const auto h = solveSystem(s.system);
    if (!h) return std::nullopt;
    s.h = *h;
    return s;
}

std::optional<Transformation> CrossingFit::solveWithout(const Solution& s, const Crossing& c) {
    System without = s.system;
    addCrossing(without, s.norm, c, -lastPassWeight(s, c));
    const auto h = solveSystem(without);
    if (!h) return std::nullopt;
    return mappingOf(s.norm, *h);
}

// Undoes the normalisation: image = S_i · H · S_m, with S_m(p) = (p - mean) / ms and
// S_i(q) = q · is + mean, scaled so that the constant of the denominator is 1.
std::optional<Transformation> CrossingFit::mappingOf(const Normalisation& n, const std::array<double, 8>& a) {
    const double g = a[6] / n.ms, k = a[7] / n.ms;
    const double w = 1.0 - g * n.mx - k * n.my;
    if (!(std::fabs(w) > 1e-12)) return std::nullopt;
    const double r0 = a[0] / n.ms, r1 = a[1] / n.ms, r2 = a[2] - r0 * n.mx - r1 * n.my;
    const double r3 = a[3] / n.ms, r4 = a[4] / n.ms, r5 = a[5] - r3 * n.mx - r4 * n.my;
    Transformation t;
    t.c0 = (n.is * r0 + n.ix * g) / w;
    t.c1 = (n.is * r1 + n.ix * k) / w;
    t.c2 = (n.is * r2 + n.ix * w) / w;
    t.c3 = (n.is * r3 + n.iy * g) / w;
    t.c4 = (n.is * r4 + n.iy * k) / w;
    t.c5 = (n.is * r5 + n.iy * w) / w;
    t.c6 = g / w;
    t.c7 = k / w;
    return t;
}

double CrossingFit::residual(const Transformation& t, const Crossing& c) {
    const PointF at = mapped(t, c.module);
    const PointF alongU = mapped(t, PointF(c.module.x + 1.0, c.module.y));
    const PointF alongV = mapped(t, PointF(c.module.x, c.module.y + 1.0));
    const double module = 0.5 * (distance(alongU, at) + distance(alongV, at));
    const double off = distance(c.image, at);
    return module > 0.0 ? off / module : off;
}

// Each round looks at the crossings that lie more than a third of the tolerance from
// the fit: a misplaced crossing bends the fit towards itself, so each of them is
// measured against the fit of all the others, and the farthest one is set aside when
// it lies beyond the tolerance from that fit.
std::optional<Transformation> CrossingFit::fit(double toleranceModules) {
    std::optional<Solution> s = solve();
    std::optional<Transformation> t = s ? mappingOf(s->norm, s->h) : std::nullopt;
    while (t && inliers() > fewestToReject) {
        Crossing* worst = nullptr;
        double worstResidual = toleranceModules;
        for (Crossing& c : all) {
            if (!c.inlier || c.anchor) continue;
            const double r = residual(*t, c);
            if (r <= toleranceModules / 3.0) continue;
            const std::optional<Transformation> others = solveWithout(*s, c);
            const double alone = others ? residual(*others, c) : r;
            if (!(alone <= worstResidual)) {
                worst = &c;
                worstResidual = std::isfinite(alone) ? alone : 1e300;
            }
        }
        if (worst == nullptr) break;
        worst->inlier = false;
        s = solve();
        t = s ? mappingOf(s->norm, s->h) : std::nullopt;
    }
    return t;
}

}  // namespace Barcode
}  // namespace AztecCore
