#pragma once

#include "core/image/GrayView.h"

namespace AztecCore {
namespace Barcode {

// For the reading of an inverted symbol's data the reader looks at the inverted copy of
// its frame, in which the symbol reads as a normal one; both come back afterwards.
class ViewScope {
public:
    ViewScope(Image::GrayView& frame, bool& inverted, const Image::GrayView& view)
        : frame(frame), inverted(inverted), savedFrame(frame), savedInverted(inverted) {
        frame = view;
        inverted = false;
    }
    ~ViewScope() {
        frame = savedFrame;
        inverted = savedInverted;
    }
    ViewScope(const ViewScope&) = delete;
    ViewScope& operator=(const ViewScope&) = delete;

private:
    Image::GrayView& frame;
    bool& inverted;
    const Image::GrayView savedFrame;
    const bool savedInverted;
};

}  // namespace Barcode
}  // namespace AztecCore
