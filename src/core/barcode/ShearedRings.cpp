#include "core/barcode/ShearedRings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

constexpr std::size_t maxChanges = 6;
using Changes = std::array<double, maxChanges>;

// Half-pixel steps along a ray, at most this many: a bull's-eye's rings lie well inside.
constexpr int maxSteps = 400;
// The central module's edge lies within this many pixels of its centre: beyond, the rings
// would not fit any window a centre search binarises.
constexpr double firstReach = 24.0;
// The changes along a ray keep to a ring's spacing within this factor (threshold and blur
// widen one colour's runs and narrow the other's).
constexpr double gapFactor = 2.5;
// Opposite rays of a line: the same module length within this factor (perspective).
constexpr double oppositeFactor = 1.5;
// Lines that must show the rings, of the sixteen.
constexpr int minLines = 10;
// The mean distance of the module points from the fitted parallelogram, in its own units.
constexpr double maxResidual = 0.12;
// The central module's edge lies at least this far from its centre along any ray.
constexpr double minCentreReach = 0.75;
// The sixth change lies about eleven times as far out as the first; twice that bounds a ray.
constexpr double reachFactor = 22.0;
// The directions in the order scanned: the axes and diagonals first, so that a centre
// without rings is given up after a few rays.
constexpr std::array<int, ShearedRings::directions> scanOrder = {0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15};
// Of the first four directions, at least this many must show the rings.
constexpr int minFirstLines = 3;
// Sweeps of the alternating line fit.
constexpr int fitSweeps = 6;

struct Ray {
    Changes at{};
    std::size_t count = 0;
};

// The module length along a ray from its first n changes; 0 when they keep to no ring's
// spacing.
double moduleAlong(const Ray& ray, std::size_t n) {
    if (ray.count < n) return 0.0;
    const Changes& at = ray.at;
    // Changes two apart bound runs of one colour each: their spacing is free of the
    // widening that threshold and blur give one colour.
    const double module = ((at[n - 2] - at[0]) + (at[n - 1] - at[1])) / (2.0 * static_cast<double>(n - 2));
    if (!(module >= 1.0) || at[0] > 1.5 * module) return 0.0;
    for (std::size_t k = 1; k < n; ++k) {
        const double gap = at[k] - at[k - 1];
        if (gap > gapFactor * module || gap * gapFactor < module) return 0.0;
    }
    return module;
}

// A 2×2 matrix by its columns.
struct Matrix {
    PointF u, v;
    double det() const { return u.x * v.y - v.x * u.y; }
    PointF apply(double a, double b) const { return PointF(a * u.x + b * v.x, a * u.y + b * v.y); }
    // Rows of the inverse, as points; nothing when singular.
    bool inverseRows(PointF& r1, PointF& r2) const {
        const double d = det();
        if (!(std::fabs(d) > 1e-12) || !std::isfinite(d)) return false;
        r1 = PointF(v.y / d, -v.x / d);
        r2 = PointF(-u.y / d, u.x / d);
        return true;
    }
};

class RayScan {
public:
    RayScan(const Image::GrayBuf& mono, const BullsEyeRings::Window& fresh)
        : pixels(mono.getChannel()->pixels()),
          width(mono.getWidth()),
          left(std::max(fresh.left, 0)),
          top(std::max(fresh.top, 0)),
          right(std::min(fresh.right, mono.getWidth())),
          bottom(std::min(fresh.bottom, mono.getHeight())) {}

    // The pixel nearest to (x, y); the window starts at 0 or beyond, so that truncation
    // rounds down there.
    bool dark(double x, double y, bool& isDark) const {
        const double rx = x + 0.5, ry = y + 0.5;
        if (!(rx >= left && rx < right && ry >= top && ry < bottom)) return false;
        const std::int64_t ix = static_cast<std::int64_t>(rx), iy = static_cast<std::int64_t>(ry);
        isDark = pixels[static_cast<std::size_t>(iy * width + ix)] < 128;
        return true;
    }

    // Up to six changes from the dark centre outwards, each midway between the samples
    // on either side; none when the ray leaves the window before any. The rings lie
    // within a few times the central module's reach: the ray stops there.
    Ray along(const PointF& c, double dx, double dy) const {
        Ray ray;
        bool wasDark = true;
        double reach = firstReach;
        for (int step = 1; step <= maxSteps && ray.count < maxChanges; ++step) {
            const double t = 0.5 * step;
            if (t > reach) break;
            bool isDark;
            if (!dark(c.x + t * dx, c.y + t * dy, isDark)) break;
            if (isDark == wasDark) continue;
            ray.at[ray.count++] = t - 0.25;
            wasDark = isDark;
            if (ray.count == 1) reach = reachFactor * ray.at[0] + 2.0;
        }
        return ray;
    }

private:
    const std::uint8_t* pixels;
    std::int64_t width;
    std::int64_t left, top, right, bottom;
};

