/*
 * Draws an ideal symbol into a grey frame by working backwards: each pixel of the symbol's square
 * is traced to the module placed there, and that module's place in the unturned symbol decides
 * dark or light. Pixels outside the square keep the light level.
 */
#include "barcodereader/SymbolFrames.h"

#include <vector>

namespace kavtest {

bool placedModule(const ZintSymbol& symbol, const SymbolFrame& frame, int x, int y) {
    const int last = symbol.size - 1;
    // Undo the clockwise quarter turns, then the mirroring.
    for (int t = 0; t < ((frame.quarterTurns % 4) + 4) % 4; ++t) {
        // Both new coordinates need the old pair, hence the temporaries. In a 15-module symbol
        // turned once, placed module (14, 0) comes from (0, 0): the top left corner has moved to
        // the top right.
        const int ux = y;
        const int uy = last - x;
        x = ux;
        y = uy;
    }
    if (frame.mirrored) x = last - x;
    return symbol.dark(x, y);
}

std::unique_ptr<AztecCore::Image::GrayBuf> renderSymbol(const ZintSymbol& symbol, const SymbolFrame& frame) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                                     frame.light);
    const int side = symbol.size * frame.moduleSize;
    // The centre of the central module lands on the frame centre (plus offset).
    const int half = (symbol.size / 2) * frame.moduleSize + frame.moduleSize / 2;
    // For 15 modules of 4 pixels half is 7 × 4 + 2 = 30, so in a 640-pixel frame the symbol starts
    // at column 290.
    const int left = frame.width / 2 + frame.offsetX - half;
    const int top = frame.height / 2 + frame.offsetY - half;
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            const int fx = left + px;
            const int fy = top + py;
            // An offset may push the symbol over the frame's edge; that part is clipped.
            if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
            if (placedModule(symbol, frame, px / frame.moduleSize, py / frame.moduleSize))
                pixels[static_cast<std::size_t>(fy) * static_cast<std::size_t>(frame.width) +
                       static_cast<std::size_t>(fx)] = frame.dark;
        }
    }
    return std::make_unique<AztecCore::Image::GrayBuf>(pixels, frame.width, frame.height);
}

}  // namespace kavtest
