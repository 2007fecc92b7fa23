#pragma once

#include <array>
#include <cstdint>

#include "core/barcode/AztecSubtype.h"
#include "core/barcode/Rotation.h"
#include "core/barcode/SymbolContent.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {

// The record of one Aztec symbol under recognition: where it lies in the image
// (written by the reader) and what its mode message says (written by the
// decoder), with the per-layer constants of its size.
class BarCode {
public:
    BarCode();

    // Image positions of the reference-grid crossings; [10][10] is the centre,
    // [10 + i][10 + j] lies 16·i modules along the symbol's x axis and 16·j
    // along its y axis from it.
    std::array<std::array<Math::PointF, 20>, 20> referenceGrid;
    Math::PointF center;
    // Centres of the corner modules of the bull's-eye's outermost light ring:
    // top-left, top-right, bottom-right, bottom-left as seen in the image.
    std::array<Math::PointF, 4> corners;
    std::array<std::int32_t, 4> bullsEyeBox;  // left, right, top, bottom
    AztecSubtype subtype;
    Rotation rotation;
    bool mirrored;
    std::int32_t dataCodewords;
    std::int32_t codewordBits;
    std::int32_t codewordCount;
    std::int32_t layers;
    std::int32_t symbolSize;
    std::int32_t skipBits;
    // The mode message marks a reader-initialisation (programming) symbol.
    bool readerInit = false;
    // A rune: a compact core whose mode ring carries a value of 0 … 255
    // (runeValue) and no data layers follow.
    bool rune = false;
    std::int32_t runeValue = 0;
    // What the message says beyond its bytes, filled by the data decoding.
    SymbolContent content;
    // Codewords corrected by the latest successful data correction of this record.
    std::int32_t correctedCodewords = 0;
    // Read as light modules on dark (polarity reversed).
    bool inverted = false;
    // Words of the mode message that its correction repaired.
    std::int32_t modeCorrections = 0;
    // The mode message's correction took every check word it has (three words of a
    // full-range message): none was left over to confirm it, so only the data's check
    // words can.
    bool modeWithoutSpare = false;
    // The mode message was solved around a glare with one check word over its erased and
    // repaired words: that one agreeing is thin evidence, so the data's check words must
    // confirm the message too (they refute one that names several data codewords too many).
    bool modeOneCheckOver = false;

    int B() const { return codewordBits; }
    int C_w() const { return codewordCount; }
    int C_b() const {
        return wrap32(static_cast<std::uint32_t>(codewordCount) * static_cast<std::uint32_t>(codewordBits));
    }
    int K() const {
        return wrap32(static_cast<std::uint32_t>(codewordCount) - static_cast<std::uint32_t>(dataCodewords));
    }
    int SS() const { return symbolSize; }
    int S_b() const { return skipBits; }
    int getL() const { return layers; }
    // Sets the layer count and copies that count's constants from the table of
    // the record's subtype (compact, or full-range for any other subtype). A
    // count outside the table sets the constants to 0.
    void setL(int l);
    // Reference-grid lines in each direction, the central one included (0 for compact).
    int refLines() const;

    // Per-layer constants, indexed by the layer count (entry 0 unused).
    static const std::array<std::int32_t, 5> cwCountCompact;
    static const std::array<std::int32_t, 5> cwBitsCompact;
    static const std::array<std::int32_t, 5> ssCompact;
    static const std::array<std::int32_t, 5> skipBitsCompact;
    static const std::array<std::int32_t, 33> cwCountFull;
    static const std::array<std::int32_t, 33> cwBitsFull;
    static const std::array<std::int32_t, 33> ssFull;
    static const std::array<std::int32_t, 33> skipBitsFull;

private:
    // Products and differences of the public fields wrap like 32-bit ints
    // instead of overflowing.
    static int wrap32(std::uint32_t v) { return static_cast<std::int32_t>(v); }
};

}  // namespace Barcode
}  // namespace AztecCore
