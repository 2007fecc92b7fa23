#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/barcode/SymbolCorners.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// Measures a read symbol's outer corners on the image. The reference grid places
// the outer modules well enough to read them, but its extrapolation to the corners
// can be off by a pixel or more; here the module edges near each corner are located
// to a fraction of a pixel, a projective fit of them gives the module grid there,
// and the grid gives the corner.
class CornerRefiner {
public:
    // The corners as seen in the image (top-left, top-right, bottom-right,
    // bottom-left) of a symbol of `side` modules, measured around the estimates that
    // the record's mappings give. A corner that cannot be measured keeps its estimate,
    // or, when the other three are measured, is looked for where their sides meet.
    static std::array<Math::PointF, 4> refine(const Image::GrayView& image, int side,
                                              const std::array<SymbolCorners::LocalMapping, 4>& mappings,
                                              const std::array<Math::PointF, 4>& estimates);

private:
    // Bilinear grey values of a grey image's pixels, pixel (x, y) holding the level
    // at its centre (x + 0.5, y + 0.5).
    class Pixels {
    public:
        explicit Pixels(const Image::GrayView& image);
        // False outside the image.
        bool sample(Math::PointF p, double& value) const {
            const double fx = p.x - 0.5;
            const double fy = p.y - 0.5;
            if (!(fx >= 0.0 && fy >= 0.0 && fx <= lastX && fy <= lastY)) return false;
            const int x = std::min(static_cast<int>(fx), width - 2);
            const int y = std::min(static_cast<int>(fy), height - 2);
            const double ax = fx - x;
            const double ay = fy - y;
            const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
            const std::uint8_t* next = row + stride;
            const double upper = row[0] + (row[1] - row[0]) * ax;
            const double lower = next[0] + (next[1] - next[0]) * ax;
            value = upper + (lower - upper) * ay;
            return true;
        }

    private:
        const std::uint8_t* pixels;
        std::size_t stride;
        int width;
        int height;
        double lastX;
        double lastY;
    };

    // Module coordinates of image points: u = (a0 x + a1 y + a2) / w and
    // v = (b0 x + b1 y + b2) / w with w = c0 x + c1 y + 1, x and y taken from a
    // reference point in units of `scale` pixels, u and v from the module `origin`.
    struct Grid {
        std::array<double, 8> p{};  // a0 a1 a2 b0 b1 b2 c0 c1
        Math::PointF reference;
        double scale = 1.0;
        Math::PointF origin;

        // The grid whose module (u, v) lies at `at` + u·du + v·dv.
        static Grid affine(Math::PointF at, Math::PointF du, Math::PointF dv, Math::PointF origin);
        Math::PointF modulePosition(Math::PointF image) const;
        Math::PointF imagePosition(double u, double v) const;
    };
    // An image point on the boundary u = level (or v = level) between two modules.
    // `depth`: modules from the corner's outer edges, as the mapping that found it
    // has it.
    struct Edge {
        Math::PointF at;
        double level;
        int depth;
    };
    // The module grid fitted around one corner, and the grey level between dark and
    // light there.
    struct WindowFit {
        Grid grid;
        double threshold = 0.0;
    };

    template <typename Mapping>
    static bool measureCorner(const Pixels& image, int side, std::size_t seen, const Mapping& mapping,
                              Math::PointF estimate, Math::PointF& corner, Grid& grid);
    template <typename Mapping>
    static bool fitGrid(const Pixels& image, int side, std::size_t seen, const Mapping& mapping, int runs,
                        bool perspective, WindowFit& fit);
    static bool alignWithQuietZone(const Pixels& image, int side, std::size_t seen, WindowFit& fit);
    static bool meetingSides(int side, std::size_t k, Math::PointF a, const Grid& gridA, Math::PointF b,
                             const Grid& gridB, Grid& start);
    template <typename Mapping>
    static bool collectEdges(const Pixels& image, int side, std::size_t seen, const Mapping& mapping,
                             int runs, std::vector<Edge>& uEdges, std::vector<Edge>& vEdges, double& threshold);
    static bool edgeBetween(const Pixels& image, Math::PointF from, Math::PointF to, double level,
                            Math::PointF& edge);
    static bool fit(std::vector<Edge>& uEdges, std::vector<Edge>& vEdges, Math::PointF origin, bool perspective,
                    Grid& grid);
    static bool fitDroppingOutliers(std::vector<Edge>& uEdges, std::vector<Edge>& vEdges, Math::PointF origin,
                                    bool perspective, Grid& grid);
    static bool solve(const std::vector<Edge>& uEdges, const std::vector<Edge>& vEdges, Math::PointF origin,
                      bool perspective, Grid& grid);
};

}  // namespace Barcode
}  // namespace AztecCore
