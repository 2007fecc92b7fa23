#include "core/barcode/ModuleSampler.h"

#include <algorithm>
#include <limits>

// The sampling loops are bound by double-precision arithmetic. On x86-64 Linux they are
// built a second time for AVX2, and the loader picks the variant that the processor
// runs: vector and scalar instructions round alike and contraction is off, so both
// variants compute the same bits. ThreadSanitizer cannot run the loader's choice, which
// happens before it starts. The loops are called from this file only, through plain
// functions: clang makes a clone's resolver visible in its own file alone.
#if defined(__x86_64__) && defined(__linux__) && !defined(__ANDROID__) && !defined(__SANITIZE_THREAD__) && \
    !defined(KAV_THREAD_SANITIZER)
#define KAV_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define KAV_ALSO_FOR_AVX2
#endif

namespace AztecCore {
namespace Barcode {

namespace {

// e / 5.0 for e = -40 … 40: the positions of a phase-filter line's samples.
std::array<double, ModuleSampler::phaseSamples> lineSteps() {
    std::array<double, ModuleSampler::phaseSamples> steps{};
    for (int e = -40; e <= 40; ++e) steps[static_cast<std::size_t>(e + 40)] = e / 5.0;
    return steps;
}

const std::array<double, ModuleSampler::phaseSamples>& phaseLineSteps() {
    static const std::array<double, ModuleSampler::phaseSamples> steps = lineSteps();
    return steps;
}

// 1 where sample i of a phase-filter line lies in an odd period (i / 5 odd).
constexpr std::array<std::int16_t, ModuleSampler::phaseSamples> oddPeriods() {
    std::array<std::int16_t, ModuleSampler::phaseSamples> odd{};
    for (int i = 0; i < ModuleSampler::phaseSamples; ++i)
        odd[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i / ModuleSampler::phasePeriod) % 2);
    return odd;
}

// v[i] += v[i + Half] for i < Half.
template <std::size_t Half>
void foldHalves(std::int16_t* v) {
    for (std::size_t i = 0; i < Half; ++i) v[i] = static_cast<std::int16_t>(v[i] + v[i + Half]);
}

}  // namespace

ModuleSampler::ModuleSampler(const Math::Transformation& mapping, const Image::GrayView& image) : t(mapping) {
    if (image.isValid()) {
        pixels = image.row(0);
        stride = image.stride();
        widthLimit = image.width();
        heightLimit = image.height();
    }
}

// A coordinate truncates into 0 … size - 1 exactly when it lies in (-1, size); NaN and
// the values beyond any int fail that test as well.
std::uint32_t ModuleSampler::pixel(double u, double v) const {
    const double den = t.c6 * u + t.c7 * v + 1.0;
    const double x = (t.c0 * u + t.c1 * v + t.c2) / den;
    const double y = (t.c3 * u + t.c4 * v + t.c5) / den;
    if (!(x > -1.0 && x < widthLimit && y > -1.0 && y < heightLimit)) return outsidePixel;
    return pixels[offset(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))];
}

// The pixel that pixel() reads at the image position (x, y), as a column and a row;
// column -1 beyond the frame. Free of branches, so that loops over positions vectorise.
inline void ModuleSampler::locate(double x, double y, std::int32_t& column, std::int32_t& row) const {
    const bool inside = (x > -1.0) & (x < widthLimit) & (y > -1.0) & (y < heightLimit);
    column = static_cast<std::int32_t>(inside ? x : -1.0);
    row = static_cast<std::int32_t>(inside ? y : 0.0);
}

inline std::uint32_t ModuleSampler::pixelAt(std::int32_t column, std::int32_t row) const {
    return column < 0 ? outsidePixel : pixels[offset(column, row)];
}

// Products of module-space coordinates w[i] with the three coefficients that multiply u
// (c0, c3, c6) or v (c1, c4, c7).
template <std::size_t N>
inline ModuleSampler::Products<N> ModuleSampler::products(const std::array<double, N>& w, bool ofU) const {
    const double ka = ofU ? t.c0 : t.c1;
    const double kb = ofU ? t.c3 : t.c4;
    const double kc = ofU ? t.c6 : t.c7;
    Products<N> p;
    for (std::size_t i = 0; i < N; ++i) {
        p.a[i] = ka * w[i];
        p.b[i] = kb * w[i];
        p.c[i] = kc * w[i];
    }
    return p;
}