struct Line {
    PointF direction;
    double module = 0.0;  // pixels per module along the direction
    double offset = 0.0;  // where the rings' centre lies along the direction
    bool valid = false;
};

// The parallelogram's two pairs of sides through the module points q (|B q|∞ = 1):
// each point to the pair it lies nearer to, then each pair's line by least squares.
bool fitSides(const std::vector<PointF>& q, Matrix& a) {
    PointF rows[2];
    if (!a.inverseRows(rows[0], rows[1])) return false;
    for (int sweep = 0; sweep < fitSweeps; ++sweep) {
        double sxx[2] = {0, 0}, sxy[2] = {0, 0}, syy[2] = {0, 0}, sx[2] = {0, 0}, sy[2] = {0, 0};
        for (const PointF& p : q) {
            const double m0 = rows[0].x * p.x + rows[0].y * p.y;
            const double m1 = rows[1].x * p.x + rows[1].y * p.y;
            const int i = std::fabs(m0) >= std::fabs(m1) ? 0 : 1;
            const double s = (i == 0 ? m0 : m1) < 0.0 ? -1.0 : 1.0;
            sxx[i] += p.x * p.x;
            sxy[i] += p.x * p.y;
            syy[i] += p.y * p.y;
            sx[i] += s * p.x;
            sy[i] += s * p.y;
        }
        for (int i = 0; i < 2; ++i) {
            const double d = sxx[i] * syy[i] - sxy[i] * sxy[i];
            if (!(d > 1e-9 * (sxx[i] + syy[i]) * (sxx[i] + syy[i]))) continue;  // too few points on that pair
            rows[i] = PointF((syy[i] * sx[i] - sxy[i] * sy[i]) / d, (sxx[i] * sy[i] - sxy[i] * sx[i]) / d);
        }
    }
    const Matrix b{PointF(rows[0].x, rows[1].x), PointF(rows[0].y, rows[1].y)};
    PointF r1, r2;
    if (!b.inverseRows(r1, r2)) return false;
    a = Matrix{PointF(r1.x, r2.x), PointF(r1.y, r2.y)};
    double residual = 0.0;
    for (const PointF& p : q) {
        const double m =
            std::max(std::fabs(rows[0].x * p.x + rows[0].y * p.y), std::fabs(rows[1].x * p.x + rows[1].y * p.y));
        residual += std::fabs(m - 1.0);
    }
    return residual / static_cast<double>(q.size()) <= maxResidual;
}

// The two farthest local maxima of the module points' distance: two neighbouring corners
// of the parallelogram (the others are their opposites).
bool cornerGuess(const std::vector<PointF>& q, Matrix& a) {
    const std::size_t n = q.size();
    std::size_t best[2] = {n, n};
    for (std::size_t j = 0; j < n; ++j) {
        const double r = q[j].x * q[j].x + q[j].y * q[j].y;
        const PointF& prev = q[(j + n - 1) % n];
        const PointF& next = q[(j + 1) % n];
        if (r < prev.x * prev.x + prev.y * prev.y || r <= next.x * next.x + next.y * next.y) continue;
        auto length = [&](std::size_t k) { return k < n ? q[k].x * q[k].x + q[k].y * q[k].y : -1.0; };
        if (r > length(best[0])) {
            best[1] = best[0];
            best[0] = j;
        } else if (r > length(best[1])) {
            best[1] = j;
        }
    }
    if (best[1] >= n) return false;
    const PointF c1 = q[best[0]], c2 = q[best[1]];
    a = Matrix{PointF((c1.x + c2.x) / 2.0, (c1.y + c2.y) / 2.0), PointF((c1.x - c2.x) / 2.0, (c1.y - c2.y) / 2.0)};
    return true;
}

