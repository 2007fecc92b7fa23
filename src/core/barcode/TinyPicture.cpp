/*
 * Frames a small grey picture with its brightest value, scales it by a whole factor and maps
 * points found in the result back to the original. The enlarge step picks border and factor,
 * builds the frame, then repeats pixels or runs the binary resampler. The object keeps factor,
 * border and mode because toPicture has to undo exactly these.
 */
#include "core/barcode/TinyPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace AztecCore {
namespace Barcode {

using Image::GrayBuf;
using Image::GrayView;

namespace {

// Takes effect for shorter sides below 10: a side of 9 gives 9 * 2 / 5 = 3, so 4 is used.
constexpr int kSmallestBorder = 4;

// The border is this many fifths of the picture's shorter side wide.
constexpr int kBorderFifths = 2;

std::uint8_t brightestPixel(const GrayView& picture) {
    std::uint8_t brightest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) brightest = std::max(brightest, row[x]);
    }
    return brightest;
}

// The picture in the middle of a frame of its brightest value, border pixels wide.
GrayBuf bordered(const GrayView& picture, int border) {
    GrayBuf framed;
    const int w = picture.width() + 2 * border;
    framed.setSize(w, picture.height() + 2 * border);
    // Must follow setSize, since clear fills only the current image area.
    framed.clear(brightestPixel(picture));
    std::uint8_t* pixels = framed.getChannel()->pixels();
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y + border) * static_cast<std::size_t>(w) + border,
                    picture.row(y), static_cast<std::size_t>(picture.width()));
    return framed;
}

// Builds the first output row of each block by widening every source pixel, then copies that row
// factor - 1 times. With factor 3, source row 2 fills output rows 6 to 8.
void repeatPixels(const GrayBuf& source, int factor, GrayBuf& target) {
    const int w = source.getWidth();
    const int h = source.getHeight();
    const std::size_t targetWidth = static_cast<std::size_t>(w) * static_cast<std::size_t>(factor);
    target.setSize(w * factor, h * factor);
    const std::uint8_t* in = source.getChannel()->pixels();
    std::uint8_t* out = target.getChannel()->pixels();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* first = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(factor) * targetWidth;
        const std::uint8_t* row = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x)
            std::memset(first + static_cast<std::size_t>(x) * static_cast<std::size_t>(factor), row[x],
                        static_cast<std::size_t>(factor));
        for (int copy = 1; copy < factor; ++copy) std::memcpy(first + copy * targetWidth, first, targetWidth);
    }
}

}  // namespace

bool TinyPicture::isTiny(int width, int height) {
    return width > 0 && height > 0 && (width < smallestSide || height < smallestSide);
}

bool TinyPicture::isSmall(int width, int height) {
    return width > 0 && height > 0 && (width < smallSide || height < smallSide);
}

TinyPicture::TinyPicture(std::shared_ptr<const GrayBuf> image, int factor, int border, Resampling how)
    : enlarged(std::move(image)), scale(factor), margin(border), resampling(how) {}

std::optional<TinyPicture> TinyPicture::enlarge(const GrayView& picture, Resampling how) {
    // Also turns away empty pictures, so the divisors below are positive.
    if (!isSmall(picture.width(), picture.height())) return std::nullopt;
    const int shorter = std::min(picture.width(), picture.height());
    const int border = std::max(kSmallestBorder, shorter * kBorderFifths / 5);
    const int framedShorter = shorter + 2 * border;
    // In 64 bits, because the longer side has no upper limit here and adding the border could
    // overflow an int.
    const std::int64_t framedLonger = std::int64_t{std::max(picture.width(), picture.height())} + 2 * border;
    // Rounds up to reach enlargedSide, then caps by largestSide. A 20 x 20 picture gets border 8,
    // framed side 36 and factor 6 (216 pixels); at 20 x 600 the framed length 616 caps the factor
    // at 3.
    const int factor = static_cast<int>(std::min<std::int64_t>(
        std::max(2, (enlargedSide + framedShorter - 1) / framedShorter), largestSide / framedLonger));
    // Reached when the framed longer side exceeds 1024.
    if (factor < 2) return std::nullopt;
    GrayBuf framed = bordered(picture, border);
    auto image = std::make_shared<GrayBuf>();
    if (how == Resampling::Nearest) {
        repeatPixels(framed, factor, *image);
    } else {
        // The resampler fills the target at the size it already has, so the size must be set
        // first.
        image->setSize(framed.getWidth() * factor, framed.getHeight() * factor);
        image->resampleBinaryImage(&framed);
    }
    return TinyPicture(std::move(image), factor, border, how);
}

// Repeated pixels scale coordinates exactly. The resampler puts an edge between source
// pixels j - 1 and j at the first output pixel at or after (j - 0.5) * factor, half a
// pixel later than the exact place on average.
Math::PointF TinyPicture::toPicture(const Math::PointF& p) const {
    const double k = scale;
    // Points on the border come out negative or beyond the picture's far edge; they are not
    // clamped.
    if (resampling == Resampling::Nearest) return Math::PointF(p.x / k - margin, p.y / k - margin);
    // With factor 3, the edge before framed pixel 10 falls at 28.5 and shows at output pixel 29;
    // (29 - 0.5) / 3 + 0.5 gives 10 again, before the border is taken off.
    return Math::PointF((p.x - 0.5) / k + 0.5 - margin, (p.y - 0.5) / k + 0.5 - margin);
}

}  // namespace Barcode
}  // namespace AztecCore
