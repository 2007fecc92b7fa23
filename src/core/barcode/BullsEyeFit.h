#pragma once

#include <array>

#include "core/image/GrayView.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// Fits the bull's-eye's four corners to its rings in the grey image. The corners found
// from a ring fill are whole pixels off when modules are two or three pixels wide or the
// symbol is steeply tilted, and the mode ring, farther out, then misses its modules. The
// fit moves the corners so that the sampled module centres of the rings come out as
// dark and light as they can: the rings' own pattern decides, sub-pixel, through
// interpolated samples.
class BullsEyeFit {
public:
    // Corners as the reader keeps them: top-left, top-right, bottom-right, bottom-left, in
    // pixel coordinates (pixel centres at whole numbers), standing for the module
    // positions (-k, -k), (k, -k), (k, k), (-k, k) with k = 3 (compact) or 5 (full range).
    using Corners = std::array<Math::PointF, 4>;

    // The corners moved to where the rings fit best; false (corners untouched) when the
    // rings under the corners show no dark and light pattern worth a fit. `inverted`
    // reads every pixel v as 255 - v; beyond the frame reads as the lightest value.
    static bool fit(const Image::GrayView& frame, bool inverted, bool fullRange, Corners& corners);

    // How well the rings fit: the light ring modules' mean grey less the dark ones', from
    // the module centres alone or also from points spread round them.
    static double ringContrast(const Image::GrayView& frame, bool inverted, bool fullRange, const Corners& corners,
                               bool spreadSamples);

    // The corners of a square bull's-eye of this module size round the centre, at the
    // turn whose rings show the most contrast: the start of a fit where no ring fill
    // found the corners.
    static Corners turnedSeed(const Image::GrayView& frame, bool inverted, bool fullRange, const Math::PointF& centre,
                              double moduleSize);

    // The grey range of the mode ring's module centres beyond the rings.
    static double modeRingSpread(const Image::GrayView& frame, bool inverted, bool fullRange, const Corners& corners);

    // The projective mapping of the unit square onto the corners, in closed form.
    struct SquareMapping {
        double a, b, c, d, e, f, g, h;
        explicit SquareMapping(const Corners& corners);
        Math::PointF map(double s, double t) const;
    };

private:
    static double interpolated(const Image::GrayView& frame, bool inverted, double x, double y);
};

}  // namespace Barcode
}  // namespace AztecCore
