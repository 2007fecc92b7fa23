#include "core/barcode/CutOutTrial.h"

#include <algorithm>

namespace AztecCore {
namespace Barcode {

CutOutTrial::ModeMessage CutOutTrial::ModeMessage::of(const BarCode& record) {
    return ModeMessage{record.subtype, record.getL(), record.dataCodewords};
}

CutOutTrial::CutOutTrial(Centre c, double moduleSize) : centre(c), module(moduleSize) {}

bool CutOutTrial::worthRescaling() const {
    const double largest = centre == Centre::BullsEye ? largestModuleAroundBullsEye : largestModuleAroundRing;
    return module <= largest;  // false for a module that is not a number, too
}

// The first scale is always read.
bool CutOutTrial::readsScale(double pixels) {
    if (pixelsRead > 0.0) {
        if (!bullsEyeSeen && pixelsRead + pixels > pixelsToShowBullsEye) return false;
        if (pixelsRead + pixels > largestPixels) return false;
        if (dataFailuresInARow >= sameFailuresInARow) return false;
    }
    pixelsRead += pixels;
    return true;
}

bool CutOutTrial::takes(const ModeMessage& modeMessage) const {
    return modeMessages.empty() ||
           std::find(modeMessages.begin(), modeMessages.end(), modeMessage) != modeMessages.end();
}

// A read passed over read the data from a mode message of its own, which is not kept.
void CutOutTrial::noteFailure(const std::optional<ModeMessage>& modeMessage, bool readPassedOver) {
    if (!modeMessage) {
        dataFailuresInARow = 0;
        return;
    }
    bullsEyeSeen = true;
    ++dataFailuresInARow;
    if (!readPassedOver) modeMessages.push_back(*modeMessage);
}

}  // namespace Barcode
}  // namespace AztecCore
