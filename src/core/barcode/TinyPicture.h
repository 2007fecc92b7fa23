#pragma once

#include <memory>
#include <optional>

#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// A picture too small for the search (a symbol of one pixel per module with no margin,
// a thumbnail), enlarged so that it can be read as usual: a light border round it, two
// fifths of its shorter side wide, and then every pixel made into factor x factor
// pixels, so that modules of one pixel become several. The border gives a symbol
// without a quiet zone the light margin that the search expects (a narrow one lets the
// margin round a small symbol pass for rings of a larger bull's-eye).
class TinyPicture {
public:
    // Pictures with a side below this are tiny: the photo finder needs one 64-pixel block.
    static constexpr int smallestSide = 64;
    // Pictures whose shorter side is below this are small: the search's windows, a sixth
    // of the shorter side, do not hold a bull's-eye of a few pixels per module. Only
    // small pictures are enlarged.
    static constexpr int smallSide = 128;
    // The enlarged picture's shorter side reaches at least this, its longer side at most
    // largestSide: a long strip is enlarged less, or not at all.
    static constexpr int enlargedSide = 192;
    static constexpr int largestSide = 2048;

    // How the bordered picture is enlarged: each pixel repeated, or edges kept sharp by
    // the binary resampler.
    enum class Resampling { Nearest, Binary };

    // Whether a picture of this size (not empty) has a side below smallestSide.
    static bool isTiny(int width, int height);
    // Whether a picture of this size (not empty) has its shorter side below smallSide.
    static bool isSmall(int width, int height);

    // The picture with its border, enlarged at least twice; nothing for a picture that is
    // not small or too long to be enlarged twice within largestSide.
    static std::optional<TinyPicture> enlarge(const Image::GrayView& picture, Resampling resampling);

    // The enlarged picture; it is never changed, so readers may share it.
    const std::shared_ptr<const Image::GrayBuf>& image() const { return enlarged; }
    int factor() const { return scale; }
    int border() const { return margin; }
    // A point of the enlarged picture (pixel (x, y) covering x ... x + 1) in the original.
    Math::PointF toPicture(const Math::PointF& p) const;

private:
    TinyPicture(std::shared_ptr<const Image::GrayBuf> image, int factor, int border, Resampling resampling);

    std::shared_ptr<const Image::GrayBuf> enlarged;
    int scale;
    int margin;
    Resampling resampling;
};

}  // namespace Barcode
}  // namespace AztecCore