// Locates the positions first … first + count - 1 of a run that shares one coordinate,
// whose products are fa, fb, fc, and takes the other one's from varying.
template <std::size_t N>
inline void ModuleSampler::locateRun(const Products<N>& varying, double fa, double fb, double fc, std::size_t first,
                                     std::size_t count, std::int32_t* columns, std::int32_t* rows) const {
    for (std::size_t i = first; i < first + count; ++i) {
        const double den = varying.c[i] + fc + 1.0;
        locate((varying.a[i] + fa + t.c2) / den, (varying.b[i] + fb + t.c5) / den, columns[i - first],
               rows[i - first]);
    }
}

// Samples first … first + count - 1 of a phase-filter line: the positions first, the
// lookups after, so that the first loop has no branches and runs several divisions at
// once. The line's own coordinate is fixed (of u when fixedIsU); the other one's products
// come from varying.
inline void ModuleSampler::line(const Products<phaseSamples>& varying, double fixed, bool fixedIsU, std::size_t first,
                                std::size_t count, std::int16_t* out) const {
    std::array<std::int32_t, phaseSamples> columns;
    std::array<std::int32_t, phaseSamples> rows;
    count = std::min(count, phaseSamples - std::min<std::size_t>(first, phaseSamples));
    const double fa = (fixedIsU ? t.c0 : t.c1) * fixed;
    const double fb = (fixedIsU ? t.c3 : t.c4) * fixed;
    const double fc = (fixedIsU ? t.c6 : t.c7) * fixed;
    locateRun(varying, fa, fb, fc, first, count, columns.data(), rows.data());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = columns[i] < 0 ? outsideLineSample : pixels[offset(columns[i], rows[i])];
}

KAV_ALSO_FOR_AVX2 void ModuleSampler::sampleLinesLoop(int u, int v, bool vertical, std::int16_t* lines,
                                                      const std::int16_t* verticalLines) const {
    const std::array<double, phaseSamples>& steps = phaseLineSteps();
    std::array<double, phaseSamples> along{};  // the other coordinate at every sample
    for (std::size_t i = 0; i < along.size(); ++i) along[i] = (vertical ? v : u) + steps[i];
    const auto varying = products(along, !vertical);
    constexpr std::size_t crossed = phaseLines;
    constexpr std::size_t outer = (phaseSamples - crossed) / 2;
    for (int d = -9; d <= 9; ++d) {
        const double fixed = (vertical ? u : v) + d / 5.0;
        std::int16_t* out = lines + static_cast<std::size_t>(d + 9) * phaseSamples;
        if (vertical || verticalLines == nullptr) {
            line(varying, fixed, vertical, 0, phaseSamples, out);
        } else {
            line(varying, fixed, false, 0, outer, out);
            line(varying, fixed, false, outer + crossed, outer, out + outer + crossed);
            for (int e = -9; e <= 9; ++e)
                out[static_cast<std::size_t>(40 + e)] =
                    verticalLines[static_cast<std::size_t>(e + 9) * phaseSamples + static_cast<std::size_t>(40 + d)];
        }
    }
}

// processPhaseFilter2 on one line with period 5, without writing the centred samples
// back: a centred sample is negative exactly when the sample lies below mid.
int ModuleSampler::alternationErrors(const std::int16_t* samples) {
    std::int16_t lo = 255;
    std::int16_t hi = 0;
    for (int i = 0; i < phaseSamples; ++i) {
        lo = std::min(lo, samples[i]);
        hi = std::max(hi, samples[i]);
    }
    const int mid32 = (lo + hi) / 2;
    if (hi - mid32 < 16 || mid32 - lo < 16) return -1;
    return errorsAtMid(samples, static_cast<std::int16_t>(mid32));  // mid lies between lo and hi
}

