#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/Rotation.h"
#include "core/common/BitCyclicArray.h"
#include "support/ZintSymbol.h"

namespace kavtest {

// How an upright symbol appears in the image: turned `rotation` quarter turns
// clockwise, then, if mirrored, flipped left to right — the definition of the
// record's rotation and mirroring.
struct Orientation {
    AztecCore::Barcode::Rotation rotation = AztecCore::Barcode::Rot0;
    bool mirrored = false;
};

std::vector<Orientation> allOrientations();
std::string describe(const Orientation& orientation);

// Upright module (x, y) of the symbol that the image shows at (x, y).
std::pair<int, int> uprightModuleAt(int size, const Orientation& orientation, int x, int y);

// What the reader samples from a symbol shown in the given orientation.
AztecCore::Barcode::ModuleGrid sampleGrid(const ZintSymbol& symbol, const Orientation& orientation);
AztecCore::Common::BitCyclicArray sampleRing(const ZintSymbol& symbol, const Orientation& orientation);

// A record as the reader leaves it before the mode message is read.
AztecCore::Barcode::BarCode recordFor(const ZintSymbol& symbol);

// Upright module (dx, dy from the centre) of bit b of the mode message.
std::pair<int, int> modeMessageModule(const ZintSymbol& symbol, int bit);

// Upright module (x, y) of every data-layer bit, outermost layer first, in
// the symbology's own reading order.
std::vector<std::pair<int, int>> layerBitModules(const ZintSymbol& symbol);

// Flips one module of the upright symbol.
void flipModule(ZintSymbol& symbol, int x, int y);

// Corrupts the given codewords (0 = first codeword of the data area) by
// flipping the first bit of each.
void corruptCodewords(ZintSymbol& symbol, const std::vector<int>& codewords);

// Symbol encoding that must succeed; fails the running test otherwise.
ZintSymbol mustEncode(const std::vector<std::uint8_t>& payload, const AztecOptions& options);

std::vector<std::uint8_t> bytes(const std::string& text);

}  // namespace kavtest
