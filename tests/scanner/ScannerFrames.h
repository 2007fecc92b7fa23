#pragma once

#include <cstdint>
#include <string>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

// Symbols and scenes for the bull's-eye scanner's tests and benchmark.
namespace kavtest {

// zint's symbol of size option `sizeOption` (1–4 compact layers, 5–36 full-range 1–32
// layers), filled to about four fifths with varied text that depends on the tag.
ZintSymbol filledSymbol(int sizeOption, const std::string& tag);

// The centre of the symbol's central module in the frame, in the scanner's coordinates
// (the centre of pixel (x, y) at (x, y)).
double symbolCentreX(const FrameOptions& options);
double symbolCentreY(const FrameOptions& options);

// The frame with every grey value v replaced by 255 - v: a light-on-dark rendering.
Frame inverted(Frame frame);
// Separable Gaussian blur with clamped edges.
Frame blurred(const Frame& frame, double sigma);
// Gaussian noise of `sigma` grey levels added, deterministic from the seed.
Frame withNoise(Frame frame, double sigma, std::uint32_t seed);
// Every pixel the darker of the two frames' (of the same size): symbols rendered on the
// same light background into separate frames, put into one.
Frame darkerOf(const Frame& a, const Frame& b);
// The scene with the pixels of `symbol` (a frame of the same size) pasted over it within
// `radius` pixels of (x, y): a symbol with its quiet zone on a busy background.
Frame pasted(Frame scene, const Frame& symbol, double x, double y, double radius);
// A saturated soft disc of `radius` pixels around (x, y), as glare off a glossy surface.
Frame withGlare(Frame frame, double x, double y, double radius);

// Scenes without a symbol.
// Noise blurred to a texture (paper, cloth, an out-of-focus background).
Frame texturedFrame(int width, int height, double sigma, std::uint32_t seed);
// Lines of words of blocky letters, `lineHeight` pixels tall, dark on light ground.
Frame textFrame(int width, int height, int lineHeight, std::uint32_t seed);
// Squares of `cell` pixels alternating dark and light.
Frame checkerboardFrame(int width, int height, int cell);
// Dark lines two pixels wide every `spacing` pixels both ways, as a table.
Frame gridFrame(int width, int height, int spacing);
// Dark and light stripes of `width` pixels, slanted by `slope` pixels per row.
Frame stripeFrame(int width, int height, int stripe, int slope);

}  // namespace kavtest
