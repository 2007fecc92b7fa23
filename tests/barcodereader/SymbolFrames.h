#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/image/GrayBuf.h"
#include "support/ZintSymbol.h"

namespace kavtest {

// An upright symbol rendered axis-aligned with square modules of an integer
// size, optionally turned by quarter turns and mirrored, centred in a frame.
struct SymbolFrame {
    int width = 640;
    int height = 480;
    int moduleSize = 4;
    int quarterTurns = 0;   // clockwise, as seen in the image
    bool mirrored = false;  // flipped left to right before turning
    std::uint8_t dark = 30;
    std::uint8_t light = 220;
    int offsetX = 0;        // symbol centre relative to the frame centre
    int offsetY = 0;
};

// Module (x, y) of the symbol as placed (mirrored, then turned).
bool placedModule(const ZintSymbol& symbol, const SymbolFrame& frame, int x, int y);

std::unique_ptr<AztecCore::Image::GrayBuf> renderSymbol(const ZintSymbol& symbol, const SymbolFrame& frame);

}  // namespace kavtest
