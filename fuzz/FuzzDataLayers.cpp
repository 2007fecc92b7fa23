// AztecCore::Barcode::AztecDecoder::readModules on any module grid and symbol record.
//
// Input: form, layers, data codewords (16 bits, signed), rotation, flags, an
// extra byte, then the grid's modules column by column (grid[x][y], x outer).
// The record takes its layer constants from setL() as the reader leaves it;
// flags bit 1 then overwrites one of those constants with the extra byte,
// and flags bit 2 makes the grid a different size from the symbol, so that
// inconsistent records and short grids are tried as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"

namespace {

using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Barcode::Rotation;

constexpr int kMaxGridSide = 160;

// Mostly the three forms; now and then any value of the underlying type.
AztecSubtype formOf(std::uint8_t v) {
    return static_cast<AztecSubtype>(v & 0x80 ? static_cast<std::int8_t>(v) : v % 3);
}
Rotation rotationOf(std::uint8_t v) {
    return static_cast<Rotation>(v & 0x80 ? static_cast<std::int8_t>(v) : v % 4);
}

void overwriteConstant(BarCode& record, std::uint8_t which, std::int32_t value) {
    switch (which % 4) {
        case 0: record.codewordBits = value; break;
        case 1: record.codewordCount = value; break;
        case 2: record.symbolSize = value; break;
        default: record.skipBits = value; break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavfuzz::FuzzInput in(data, size);
    BarCode record;
    record.subtype = formOf(in.byte());
    const auto layers = static_cast<std::int8_t>(in.byte());
    record.setL(layers);
    record.dataCodewords = in.s16();
    record.rotation = rotationOf(in.byte());
    const std::uint8_t flags = in.byte();
    const std::uint8_t extra = in.byte();
    record.mirrored = (flags & 1) != 0;
    if (flags & 2) overwriteConstant(record, flags >> 4, static_cast<std::int8_t>(extra));

    int side = record.SS();
    if (flags & 4) side = extra;
    if (side < 0 || side > kMaxGridSide) return 0;
    const auto n = static_cast<std::size_t>(side);
    ModuleGrid grid(n, std::vector<bool>(n));
    for (std::size_t x = 0; x < n; ++x)
        for (std::size_t y = 0; y < n; ++y) grid[x][y] = in.bit(x * n + y);

    const std::unique_ptr<std::vector<std::uint8_t>> payload = AztecCore::Barcode::AztecDecoder::readModules(&record, &grid);
    (void)payload;
    return 0;
}
