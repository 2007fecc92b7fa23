#pragma once

#include <cstdint>
#include <memory>

#include "core/barcode/BarCode.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"

namespace AztecCore {
namespace Barcode {

// The axis-aligned part of the image around a record's symbol that the photo pipeline
// cuts out and rescales. Its unit is the mean side of the bull's-eye's corner square
// over 10 (the module of a full-range bull's-eye, 0.6 modules of a compact one); it
// spans 100 units around the centre, or, when the record's mode message gives the
// symbol's size, the symbol in any turn with a margin round it if that is more, so
// that the largest full-range symbols fit.
class SymbolCutOut {
public:
    struct Box {
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
    };

    // Units across a cut-out whatever the symbol's size.
    static constexpr double defaultUnits = 100.0;
    // Modules of margin on each side of a symbol of known size.
    static constexpr double marginModules = 5.0;

    // The box in image pixels; a negative or zero size where the corners are not
    // usable (not found, or degenerate).
    static Box box(const BarCode& record);
    // Pixels per module of the record's bull's-eye as its corners and form have it.
    static double moduleSize(const BarCode& record);
    // The frame's pixels in the box, 255 where it lies beyond the frame (or the frame is
    // not valid); empty for an empty box or one of more than maxPixels.
    static std::unique_ptr<Image::GrayBuf> copy(const Image::GrayView& frame, const Box& box);
    // Largest cut-out handed out; beyond it the geometry is garbage.
    static constexpr std::int64_t maxPixels = std::int64_t{1} << 26;

private:
    static double units(const BarCode& record);
};

}  // namespace Barcode
}  // namespace AztecCore