int ModuleSampler::errorsAtMid(const std::int16_t* samples, std::int16_t mid) {
    // Phase q expects its k-th sample on the side of its first one for even k and on
    // the other side for odd k; k = i / 5 for sample i. So an error is a sample whose
    // side, flipped for odd k, differs from the first one's. The flipped sides are
    // padded with zeros to whole periods.
    static constexpr std::array<std::int16_t, phaseSamples> odd = oddPeriods();
    constexpr std::size_t periods = (phaseSamples + phasePeriod - 1) / phasePeriod;
    static_assert(periods == 17, "the folds below add up periods 1 … 16");
    std::array<std::int16_t, periods * phasePeriod> flippedSide{};
    for (std::size_t i = 0; i < odd.size(); ++i)
        flippedSide[i] = static_cast<std::int16_t>((samples[i] < mid ? 1 : 0) ^ odd[i]);
    // The counts of periods 1 … 16, folded onto period 1 by halves: every fold adds
    // entries a multiple of 5 apart, so each phase keeps to its own.
    std::int16_t* later = flippedSide.data() + phasePeriod;
    foldHalves<40>(later);
    foldHalves<20>(later);
    foldHalves<10>(later);
    foldHalves<5>(later);
    int best = std::numeric_limits<int>::max();
    for (std::size_t q = 0; q < phasePeriod; ++q) {
        const int count = (phaseSamples - 1 - static_cast<int>(q)) / phasePeriod;  // samples after the first
        const int errors = samples[q] < mid ? count - later[q] : later[q];
        best = std::min(best, errors);
    }
    return best;
}

namespace {

// The fewest errors over the five phases of the sides of count samples.
template <typename Side>
int fewestPhaseErrors(int count, Side darkSide) {
    int best = std::numeric_limits<int>::max();
    for (int q = 0; q < ModuleSampler::phasePeriod; ++q) {
        int errors = 0;
        if (q < count) {
            bool expected = darkSide(q);
            for (int idx = q + ModuleSampler::phasePeriod; idx < count; idx += ModuleSampler::phasePeriod) {
                expected = !expected;
                if (darkSide(idx) != expected) ++errors;
            }
        }
        best = std::min(best, errors);
    }
    return best;
}

}  // namespace

int ModuleSampler::alternationErrors(const std::int16_t* samples, int count) {
    if (count == phaseSamples) return alternationErrors(samples);
    std::int16_t lo = 255;
    std::int16_t hi = 0;
    for (int i = 0; i < count; ++i) {
        lo = std::min(lo, samples[i]);
        hi = std::max(hi, samples[i]);
    }
    const int mid = (lo + hi) / 2;
    if (hi - mid < 16 || mid - lo < 16) return -1;
    return fewestPhaseErrors(count, [&](int i) { return samples[i] < mid; });
}

