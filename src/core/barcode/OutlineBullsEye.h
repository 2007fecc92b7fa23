#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/barcode/AztecSubtype.h"
#include "core/barcode/GlareBullsEye.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// The bull's-eye placed by the symbol's outline. A glare over the bull's-eye leaves too
// little of its rings for their corners to be fitted to a module: the mode ring is then
// sampled beside its modules wherever the fit drifted. The symbol's outer edges usually
// lie clear of a glare over its middle, and the central module lies at the middle of
// them: given the symbol's side in modules, the outline puts the mode ring to a fraction
// of a module. The side is not known before the mode message is read, so each side of
// about the extent the place's rings suggest is tried, and a mode message read through
// an outline counts only where it names that very side (ModeRing::Acceptance).
class OutlineBullsEye {
public:
    OutlineBullsEye() = delete;

    using Corners = GlareBullsEye::Corners;
    // A bull's-eye as the outline of a symbol of `side` modules puts it: its corners as
    // BullsEyeFit keeps them (module positions ±3, compact, or ±5, full range) and its
    // central module's centre.
    struct Fit {
        Corners corners;
        Math::PointF centre;
        AztecSubtype form;
        int side;
    };

    // Module steps out from the place that the extent search looks at, at most.
    static constexpr int farthest = 80;
    // The outline's side may be this much larger or smaller than the extent's (the
    // place's module size is an estimate off by up to a sixth).
    static constexpr double sideRatio = 1.25;

    // The fits of every side of either form about the place's extent whose outline the
    // frame shows; none when the extent or no outline is found.
    static std::vector<Fit> fits(const Image::GrayView& frame, const GlareBullsEye::Place& place);
    // The symbol's side in modules of the place as the place's module size measures it:
    // along each of its four axes, the last module with a dark sample across a band of
    // the place's width before three wholly light ones; saturated samples tell nothing.
    // None where an axis leaves the frame or finds no end.
    static std::optional<double> extent(const Image::GrayView& frame, const GlareBullsEye::Place& place);
    // The sides of a form within sideRatio of an extent, smallest first.
    static std::vector<int> sidesAbout(AztecSubtype form, double extent);
    // The mapping of the place's module space (origin at its centre, axes along its turn,
    // one unit a module) into the frame.
    static Math::Transformation placeMapping(const GlareBullsEye::Place& place);
};

}  // namespace Barcode
}  // namespace AztecCore
