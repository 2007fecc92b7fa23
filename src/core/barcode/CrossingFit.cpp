#include "core/barcode/CrossingFit.h"

#include <array>
#include <cmath>
#include <utility>

namespace AztecCore {
namespace Barcode {

using Math::PointF;
using Math::Transformation;

namespace {

using System = std::array<std::array<double, 9>, 8>;  // 8 × 8 and the right-hand side

// Gaussian elimination with partial pivoting; nothing when a pivot vanishes.
std::optional<std::array<double, 8>> solveSystem(System m) {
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

void addRow(System& m, const std::array<double, 8>& row, double rhs, double weight) {
    for (std::size_t i = 0; i < 8; ++i) {
        if (row[i] == 0.0) continue;
        const double wi = weight * row[i];
        for (std::size_t k = 0; k < 8; ++k) m[i][k] += wi * row[k];
        m[i][8] += wi * rhs;
    }
}

PointF mapped(const Transformation& t, PointF p) {
    PointF out;
    t.transform(&p, &out);
    return out;
}

}  // namespace

void CrossingFit::add(PointF module, PointF image) { all.push_back({module, image, true}); }

std::size_t CrossingFit::inliers() const {
    std::size_t n = 0;
    for (const Crossing& c : all) n += c.inlier ? 1 : 0;
    return n;
}

// The coordinates are centred and scaled before the normal equations are formed, so
// that the system stays well conditioned; each crossing's equations are weighted by
// the mapping's denominator there (from a first, unweighted solution), which turns
// the algebraic error into distances in the image.
std::optional<Transformation> CrossingFit::solve() const {
    double mx = 0.0, my = 0.0, ix = 0.0, iy = 0.0;
    std::size_t n = 0;
    for (const Crossing& c : all) {
        if (!c.inlier) continue;
        mx += c.module.x;
        my += c.module.y;
        ix += c.image.x;
        iy += c.image.y;
        ++n;
    }
    if (n < fewestToFit) return std::nullopt;
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    ix /= static_cast<double>(n);
    iy /= static_cast<double>(n);
    double ms = 0.0, is = 0.0;
    for (const Crossing& c : all) {
        if (!c.inlier) continue;
        ms += std::hypot(c.module.x - mx, c.module.y - my);
        is += std::hypot(c.image.x - ix, c.image.y - iy);
    }
    ms /= static_cast<double>(n);
    is /= static_cast<double>(n);
    if (!(ms > 0.0 && is > 0.0)) return std::nullopt;

    std::optional<std::array<double, 8>> h;
    for (int pass = 0; pass < 2; ++pass) {
        System m{};
        for (const Crossing& c : all) {
            if (!c.inlier) continue;
            const double u = (c.module.x - mx) / ms;
            const double v = (c.module.y - my) / ms;
            const double x = (c.image.x - ix) / is;
            const double y = (c.image.y - iy) / is;
            double weight = 1.0;
            if (h) {
                const double den = (*h)[6] * u + (*h)[7] * v + 1.0;
                weight = 1.0 / (den * den);
            }
            addRow(m, {u, v, 1.0, 0.0, 0.0, 0.0, -x * u, -x * v}, x, weight);
            addRow(m, {0.0, 0.0, 0.0, u, v, 1.0, -y * u, -y * v}, y, weight);
        }
        const auto next = solveSystem(m);
        if (!next) return std::nullopt;
        h = next;
    }
    // Undo the normalisation: image = S_i · H · S_m, with S_m(p) = (p - mean) / ms and
    // S_i(q) = q · is + mean, scaled so that the constant of the denominator is 1.
    const std::array<double, 8>& a = *h;
    const double g = a[6] / ms, k = a[7] / ms;
    const double w = 1.0 - g * mx - k * my;
    if (!(std::fabs(w) > 1e-12)) return std::nullopt;
    const double r0 = a[0] / ms, r1 = a[1] / ms, r2 = a[2] - r0 * mx - r1 * my;
    const double r3 = a[3] / ms, r4 = a[4] / ms, r5 = a[5] - r3 * mx - r4 * my;
    Transformation t;
    t.c0 = (is * r0 + ix * g) / w;
    t.c1 = (is * r1 + ix * k) / w;
    t.c2 = (is * r2 + ix * w) / w;
    t.c3 = (is * r3 + iy * g) / w;
    t.c4 = (is * r4 + iy * k) / w;
    t.c5 = (is * r5 + iy * w) / w;
    t.c6 = g / w;
    t.c7 = k / w;
    return t;
}

double CrossingFit::residual(const Transformation& t, const Crossing& c) {
    const PointF at = mapped(t, c.module);
    const PointF alongU = mapped(t, PointF(c.module.x + 1.0, c.module.y));
    const PointF alongV = mapped(t, PointF(c.module.x, c.module.y + 1.0));
    const double module = 0.5 * (std::hypot(alongU.x - at.x, alongU.y - at.y) + std::hypot(alongV.x - at.x, alongV.y - at.y));
    const double off = std::hypot(c.image.x - at.x, c.image.y - at.y);
    return module > 0.0 ? off / module : off;
}

std::optional<Transformation> CrossingFit::fit(double toleranceModules) {
    std::optional<Transformation> t = solve();
    while (t && inliers() > fewestToReject) {
        Crossing* worst = nullptr;
        double worstResidual = toleranceModules;
        for (Crossing& c : all) {
            if (!c.inlier) continue;
            const double r = residual(*t, c);
            if (!(r <= worstResidual)) {
                worst = &c;
                worstResidual = std::isfinite(r) ? r : 1e300;
            }
        }
        if (worst == nullptr) break;
        worst->inlier = false;
        t = solve();
    }
    return t;
}

}  // namespace Barcode
}  // namespace AztecCore