// A line is evenly lit when nothing on it is saturated and each of its halves reaches
// across the middle of the line's extremes, as a line over alternating modules does
// (eight modules of data have both colours but once in a hundred). Otherwise every
// sample is taken as dark or light against the middle of the extremes of the three
// modules around it (five samples a module; saturated samples take no part and read
// light), which follows the light along the line.
int ModuleSampler::litAlternationErrors(const std::int16_t* samples, int count) {
    const int half = count / 2;
    std::int16_t lo[2] = {255, 255};
    std::int16_t hi[2] = {0, 0};
    for (int i = 0; i < half; ++i) {
        lo[0] = std::min(lo[0], samples[i]);
        hi[0] = std::max(hi[0], samples[i]);
    }
    for (int i = half; i < count; ++i) {
        lo[1] = std::min(lo[1], samples[i]);
        hi[1] = std::max(hi[1], samples[i]);
    }
    const std::int16_t low = std::min(lo[0], lo[1]);
    const std::int16_t high = std::max(hi[0], hi[1]);
    const int mid = (low + high) / 2;
    if (high - mid < 16 || mid - low < 16) return -1;
    const bool even = high < static_cast<std::int16_t>(saturatedLevel) &&
                      (half == 0 || (lo[0] < mid && hi[0] >= mid && lo[1] < mid && hi[1] >= mid));
    if (even) {
        if (count == phaseSamples) return errorsAtMid(samples, static_cast<std::int16_t>(mid));
        return fewestPhaseErrors(count, [&](int i) { return samples[i] < mid; });
    }

    // Extremes of each module's five samples, then of three modules around each.
    constexpr int maxModules = (phaseSamples + phasePeriod - 1) / phasePeriod;
    const int modules = std::min(maxModules, (count + phasePeriod - 1) / phasePeriod);
    std::array<std::int16_t, maxModules> moduleLo;
    std::array<std::int16_t, maxModules> moduleHi;
    moduleLo.fill(255);
    moduleHi.fill(-1);
    for (int i = 0; i < count && i < modules * phasePeriod; ++i) {
        if (samples[i] >= static_cast<std::int16_t>(saturatedLevel)) continue;
        const auto m = static_cast<std::size_t>(i / phasePeriod);
        moduleLo[m] = std::min(moduleLo[m], samples[i]);
        moduleHi[m] = std::max(moduleHi[m], samples[i]);
    }
    std::array<std::int16_t, maxModules> localMid;
    for (int m = 0; m < modules; ++m) {
        std::int16_t l = 255;
        std::int16_t h = -1;
        for (int k = std::max(0, m - 1); k <= std::min(modules - 1, m + 1); ++k) {
            l = std::min(l, moduleLo[static_cast<std::size_t>(k)]);
            h = std::max(h, moduleHi[static_cast<std::size_t>(k)]);
        }
        // Without contrast around it a sample reads light, like a saturated one.
        localMid[static_cast<std::size_t>(m)] = h - l >= 16 ? static_cast<std::int16_t>((l + h) / 2) : std::int16_t{-1};
    }
    return fewestPhaseErrors(count, [&](int i) {
        return samples[i] < localMid[static_cast<std::size_t>(i / phasePeriod)];
    });
}

void ModuleSampler::lineErrors(const std::int16_t* lines, int first, int count, std::int32_t* errors) {
    first = std::clamp(first, 0, phaseSamples);
    count = std::clamp(count, 0, phaseSamples - first);
    for (std::size_t l = 0; l < static_cast<std::size_t>(phaseLines); ++l)
        errors[l] = litAlternationErrors(lines + l * phaseSamples + first, count);
}

KAV_ALSO_FOR_AVX2 void ModuleSampler::lineErrorsLoop(const std::int16_t* lines, std::int32_t* errors) {
    for (std::size_t l = 0; l < static_cast<std::size_t>(phaseLines); ++l)
        errors[l] = alternationErrors(lines + l * phaseSamples);
}

KAV_ALSO_FOR_AVX2 void ModuleSampler::cellLoop(double offset, CellMeans& out) const {
    // Module coordinates k, k - offset and k + offset.
    std::array<std::array<double, 16>, 3> q;
    for (std::size_t k = 0; k < 16; ++k) {
        const double base = static_cast<double>(k);
        q[0][k] = base;
        q[1][k] = base - offset;
        q[2][k] = base + offset;
    }
    std::array<Products<16>, 3> us;
    std::array<Products<16>, 3> vs;
    for (std::size_t j = 0; j < 3; ++j) {
        us[j] = products(q[j], true);
        vs[j] = products(q[j], false);
    }
    // Per row of modules: the five positions of each module first, lookups after.
    constexpr std::size_t crossPoints = 5;
    const std::size_t crossU[crossPoints] = {0, 1, 2, 0, 0};
    const std::size_t crossV[crossPoints] = {0, 0, 0, 1, 2};
    std::array<std::int32_t, 16 * crossPoints> columns;
    std::array<std::int32_t, 16 * crossPoints> rows;
    for (std::size_t y = 0; y < 16; ++y) {
        for (std::size_t p = 0; p < crossPoints; ++p) {
            const Products<16>& pv = vs[crossV[p]];
            locateRun(us[crossU[p]], pv.a[y], pv.b[y], pv.c[y], 0, 16, &columns[p * 16], &rows[p * 16]);
        }
        for (std::size_t x = 0; x < 16; ++x) {
            std::uint32_t sum = 0;
            for (std::size_t p = 0; p < crossPoints; ++p) sum += pixelAt(columns[p * 16 + x], rows[p * 16 + x]);
            out[y][x] = sum / 5;
        }
    }
}

