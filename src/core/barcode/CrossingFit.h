#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// One perspective mapping from module space into the image, fitted by least squares
// to every measured crossing of a reference grid. A crossing that lies farther from
// the fit than a tolerance is set aside, the worst first, and the rest fitted again:
// one misplaced crossing then no longer bends the cells around it, as a mapping
// chained from cell to cell would.
class CrossingFit {
public:
    struct Crossing {
        Math::PointF module;  // module space
        Math::PointF image;   // where it was measured
        bool inlier = true;
    };

    // Fewest crossings a fit takes, and fewest it keeps while setting others aside.
    static constexpr std::size_t fewestToFit = 4;
    static constexpr std::size_t fewestToReject = 6;

    void add(Math::PointF module, Math::PointF image);
    // Fits the inliers; while the worst of them lies more than `toleranceModules`
    // modules from the fit and more than fewestToReject are left, sets it aside and
    // fits again. The mapping when the crossings fix one.
    std::optional<Math::Transformation> fit(double toleranceModules);

    const std::vector<Crossing>& crossings() const { return all; }
    std::size_t inliers() const;

private:
    std::optional<Math::Transformation> solve() const;
    // Distance of crossing c from the mapping, in modules of the mapping at c.
    static double residual(const Math::Transformation& t, const Crossing& c);

    std::vector<Crossing> all;
};

}  // namespace Barcode
}  // namespace AztecCore
