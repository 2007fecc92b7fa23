#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/barcode/AztecDecoder.h"
#include "core/image/GrayView.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// Samples a grey image through a mapping from module space: single pixels, the
// phase-filter lines that look for a reference line, and the five-sample module means
// of a 16 × 16 cell; and decides which sampled modules are dark. A sampler is a value
// of its mapping and image and keeps nothing else.
//
// Every position is mapped as Transformation::transform maps it, operation for
// operation, and truncated toward zero to a pixel; the loops only share products of a
// coordinate between the positions that have it and swap the operands of single sums
// (a + b is b + a exactly), so every rounding step stays as it was.
class ModuleSampler {
public:
    // Sampled grey values of modules, indexed [X][Y].
    using GreyGrid = std::vector<std::vector<std::uint32_t>>;
    // The means of a cell's modules, by rows: [y][x].
    using CellMeans = std::array<std::array<std::uint32_t, 16>, 16>;

    // A phase filter: 19 lines offset by -1.8 … 1.8 modules in steps of 0.2, each of
    // 81 samples over 16 modules, 5 per module.
    static constexpr int phaseLines = 19;
    static constexpr int phaseSamples = 81;
    static constexpr int phasePeriod = 5;

    // Samples beyond the frame read as the lightest pixel: a symbol may end at the
    // frame's edge (it needs no quiet zone), and a value above every pixel would drag
    // every threshold taken over it up, so that everything inside read dark.
    static constexpr std::uint32_t outsidePixel = 255;
    static constexpr std::int16_t outsideLineSample = 255;

    ModuleSampler(const Math::Transformation& mapping, const Image::GrayView& image);

    // The pixel under the module-space position (u, v), outsidePixel beyond the frame.
    std::uint32_t pixel(double u, double v) const;

    // The 19 lines of a phase filter at (u, v), line after line into lines[19 × 81]:
    // u + d/5 fixed (vertical) or v + d/5 fixed, d = -9 … 9, the samples at e/5 along
    // the line, e = -40 … 40. The middle 19 samples of a horizontal line lie where the
    // vertical lines cross it and are sampled through the very same operations; given
    // the vertical lines of the same (u, v), the horizontal ones take them from there.
    void sampleLines(int u, int v, bool vertical, std::int16_t* lines, const std::int16_t* verticalLines) const;
    // The alternation errors of each of the 19 lines (processPhaseFilter2 with period 5
    // on each), into errors[19].
    static void lineErrors(const std::int16_t* lines, std::int32_t* errors);
    static int alternationErrors(const std::int16_t* line);
    // processPhaseFilter2 with period 5 on count samples.
    static int alternationErrors(const std::int16_t* samples, int count);
    // The same, but against the light around each sample where the line is not evenly
    // lit (a shadow's edge or a highlight across it): see the definition.
    static int litAlternationErrors(const std::int16_t* samples, int count);
    // litAlternationErrors of the samples first … first + count - 1 of each of the 19
    // lines, into errors[19]: the filter that tracking uses.
    static void lineErrors(const std::int16_t* lines, int first, int count, std::int32_t* errors);

    // The means of the five-sample crosses (half-width offset) of the 16 × 16 modules
    // at integer module positions 0 … 15.
    void cell(double offset, CellMeans& out) const;

    // Whether module [a][b] of a grey grid is darker than the middle of the extremes of
    // its window: columns a - 2 … a + 1 and rows b - 2 … b + 1, moved inside at the
    // grid's edges (columns or rows 0 … 6, or the last eight but one).
    static bool isModuleDark(const GreyGrid& grey, int a, int b);
    // isModuleDark of the modules [x + o][y + o], x, y = 0 … n - 1, into modules[x][y];
    // interior windows come from the extremes of column strips (low, high: scratch).
    static void darkModules(const GreyGrid& grey, int o, int n, std::vector<std::uint32_t>& low,
                            std::vector<std::uint32_t>& high, ModuleGrid& modules);

    // Module means from this level up are taken as saturated (glare, or beyond the frame).
    static constexpr std::uint32_t saturatedLevel = 250;
    // Whether module [a][b] is dark by the ratios of its window (the same window): darker
    // than the geometric mean of the window's extremes, or, where the window holds
    // saturated values, farther from white than the geometric mean of the others'
    // extremes' distances from white. Saturated modules are light. Robust to the edge of
    // a shadow or a highlight across the window, but less so than isModuleDark to blur
    // and noise.
    static bool isModuleDarkInRatio(const GreyGrid& grey, int a, int b);
    // isModuleDarkInRatio of the modules [x + o][y + o] into modules[x][y].
    static void darkModulesInRatio(const GreyGrid& grey, int o, int n, ModuleGrid& modules);

private:
    // Columns x0 … x1 - 1 and rows y0 … y1 - 1 of a grey grid.
    struct Window {
        int x0, x1, y0, y1;
    };
    static std::optional<Window> windowOf(const GreyGrid& grey, int a, int b);
    template <typename Visit>
    static void forEachInWindow(const GreyGrid& grey, const Window& w, Visit visit);

    // The loops of sampleLines, lineErrors and cell, also built for AVX2.
    void sampleLinesLoop(int u, int v, bool vertical, std::int16_t* lines, const std::int16_t* verticalLines) const;
    static void lineErrorsLoop(const std::int16_t* lines, std::int32_t* errors);
    // The errors of a whole line of 81 samples against mid.
    static int errorsAtMid(const std::int16_t* samples, std::int16_t mid);
    void cellLoop(double offset, CellMeans& out) const;

    template <std::size_t N>
    struct Products {
        std::array<double, N> a, b, c;
    };
    template <std::size_t N>
    Products<N> products(const std::array<double, N>& w, bool ofU) const;
    template <std::size_t N>
    void locateRun(const Products<N>& varying, double fa, double fb, double fc, std::size_t first, std::size_t count,
                   std::int32_t* columns, std::int32_t* rows) const;
    void line(const Products<phaseSamples>& varying, double fixed, bool fixedIsU, std::size_t first, std::size_t count,
              std::int16_t* out) const;
    void locate(double x, double y, std::int32_t& column, std::int32_t& row) const;
    std::uint32_t pixelAt(std::int32_t column, std::int32_t row) const;
    std::size_t offset(std::int32_t column, std::int32_t row) const {
        return static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column);
    }

    const Math::Transformation t;
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    double widthLimit = 0.0;
    double heightLimit = 0.0;
};

}  // namespace Barcode
}  // namespace AztecCore
