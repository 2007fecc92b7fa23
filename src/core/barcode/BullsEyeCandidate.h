#pragma once

#include "core/barcode/AztecSubtype.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// A place in a frame where a bull's-eye seems to be, as the whole-frame scan found it.
struct BullsEyeCandidate {
    // Which way round the bull's-eye's colours are.
    enum class Polarity {
        DarkCentre,   // dark centre module on light rings: a printed symbol
        LightCentre,  // light centre on dark: an inverted symbol (screens in dark mode)
    };

    // Centre of the central module in image pixels; the centre of pixel (x, y) is at (x, y).
    Math::PointF centre;
    // Estimated side of one module, in pixels.
    double moduleSize = 0.0;
    Polarity polarity = Polarity::DarkCentre;
    // Compact (4 rings around the centre) or FullRange (6), None when the rings did not tell.
    AztecSubtype form = None;
    // How regular the rings were, 0 (barely) to 1 (perfectly).
    double score = 0.0;
};

}  // namespace Barcode
}  // namespace AztecCore
