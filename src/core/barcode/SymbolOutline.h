#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/image/GrayView.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// The outer edges of a symbol of side × side modules, found along rays across each side
// of where a mapping puts the symbol, for when that mapping is off by a module or two
// (the bull's-eye's corners located under a glare). Each ray, from inside the symbol out
// past its edge, ends its last dark run at the edge when the outermost module there is
// dark, or further inside when it is light; the edge of a side is the line that most of
// the outermost ends lie on and hardly any lie far beyond. Rays saturated beyond their
// last dark run or without contrast take no part. Everything is measured in the mapping's module space
// (origin at the centre of the central module), where the outer edges lie at ±side / 2.
class SymbolOutline {
public:
    SymbolOutline() = delete;

    // An edge in module space: depth = offset + slope · along, depth counted outwards
    // from the centre and along the side's module positions.
    struct Edge {
        double offset;
        double slope;
    };
    // One measured end of a ray: along the side, depth outwards.
    struct End {
        double along;
        double depth;
    };

    // The symbol's corners (top-left, top-right, bottom-right, bottom-left in module
    // space, as the mapping's (-h, -h), (h, -h), (h, h), (-h, h) with h = side / 2) where
    // the image puts them; none when a side's edge cannot be found, or when opposite edges
    // lie farther from a side apart than 3 modules or 12 % of the side (clutter, a symbol
    // much larger or smaller).
    // Samples are read as the data's are, from the frame as it is (beyond it: light).
    static std::optional<std::array<Math::PointF, 4>> corners(const Image::GrayView& frame,
                                                              const Math::Transformation& mapping, int side);
    // The edge that most ends lie on (within a quarter of a module) and few lie beyond (by
    // more than 0.15 modules; a sixth of those on it at most, for clutter close by): the
    // outermost of the lines the ends suggest, as the ends of light outer modules lie a
    // module inside. It leans by 0.3 modules per module at most; none when fewer than
    // minimum ends agree.
    static std::optional<Edge> outerEdge(const std::vector<End>& ends, int minimum);
    // Where the last dark run of a ray's samples ends, in samples from the first (between
    // two samples where it crosses the middle of the extremes of the ray's unsaturated
    // samples); none when a sample beyond it is saturated, the ray has no contrast or it
    // ends dark.
    static std::optional<double> lastDarkEnd(const std::vector<int>& samples);
};

}  // namespace Barcode
}  // namespace AztecCore