void ModuleSampler::sampleLines(int u, int v, bool vertical, std::int16_t* lines,
                                const std::int16_t* verticalLines) const {
    sampleLinesLoop(u, v, vertical, lines, verticalLines);
}

void ModuleSampler::lineErrors(const std::int16_t* lines, std::int32_t* errors) { lineErrorsLoop(lines, errors); }

void ModuleSampler::cell(double offset, CellMeans& out) const { cellLoop(offset, out); }

// ---------------------------------------------------------------------------------------------
// Module decisions

// The window of module [a][b]; nothing for a module outside the grid.
std::optional<ModuleSampler::Window> ModuleSampler::windowOf(const GreyGrid& grey, int a, int b) {
    if (grey.empty()) return std::nullopt;
    const int cols = static_cast<int>(grey.size());
    const int rows = static_cast<int>(grey[0].size());
    if (a < 0 || a >= cols || b < 0 || static_cast<std::size_t>(b) >= grey[static_cast<std::size_t>(a)].size())
        return std::nullopt;
    Window w{a - 2, a + 2, b - 2, b + 2};
    if (w.x0 < 0) {
        w.x0 = 0;
        w.x1 = 7;
    }
    if (w.y0 < 0) {
        w.y0 = 0;
        w.y1 = 7;
    }
    if (w.x1 >= cols) {
        w.x1 = cols - 1;
        w.x0 = w.x1 - 7;
    }
    if (w.y1 >= rows) {
        w.y1 = rows - 1;
        w.y0 = w.y1 - 7;
    }
    // Grids narrower than the window: keep it inside.
    w.x0 = std::max(w.x0, 0);
    w.y0 = std::max(w.y0, 0);
    return w;
}

template <typename Visit>
void ModuleSampler::forEachInWindow(const GreyGrid& grey, const Window& w, Visit visit) {
    for (int x = w.x0; x < w.x1; ++x) {
        const std::vector<std::uint32_t>& column = grey[static_cast<std::size_t>(x)];
        const int end = std::min(w.y1, static_cast<int>(column.size()));
        for (int y = w.y0; y < end; ++y) visit(column[static_cast<std::size_t>(y)]);
    }
}

