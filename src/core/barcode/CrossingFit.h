#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// One perspective mapping from module space into the image, fitted by least squares
// to every measured crossing of a reference grid. A crossing that lies farther from
// the fit of the others than a tolerance is set aside, the farthest first, and the
// rest fitted again: one misplaced crossing then no longer bends the cells around it,
// as a mapping chained from cell to cell would.
class CrossingFit {
public:
    struct Crossing {
        Math::PointF module;  // module space
        Math::PointF image;   // where it was measured
        bool inlier = true;
        double weight = 1.0;  // its share in the fit
        bool anchor = false;  // never set aside
    };

    // Fewest crossings a fit takes, and fewest it keeps while setting others aside.
    static constexpr std::size_t fewestToFit = 4;
    static constexpr std::size_t fewestToReject = 6;

    void add(Math::PointF module, Math::PointF image);
    // A point known otherwise (a bull's-eye corner, say), which takes part with the
    // given weight and is never set aside.
    void addAnchor(Math::PointF module, Math::PointF image, double weight);
    // Fits the inliers; while one of them lies more than `toleranceModules` modules
    // from the fit of the others and more than fewestToReject are left, sets the
    // farthest aside and fits again. The mapping when the crossings fix one.
    std::optional<Math::Transformation> fit(double toleranceModules);

    const std::vector<Crossing>& crossings() const { return all; }
    std::size_t inliers() const;

private:
    using System = std::array<std::array<double, 9>, 8>;  // 8 × 8 and the right-hand side
    // Centres and scales of both coordinate sets, which keep the system well conditioned.
    struct Normalisation {
        double mx, my, ms;  // module space
        double ix, iy, is;  // image
    };
    // A fit of the inliers in normalised coordinates, with the system of its last pass.
    struct Solution {
        Normalisation norm;
        std::array<double, 8> first;  // the unweighted pass, whose denominators weight the last
        std::array<double, 8> h;
        System system;
    };

    std::optional<Solution> solve() const;
    // The fit of the solution's crossings but c, from the solution's system.
    static std::optional<Math::Transformation> solveWithout(const Solution& s, const Crossing& c);
    static void addCrossing(System& m, const Normalisation& n, const Crossing& c, double weight);
    static double lastPassWeight(const Solution& s, const Crossing& c);
    static std::optional<Math::Transformation> mappingOf(const Normalisation& n, const std::array<double, 8>& h);
    // Distance of crossing c from the mapping, in modules of the mapping at c.
    static double residual(const Math::Transformation& t, const Crossing& c);

    std::vector<Crossing> all;
};

}  // namespace Barcode
}  // namespace AztecCore
