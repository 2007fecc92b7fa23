#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace AztecCore {
namespace Image {
class RGBBuf;
}  // namespace Image
}  // namespace AztecCore

// Colour still photos for the photo and colour camera pipelines: a zint symbol on
// a light label placed anywhere in a cluttered scene.
namespace kavtest {

// 8-bit red, green, blue per pixel, row by row.
struct Photo {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // The outer corners of each symbol pasted in, as the frame synthesiser names
    // them (Frame::symbolCorners), in the photo's pixels.
    std::vector<std::array<FramePoint, 4>> symbolCorners{};

    std::uint8_t channel(int x, int y, int c) const {
        return rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(c)];
    }
};

// What the scene behind the label shows.
enum class PhotoScene {
    Clutter,   // coloured boxes, bars, strokes and lines of dashes
    Document,  // a printed page: paragraphs and a ruled table, on a desk's edge
    Desk,      // wood grain, papers with text, a keyboard, a phone, a mug seen from above
    Barcodes,  // other symbologies: bar codes, matrix codes with square finders
};

struct PhotoOptions {
    int width = 800;
    int height = 600;
    // Where the symbol's central module lies, in pixels.
    double centreX = 200.0;
    double centreY = 150.0;
    double moduleSize = 4.0;
    double rotation = 0.0;
    double blur = 0.0;
    double noise = 2.0;
    // Coloured boxes, bars and lines of dashes behind the label.
    bool clutter = true;
    std::uint32_t seed = 1;
    PhotoScene scene = PhotoScene::Clutter;
    // A dark label with light modules, as a dark-mode screen shows the symbol.
    bool inverted = false;
};

// The scene with the symbol on its label; without a symbol (null) only the scene.
Photo renderPhoto(const ZintSymbol* symbol, const PhotoOptions& options);
// Pastes one more symbol on its label into the photo, where the options put it (the
// scene and noise options are not used).
void addSymbol(Photo& photo, const ZintSymbol& symbol, const PhotoOptions& options);
// The symbol with every module farther than `keep` modules from the centre (in
// either direction) replaced by a random one: the bull's-eye and mode message stay
// readable, the data is beyond repair.
ZintSymbol scrambledBeyond(ZintSymbol symbol, int keep, std::uint32_t seed);

Photo uniformPhoto(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// A grey frame as a colour photo (red = green = blue).
Photo photoOfFrame(const Frame& frame);

// Loads the photo into a colour image.
void loadPhoto(const Photo& photo, AztecCore::Image::RGBBuf& image);
// The photo's pixels as they are in a colour image.
Photo photoOf(const AztecCore::Image::RGBBuf& image);

}  // namespace kavtest
