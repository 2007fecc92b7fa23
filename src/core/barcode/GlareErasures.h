#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/ModuleSampler.h"

namespace AztecCore {
namespace Barcode {

class BarCodeReader;

// The data of a symbol that a glare washed out in part. A saturated module says nothing
// about its colour, and deciding it light makes every dark one there an error that costs
// two check words; named as unknown, its codeword is an erasure that costs one. The
// modules at the glare's rim, half washed out, are next in doubt. A glare over the
// bull's-eye also leaves its corners, and so the mapping, off by a module or two: the
// symbol is then sampled once more through its own outer edges (SymbolOutline).
class GlareErasures {
public:
    using GreyGrid = ModuleSampler::GreyGrid;

    GlareErasures() = delete;

    // Whether any of the symbol's modules [x + o][y + o], x, y = 0 … n - 1, is saturated.
    static bool anySaturated(const GreyGrid& grey, int o, int n);
    // The symbol's saturated modules and those within reach modules of one (along rows,
    // columns and diagonals), [x][y] as the decided grid.
    static ModuleGrid washedOut(const GreyGrid& grey, int o, int n, int reach);
    // The payload read with the saturated modules as erasures, then with their rims too,
    // each from the decided modules and from the ratio decisions of the same greys
    // (AztecDecoder::readModulesWithErasures); null when the symbol has no saturated
    // module or none of these readings decodes with check words to spare.
    static std::unique_ptr<std::vector<std::uint8_t>> readSampled(BarCode& barcode, const GreyGrid& grey, int o,
                                                                  int n, const ModuleGrid& decided);
    // readSampled on the reader's sampling, then, for a symbol sampled through one
    // mapping (compact, or full-range with one reference line), through the mapping of
    // its outer edges: read as it is and with erasures. The reader's record, mapping and
    // count of corrections are put back when nothing reads.
    static std::unique_ptr<std::vector<std::uint8_t>> read(BarCodeReader& reader, BarCode& barcode,
                                                           const GreyGrid& grey, int o, int n,
                                                           const ModuleGrid& decided);

    // Check words that every reading leaves unused beyond its erasures and errors.
    static constexpr int spare = 3;
};

}  // namespace Barcode
}  // namespace AztecCore
