#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/barcode/AztecSubtype.h"
#include "core/barcode/BarCode.h"

namespace AztecCore {
namespace Barcode {

// Decides, scale by scale, how far the photo pipeline reads a cut-out rescaled from 4
// down to 1, and which of its reads it takes. A cut-out around a real symbol shows a
// bull's-eye at once and is read at every scale until its data is read; busy pictures
// give many cut-outs around rings that only look like bull's-eyes, and those must cost
// little:
// - a cut-out centred on modules coarser than a few pixels is not rescaled at all: the
//   photo was read there at a resolution that rescaling does not improve on;
// - it is read on only when one of its first scales shows a bull's-eye (the first, and
//   the next ones while their rescaled images add up to a small budget);
// - it is given up when a dozen scales in a row read the mode message but not the data
//   (the same failure at every scale), or when its rescaled images reach a large budget;
// - a read is taken only when its mode message was read before at another scale of the
//   cut-out (or none was): a mode message read once from a garbled ring can state too many
//   data codewords, which the data's check still passes, since the codewords that follow
//   the data are check words of a stronger code, and the payload would come with garbage
//   after it. (The mode message read in the photo itself is no reference: where the data
//   failed there, the mode message was often misread too.)
class CutOutTrial {
public:
    // What the cut-out is centred on: a bull's-eye whose mode message was read, or a ring
    // that may be one.
    enum class Centre { BullsEye, Ring };

    // What a mode message says of the symbol's form and size.
    struct ModeMessage {
        AztecSubtype subtype = None;
        std::int32_t layers = 0;
        std::int32_t dataCodewords = 0;

        static ModeMessage of(const BarCode& record);
        bool operator==(const ModeMessage& other) const {
            return subtype == other.subtype && layers == other.layers && dataCodewords == other.dataCodewords;
        }
    };

    // Pixels per module of the bull's-eye or ring the cut-out is centred on beyond which
    // it is not rescaled.
    static constexpr double largestModuleAroundBullsEye = 4.0;
    static constexpr double largestModuleAroundRing = 3.0;
    // Rescaled pixels within which one of the first scales must show a bull's-eye.
    static constexpr double pixelsToShowBullsEye = 1 << 19;
    // Scales in a row that read the mode message but not the data before the cut-out is
    // given up, and the rescaled pixels it may cost in all.
    static constexpr int sameFailuresInARow = 12;
    static constexpr double largestPixels = 32.0 * (1 << 20);

    // module: pixels per module of what the cut-out is centred on.
    CutOutTrial(Centre centre, double module);

    // Whether the cut-out is rescaled at all.
    bool worthRescaling() const;
    // Called before each scale that fits, with its rescaled image's pixels: whether to
    // read it. False ends the trial.
    bool readsScale(double pixels);
    // Whether a read at the scale with this mode message is taken.
    bool takes(const ModeMessage& modeMessage) const;
    // A scale without a read taken; modeMessage is that of the bull's-eye found, if any.
    void noteFailure(const std::optional<ModeMessage>& modeMessage, bool readPassedOver);
    bool sawBullsEye() const { return bullsEyeSeen; }

private:
    Centre centre;
    double module;
    std::vector<ModeMessage> modeMessages;
    double pixelsRead = 0.0;
    bool bullsEyeSeen = false;
    int dataFailuresInARow = 0;
};

}  // namespace Barcode
}  // namespace AztecCore
