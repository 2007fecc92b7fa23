#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ZintSymbol.h"

namespace kavtest {

// A position in a frame: (0, 0) is the top-left corner of the top-left pixel,
// and pixel (x, y) covers x ... x + 1 and y ... y + 1.
struct FramePoint {
    double x = 0.0;
    double y = 0.0;
};

// One grey camera frame: 8-bit luminance, row by row, top row first.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    // Where the renderer put the outer corners (the outer edges of the outermost
    // modules) of the symbol as zint drew it, upright and unmirrored: its top-left,
    // top-right, bottom-right and bottom-left corner, wherever mirroring and turning
    // took them. All (0, 0) in frames without a symbol.
    std::array<FramePoint, 4> symbolCorners{};

    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// How a symbol is put in front of the simulated camera. Angles are in degrees.
struct FrameOptions {
    int width = 640;
    int height = 480;
    // Position of the symbol's central module relative to the frame centre, in pixels.
    double offsetX = 0.0;
    double offsetY = 0.0;
    // Pixels per module at the symbol centre.
    double moduleSize = 4.0;
    // In-plane turn, clockwise as seen in the image.
    double rotation = 0.0;
    // Perspective: the symbol plane turns about the image's horizontal axis
    // (positive tiltX: the top edge leans away from the camera) and its
    // vertical axis (positive tiltY: the right edge leans away).
    double tiltX = 0.0;
    double tiltY = 0.0;
    // Flip the symbol left to right before it is placed.
    bool mirrored = false;
    double dark = 30.0;
    double light = 220.0;
    // Grey level beyond the quiet zone; the light level when not given.
    std::optional<double> background;
    // Light margin around the symbol, in modules.
    int quietZone = 4;
    // Gaussian blur sigma in pixels (0 = sharp).
    double blur = 0.0;
    // Gaussian noise sigma in grey levels.
    double noise = 0.0;
    // Illumination falls by this fraction of each level from one side of the
    // frame to the other, along gradientAngle (0 = left to right).
    double gradient = 0.0;
    double gradientAngle = 0.0;
    // Sub-samples per pixel side; edges come out anti-aliased like a camera's.
    int supersampling = 4;
    std::uint32_t seed = 1;

    // Light modules on dark, as a dark-mode screen shows a symbol: dark and
    // light swap for the modules and the quiet zone; the background beyond the
    // quiet zone (when not given) is then the dark level.
    bool inverted = false;
    // A hard shadow edge across the symbol plane: the straight line at
    // shadowOffset modules from the central module along the direction
    // shadowAngle (0 = towards +u, clockwise on the upright symbol) bounds the
    // shadow, which lies on the far side of the line; its light is multiplied
    // by shadowFactor (1 = no shadow).
    double shadowFactor = 1.0;
    double shadowAngle = 0.0;
    double shadowOffset = 0.0;
    // A specular highlight on the symbol plane: a soft disc centred at
    // (glareU, glareV) modules from the central module, saturated (at
    // glareStrength 1: level 255) out to glareRadius modules and fading to
    // nothing over a further half radius. The sensor saturates after the
    // noise, so the saturated part is 255 exactly. Radius 0 = no glare.
    double glareU = 0.0;
    double glareV = 0.0;
    double glareRadius = 0.0;
    double glareStrength = 1.0;
};

// Renders the module matrix through the perspective and distortions of the options.
Frame renderFrame(const ZintSymbol& symbol, const FrameOptions& options);

Frame uniformFrame(int width, int height, std::uint8_t level);
// Independent uniformly distributed grey values, deterministic from the seed.
Frame noiseFrame(int width, int height, std::uint32_t seed);

// --- Crops, tiny pictures and scenes -------------------------------------

// The options with the frame cropped to the symbol plus marginModules modules
// of quiet zone on every side: the frame is the bounding box of that square as
// the options' turn and tilt show it, the symbol centred in it. With no turn or
// tilt and a whole number of pixels per module the frame is exactly
// (size + 2 margin) x module size pixels square.
FrameOptions flushCrop(const ZintSymbol& symbol, FrameOptions options, int marginModules);
// A generated picture at one pixel per module with no margin: sharp, noiseless,
// upright, one pixel per module (a 15-module compact symbol gives 15 x 15 px).
FrameOptions tinyPicture(const ZintSymbol& symbol);
// Radius in modules of the glare disc that covers `share` (0–1) of the symbol's area.
double glareRadiusFor(const ZintSymbol& symbol, double share);

// The symbol rendered over a textured backdrop: the backdrop shows wherever the
// symbol and its quiet zone do not (edges anti-aliased), then the options'
// blur, illumination, noise and glare act on the whole frame. The frame takes
// the backdrop's size.
Frame renderFrameOver(const ZintSymbol& symbol, const FrameOptions& options, const Frame& backdrop);

// Scenes without a symbol, deterministic from the seed.
// Uniform noise blurred with a Gaussian of the given sigma and stretched back to 0–255.
Frame blurredNoiseFrame(int width, int height, double sigma, std::uint32_t seed);
// A fake bull's-eye: `rings` square rings of one module's width round a dark
// centre module, alternately dark and light, with no mode message (the ring
// where one would be is plain). As a module matrix for renderFrame.
ZintSymbol concentricSquares(int rings);
// Paper with paragraphs of text-like dashes and a ruled table with text in its cells.
Frame officeScene(int width, int height, std::uint32_t seed);

// Binary PGM (P5). Return false when the file cannot be written or read.
bool writePgm(const std::string& path, const Frame& frame);
bool readPgm(const std::string& path, Frame& frame);

}  // namespace kavtest
