/*
 * Holds the size constants of Aztec symbols per layer count and copies one layer's set into a
 * record. The record's subtype picks the compact or the full-range tables, so it must be set
 * before setL; changing it later leaves the old constants in place. refLines then works from the
 * symbol size that setL stored.
 */
#include "core/barcode/BarCode.h"

#include <cstddef>

namespace AztecCore {
namespace Barcode {

const std::array<std::int32_t, 5> BarCode::cwCountCompact = {0, 17, 40, 51, 76};
const std::array<std::int32_t, 5> BarCode::cwBitsCompact = {0, 6, 6, 8, 8};
const std::array<std::int32_t, 5> BarCode::ssCompact = {0, 15, 19, 23, 27};
const std::array<std::int32_t, 5> BarCode::skipBitsCompact = {0, 2, 0, 0, 0};

// The count drops where codewords widen: 240 words of 8 bits at 8 layers, 230 of 10 bits at 9.
const std::array<std::int32_t, 33> BarCode::cwCountFull = {
    0,   21,  48,  60,  88,  120, 156, 196, 240, 230,  272,  316,  364,  416,  470,  528, 588,
    652, 720, 790, 864, 940, 1020, 920, 992, 1066, 1144, 1224, 1306, 1392, 1480, 1570, 1664};
const std::array<std::int32_t, 33> BarCode::cwBitsFull = {
    0, 6, 6, 8, 8, 8, 8, 8, 8, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
// A layer adds 4 modules, or 6 where a new pair of reference lines comes in, as from 31 to 37.
const std::array<std::int32_t, 33> BarCode::ssFull = {
    0,  19, 23, 27, 31,  37,  41,  45,  49,  53,  57,  61,  67,  71,  75,  79, 83,
    87, 91, 95, 101, 105, 109, 113, 117, 121, 125, 131, 135, 139, 143, 147, 151};
// Bits left over after whole codewords: 9 layers hold (112 + 16·9)·9 = 2304 bits, 230 words of 10
// take 2300, leaving 4.
const std::array<std::int32_t, 33> BarCode::skipBitsFull = {
    0, 2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 8, 8, 0, 4, 0, 8,
    8, 0, 4, 0, 8, 8, 0, 0, 8, 0, 0, 8, 0, 0, 8, 0};

BarCode::BarCode()
    : referenceGrid(),
      center(),
      corners(),
      bullsEyeBox{0, 0, 0, 0},
      subtype(None),
      rotation(Rot0),
      mirrored(false),
      dataCodewords(0),
      codewordBits(0),
      codewordCount(0),
      layers(0),
      symbolSize(0),
      skipBits(0) {}

namespace {

template <std::size_t N>
std::int32_t entryOrZero(const std::array<std::int32_t, N>& table, int l) {
    if (l < 0 || static_cast<std::size_t>(l) >= N) return 0;
    return table[static_cast<std::size_t>(l)];
}

}  // namespace

void BarCode::setL(int l) {
    // Kept even when the tables have no such entry, so a compact record given 5 reports 5 layers
    // with all constants 0.
    layers = l;
    if (subtype == Compact) {
        codewordBits = entryOrZero(cwBitsCompact, l);
        codewordCount = entryOrZero(cwCountCompact, l);
        symbolSize = entryOrZero(ssCompact, l);
        skipBits = entryOrZero(skipBitsCompact, l);
    } else {
        codewordBits = entryOrZero(cwBitsFull, l);
        codewordCount = entryOrZero(cwCountFull, l);
        symbolSize = entryOrZero(ssFull, l);
        skipBits = entryOrZero(skipBitsFull, l);
    }
}

int BarCode::refLines() const {
    if (subtype == Compact) return 0;
    // Lines lie 16 modules apart from the centre outwards, so each full 32 modules of width adds a
    // pair: size 31 gives 1, 37 gives 3, 151 gives 9. Size 0 also gives 1, since -1 / 32 truncates
    // to 0.
    return (symbolSize - 1) / 32 * 2 + 1;
}

}  // namespace Barcode
}  // namespace AztecCore