// The lines scanned for one form, by direction. A form is given up once too many lines,
// or two of the first four, show no rings.
struct Lines {
    std::array<Line, ShearedRings::directions> line;
    int valid = 0;
    int tried = 0;
    bool open() const {
        const int invalid = tried - valid;
        return invalid <= ShearedRings::directions - minLines && (tried > 4 || invalid <= 4 - minFirstLines);
    }
    void add(std::size_t j, const PointF& direction, const Ray& forward, const Ray& backward, std::size_t n) {
        ++tried;
        const double f = moduleAlong(forward, n), b = moduleAlong(backward, n);
        if (f <= 0.0 || b <= 0.0 || f > oppositeFactor * b || b > oppositeFactor * f) return;
        Line& l = line[j];
        l.direction = direction;
        l.module = (f + b) / 2.0;
        double shift = 0.0;
        for (std::size_t k = 0; k < n; ++k) shift += backward.at[k] - forward.at[k];
        l.offset = shift / (2.0 * static_cast<double>(n));
        // Rays from within the central module: their rings' centre lies inside it too.
        if (std::fabs(l.offset) > 0.5 * l.module) return;
        l.valid = true;
        ++valid;
    }
};

// The rings' centre and the parallelogram of the form's outer light ring through the
// corner modules' centres.
std::optional<ShearedRings::Seed> seedFrom(const Lines& lines, const PointF& centre, bool fullRange) {
    // The rings' centre: the point whose offsets along the lines fit best.
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0;
    std::vector<PointF> q;
    for (const Line& line : lines.line) {
        if (!line.valid) continue;
        const PointF& e = line.direction;
        sxx += e.x * e.x;
        sxy += e.x * e.y;
        syy += e.y * e.y;
        sx += e.x * line.offset;
        sy += e.y * line.offset;
        q.push_back(PointF(e.x * line.module, e.y * line.module));
    }
    const double d = sxx * syy - sxy * sxy;
    if (!(d > 1e-9)) return std::nullopt;
    const PointF c(centre.x + (syy * sx - sxy * sy) / d, centre.y + (sxx * sy - sxy * sx) / d);

    Matrix a;
    if (!cornerGuess(q, a) || !fitSides(q, a)) return std::nullopt;
    if (a.det() < 0.0) a.v = PointF(-a.v.x, -a.v.y);  // clockwise as seen in the image
    const double k = fullRange ? 5.0 : 3.0;
    ShearedRings::Seed s;
    s.centre = c;
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const PointF p = a.apply(corner[i][0] * k, corner[i][1] * k);
        s.corners[i] = PointF(c.x + p.x, c.y + p.y);
        if (!std::isfinite(s.corners[i].x) || !std::isfinite(s.corners[i].y)) return std::nullopt;
    }
    return s;
}

}  // namespace

ShearedRings::Seeds ShearedRings::seeds(const Image::GrayBuf& mono, const BullsEyeRings::Window& fresh,
                                        const PointF& centre) {
    Seeds found;
    if (mono.getWidth() <= 0 || mono.getHeight() <= 0 || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return found;
    const RayScan scan(mono, fresh);
    bool centreDark = false;
    if (!scan.dark(centre.x, centre.y, centreDark) || !centreDark) return found;

    static const std::array<PointF, directions> unit = [] {
        constexpr double kPi = 3.14159265358979323846;
        std::array<PointF, directions> u;
        for (int j = 0; j < directions; ++j)
            u[static_cast<std::size_t>(j)] = PointF(std::cos(j * kPi / directions), std::sin(j * kPi / directions));
        return u;
    }();
    Lines full, compact;
    for (int j : scanOrder) {
        if (!full.open() && !compact.open()) return found;
        const PointF& e = unit[static_cast<std::size_t>(j)];
        const Ray forward = scan.along(centre, e.x, e.y);
        // A central module open on that side, or one pixel across, is no bull's-eye's.
        if (forward.count == 0 || forward.at[0] < minCentreReach) return found;
        const bool fullOpen = full.open(), compactOpen = compact.open();
        // Without rings on one side the line shows none: its other side is not scanned.
        const bool fullRings = fullOpen && moduleAlong(forward, 6) > 0.0;
        const bool compactRings = compactOpen && moduleAlong(forward, 4) > 0.0;
        const Ray backward = fullRings || compactRings ? scan.along(centre, -e.x, -e.y) : Ray{};
        if ((fullRings || compactRings) && (backward.count == 0 || backward.at[0] < minCentreReach)) return found;
        const std::size_t index = static_cast<std::size_t>(j);
        if (fullOpen) full.add(index, e, forward, backward, 6);
        if (compactOpen) compact.add(index, e, forward, backward, 4);
    }
    if (full.valid >= minLines) found.fullRange = seedFrom(full, centre, true);
    if (compact.valid >= minLines) found.compact = seedFrom(compact, centre, false);
    return found;
}

}  // namespace Barcode
}  // namespace AztecCore
