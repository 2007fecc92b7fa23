#pragma once

#include <cstdint>
#include <string>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

// Symbols, damaged symbols and frames shared by the camera tests.
namespace kavtest {

// Text that fills a good share of a symbol of zint size option `sizeOption`
// (1–4 compact layers, 5–36 full-range 1–32 layers); varied characters so
// that the encoder switches modes. Deterministic from the tag.
std::string payloadFor(int sizeOption, const std::string& tag);

// zint's symbol for the payload at the given size option; the test fails
// (ADD_FAILURE) and an empty symbol is returned when zint refuses.
ZintSymbol encodeForced(const std::string& payload, int sizeOption);

// Side length of the bull's-eye with its mode-message ring: modules up to this
// Chebyshev distance from the centre are not data.
int finderRadius(const ZintSymbol& symbol);
bool onReferenceGrid(const ZintSymbol& symbol, int x, int y);

// Inverts the outer module of `count` module pairs on the left side of the
// outermost data layer, spaced so that each lies in a different codeword.
ZintSymbol withFlippedCodewords(ZintSymbol symbol, int count);
// Replaces every data module (finder, mode message and reference grid kept)
// with a random one: far more damage than any check words can repair.
ZintSymbol withScrambledData(ZintSymbol symbol, std::uint32_t seed);
// A square of random modules with no finder pattern.
ZintSymbol randomModules(int size, std::uint32_t seed);

// The host path: a fresh reader from create() on the frame's bytes.
std::string recognizeFrame(const Frame& frame);

// Writes the frame to $KAV_DUMP_DIR/<name>.pgm when that variable is set, so
// that a failing case can be looked at.
void dumpFrameIfAsked(const Frame& frame, const std::string& name);

// True when $KAV_EXHAUSTIVE is set: the sweeps then cover every combination.
bool exhaustiveRun();

}  // namespace kavtest
