#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/image/GrayView.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// Locates a bull's-eye that a glare has partly washed out. Over the glare the central
// module and the rings near it are gone, so that no fill finds the centre and a fit of
// the rings' grey values is pulled towards the saturated patch, whose pixels read as
// light as the lightest ring. Here only what the glare left counts: the rings are
// compared module by module with their radial neighbours, a saturated module counts as
// nothing either way, and each difference is taken as a share of the pair's distance
// from white, which the glare's fading rim reduces as much as the difference. A search
// over centre positions, turns and module sizes around a seed finds where that pattern
// shows best (sampled along rays, at the nearest pixels); the best places are then
// refined, the square as a whole and then corner by corner.
class GlareBullsEye {
public:
    // Corners as BullsEyeFit keeps them: top-left, top-right, bottom-right, bottom-left,
    // standing for the module positions (-k, -k), (k, -k), (k, k), (-k, k) with k = 3
    // (compact) or 5 (full range).
    using Corners = std::array<Math::PointF, 4>;
    // Where the rings show: the central module's centre, the turn (radians, within a
    // quarter turn) and the module size in pixels of the square pattern that fits them.
    struct Place {
        Math::PointF centre;
        double turn;
        double module;
        double score;
    };

    // Pixels from this value on are saturated.
    static constexpr int saturated = 250;
    // At most this many places per seed and reach come out.
    static constexpr std::size_t maxPlaces = 2;

    // Whether saturated patches (a sample and its neighbours two pixels away all
    // saturated, at two samples at least of a sparse grid) lie within `reach` pixels of
    // p: only then is a glare in the way of a bull's-eye there. Scattered saturated
    // pixels (noise, texture) are no glare.
    static bool glareNear(const Image::GrayView& frame, const Math::PointF& p, double reach);

    // The module size of the pattern round p (in the frame): the lower quartile of the
    // whole dark and light runs along the row and the column through it, within `reach`
    // pixels and outside the saturated pixels; 0 when too few runs were seen.
    static double runModuleSize(const Image::GrayView& frame, const Math::PointF& p, int reach);

    // The places round `seed` (within three modules) where rings of about `moduleSize`
    // show best, by the compact's inner rings and by all six of the full range, at most
    // maxPlaces of each, best first; none where nothing shows rings. `inverted` reads
    // every unsaturated pixel v as 255 - v.
    static std::vector<Place> places(const Image::GrayView& frame, bool inverted, const Math::PointF& seed,
                                     double moduleSize);
    // Moved two modules along an axis or a diagonal, a bull's-eye's square rings keep
    // their shade out to the compact's reach everywhere but round the centre they left:
    // where a glare washed that out, a place found by the inner rings can lie two modules
    // off the true centre, away from the glare, and a full-range bull's-eye then reads as
    // a compact one there or not at all. Only the full range's outer rings tell the two
    // apart. The place two modules off `place` along its axes and diagonals where the
    // full range's rings show best, if they show better there than at `place` itself
    // (pairContrast out to ring six, balanced and spread); nothing otherwise.
    static std::vector<Place> hiddenCentres(const Image::GrayView& frame, bool inverted, const Place& place);
    // The corners of the bull's-eye at the place, in either form, refined by their
    // interpolated greys: first the square as a whole, then its corners; `balanced` as
    // pairContrast takes it.
    static Corners fitted(const Image::GrayView& frame, bool inverted, const Place& place, bool fullRange,
                          bool balanced);

    // How well the rings out to `reach` modules show through the corners, whose module
    // positions lie k modules from the centre: per module clear of the glare, the light
    // less the dark grey of it and its outer neighbour or (balanced) the mean of its inner
    // and outer ones, as a share of their distance from white. A glare's lift grows
    // towards the glare: balanced, it cancels to first order, which holds the rings' size
    // where they lie on one side of the glare; single pairs hold where few rings are left.
    // Spread, each module is sampled at five points round its centre.
    static double pairContrast(const Image::GrayView& frame, bool inverted, const Corners& corners, int k, int reach,
                               bool spreadSamples, bool balanced);
};

}  // namespace Barcode
}  // namespace AztecCore