bool ModuleSampler::isModuleDark(const GreyGrid& grey, int a, int b) {
    const std::optional<Window> w = windowOf(grey, a, b);
    if (!w) return false;
    const std::uint32_t value = grey[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    std::uint32_t lo = value;
    std::uint32_t hi = value;
    forEachInWindow(grey, *w, [&](std::uint32_t v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    });
    return value < ((lo + hi) >> 1);
}

// A shadow scales the light of what it covers and a highlight draws it towards white,
// so a window that straddles either's edge holds two pairs of levels, and the middle of
// its extremes lies above the light modules on the darker side. The ratio of a dark to
// a light module stays as it is under a shadow, and the ratio of their distances from
// white under a highlight: the geometric mean of the extremes (of their distances from
// white where the window holds saturated values, which take no part) separates both
// pairs.
bool ModuleSampler::isModuleDarkInRatio(const GreyGrid& grey, int a, int b) {
    const std::optional<Window> w = windowOf(grey, a, b);
    if (!w) return false;
    const std::uint64_t value = grey[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    if (value >= saturatedLevel) return false;
    std::uint64_t lo = value;
    std::uint64_t hi = value;
    bool saturated = false;
    forEachInWindow(grey, *w, [&](std::uint32_t v) {
        if (v >= saturatedLevel) {
            saturated = true;
            return;
        }
        lo = std::min<std::uint64_t>(lo, v);
        hi = std::max<std::uint64_t>(hi, v);
    });
    if (saturated) {
        const std::uint64_t fromWhite = 255 - value;
        return fromWhite * fromWhite > std::max<std::uint64_t>(255 - hi, 1) * (255 - lo);
    }
    return value * value < std::max<std::uint64_t>(lo, 1) * hi;
}

void ModuleSampler::darkModulesInRatio(const GreyGrid& grey, int o, int n, ModuleGrid& modules) {
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            modules[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = isModuleDarkInRatio(grey, x + o, y + o);
}

namespace {

// For every column x and row b with 2 <= b < rows - 2, the smallest and largest of
// grey[x][b - 2 … b + 1]: the column strip of an interior module's window.
void stripExtremes(const ModuleSampler::GreyGrid& grey, std::vector<std::uint32_t>& stripLow,
                   std::vector<std::uint32_t>& stripHigh) {
    const std::size_t cols = grey.size();
    const std::size_t rows = cols == 0 ? 0 : grey[0].size();
    stripLow.assign(cols * rows, 0);
    stripHigh.assign(cols * rows, 0);
    for (std::size_t x = 0; x < cols; ++x) {
        const std::vector<std::uint32_t>& column = grey[x];
        if (column.size() != rows) continue;
        const std::uint32_t* c = column.data();
        std::uint32_t* low = &stripLow[x * rows];
        std::uint32_t* high = &stripHigh[x * rows];
        for (std::size_t b = 2; b + 2 < rows; ++b) {
            low[b] = std::min(std::min(c[b - 2], c[b - 1]), std::min(c[b], c[b + 1]));
            high[b] = std::max(std::max(c[b - 2], c[b - 1]), std::max(c[b], c[b + 1]));
        }
    }
}

// The modules (a, first … first + count - 1) into out[0 … count - 1]. Interior modules
// take the four column strips of their window (minimum and maximum do not depend on the
// order of visits); the others, near the grid's edges, the window itself.
void darkModulesOfColumn(const ModuleSampler::GreyGrid& grey, int a, int first, int count,
                         const std::vector<std::uint32_t>& stripLow, const std::vector<std::uint32_t>& stripHigh,
                         std::vector<bool>& out) {
    const int cols = static_cast<int>(grey.size());
    const int rows = cols == 0 ? 0 : static_cast<int>(grey[0].size());
    const bool interiorColumn = a - 2 >= 0 && a + 2 < cols &&
                                grey[static_cast<std::size_t>(a)].size() == static_cast<std::size_t>(rows) &&
                                stripLow.size() == static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    const int end = first + count;
    const int interiorFrom = interiorColumn ? std::max(first, 2) : end;
    const int interiorTo = interiorColumn ? std::max(interiorFrom, std::min(end, rows - 2)) : end;
    for (int b = first; b < interiorFrom; ++b)
        out[static_cast<std::size_t>(b - first)] = ModuleSampler::isModuleDark(grey, a, b);
    if (interiorFrom < interiorTo) {
        const std::size_t r = static_cast<std::size_t>(rows);
        const std::size_t at = static_cast<std::size_t>(a - 2) * r + static_cast<std::size_t>(interiorFrom);
        const std::uint32_t* value = grey[static_cast<std::size_t>(a)].data() + interiorFrom;
        const std::uint32_t* low = &stripLow[at];
        const std::uint32_t* high = &stripHigh[at];
        const std::size_t n = static_cast<std::size_t>(interiorTo - interiorFrom);
        auto dark = out.begin() + (interiorFrom - first);
        for (std::size_t i = 0; i < n; ++i, ++dark) {
            const std::uint32_t lo = std::min(std::min(value[i], std::min(low[i], low[i + r])),
                                              std::min(low[i + 2 * r], low[i + 3 * r]));
            const std::uint32_t hi = std::max(std::max(value[i], std::max(high[i], high[i + r])),
                                              std::max(high[i + 2 * r], high[i + 3 * r]));
            *dark = value[i] < ((lo + hi) >> 1);
        }
    }
    for (int b = interiorTo; b < end; ++b)
        out[static_cast<std::size_t>(b - first)] = ModuleSampler::isModuleDark(grey, a, b);
}

}  // namespace

void ModuleSampler::darkModules(const GreyGrid& grey, int o, int n, std::vector<std::uint32_t>& low,
                                std::vector<std::uint32_t>& high, ModuleGrid& modules) {
    stripExtremes(grey, low, high);
    for (int x = 0; x < n; ++x) darkModulesOfColumn(grey, x + o, o, n, low, high, modules[static_cast<std::size_t>(x)]);
}

}  // namespace Barcode
}  // namespace AztecCore
