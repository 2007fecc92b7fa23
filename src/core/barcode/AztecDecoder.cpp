#include "core/barcode/AztecDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/barcode/ModeWordDecoder.h"
#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/GenericGFPoly.h"
#include "reedsolomon/IllegalArgumentException.h"
#include "reedsolomon/IllegalSymbolException.h"
#include "reedsolomon/ReedSolomonDecoder.h"
#include "reedsolomon/ReedSolomonException.h"

namespace AztecCore {
namespace Barcode {

using Common::BitCyclicArray;
using Aztec::ReedSolomon::GenericGF;
using Aztec::ReedSolomon::ReedSolomonDecoder;

namespace {

// Control codes of the character tables.
constexpr std::int32_t kLatchUpper = -85;  // 'U'
constexpr std::int32_t kLatchLower = -76;  // 'L'
constexpr std::int32_t kLatchMixed = -77;  // 'M'
constexpr std::int32_t kLatchPunct = -80;  // 'P'
constexpr std::int32_t kLatchDigit = -68;  // 'D'
constexpr std::int32_t kShiftUpper = -117; // 'u'
constexpr std::int32_t kShiftPunct = -112; // 'p'
constexpr std::int32_t kBinaryShift = -98; // 'b'
constexpr std::int32_t kFlag = -70;        // 'F'
constexpr std::int32_t kCrLf = -49;        // '1'
constexpr std::int32_t kFullStopSpace = -50;
constexpr std::int32_t kCommaSpace = -51;
constexpr std::int32_t kColonSpace = -52;

constexpr std::uint8_t kGroupSeparator = 29;

}  // namespace

const std::array<std::int32_t, 32> AztecDecoder::tabU = {
    kShiftPunct, 32, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78,
    79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, kLatchLower, kLatchMixed, kLatchDigit, kBinaryShift};
const std::array<std::int32_t, 32> AztecDecoder::tabL = {
    kShiftPunct, 32, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
    111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, kShiftUpper, kLatchMixed, kLatchDigit, kBinaryShift};
const std::array<std::int32_t, 32> AztecDecoder::tabM = {
    kShiftPunct, 32, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 27,
    28, 29, 30, 31, 64, 92, 94, 95, 96, 124, 126, 127, kLatchLower, kLatchUpper, kLatchPunct, kBinaryShift};
const std::array<std::int32_t, 32> AztecDecoder::tabP = {
    kFlag, 13, kCrLf, kFullStopSpace, kCommaSpace, kColonSpace, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 58, 59, 60, 61, 62, 63, 91, 93, 123, 125, kLatchUpper};
const std::array<std::int32_t, 16> AztecDecoder::tabD = {
    kShiftPunct, 32, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 44, 46, kLatchUpper, kShiftUpper};

// ---------------------------------------------------------------- bit words

std::vector<int> AztecDecoder::bits2Ints(const BitCyclicArray* bits, int offset, int count, int width) {
    std::vector<int> words;
    if (bits == nullptr || count <= 0) return words;
    words.reserve(static_cast<std::size_t>(count));
    int position = offset;
    for (int k = 0; k < count; ++k) words.push_back(extractInt(bits, position, width));
    return words;
}

void AztecDecoder::ints2Bits(const std::vector<int>& words, int count, int width, BitCyclicArray* bits) {
    if (bits == nullptr) return;
    const int n = count < static_cast<int>(words.size()) ? count : static_cast<int>(words.size());
    for (int k = 0; k < n; ++k) {
        const auto word = static_cast<std::uint32_t>(words[static_cast<std::size_t>(k)]);
        for (int i = 0; i < width; ++i) bits->set(k * width + i, ((word >> (width - 1 - i)) & 1U) != 0);
    }
}

int AztecDecoder::extractInt(const BitCyclicArray* bits, int& position, int width) {
    // A local start, so that the bits' storage need not be read again after every bit.
    const int start = position;
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const bool bit = bits != nullptr && bits->get(start + i);
        value = (value << 1) | (bit ? 1U : 0U);
    }
    position = start + width;
    return static_cast<int>(value);
}

// ------------------------------------------------------------- mode message

namespace {

struct Orientation {
    std::array<int, 4> darkAtCorners;  // top-left, top-right, bottom-right, bottom-left
    Rotation rotation;
    bool mirrored;
};

// The corner with three dark marks is the symbol's top-left; the one with
// none its bottom-left. Clockwise counts descend for an unmirrored ring and
// ascend for a mirrored one.
constexpr std::array<Orientation, 8> kOrientations = {{
    {{3, 2, 1, 0}, Rot0, false},
    {{0, 3, 2, 1}, Rot90, false},
    {{1, 0, 3, 2}, Rot180, false},
    {{2, 1, 0, 3}, Rot270, false},
    {{2, 3, 0, 1}, Rot0, true},
    {{1, 2, 3, 0}, Rot270, true},
    {{0, 1, 2, 3}, Rot180, true},
    {{3, 0, 1, 2}, Rot90, true},
}};

int darkAround(const BitCyclicArray& ring, int k) {
    return (ring.get(k - 1) ? 1 : 0) + (ring.get(k) ? 1 : 0) + (ring.get(k + 1) ? 1 : 0);
}

const Orientation* orientationOf(const std::array<int, 4>& counts) {
    for (const Orientation& orientation : kOrientations)
        if (orientation.darkAtCorners == counts) return &orientation;
    return nullptr;
}

const Orientation* findOrientation(const BitCyclicArray& ring, int sideLength) {
    std::array<int, 4> counts{};
    for (int c = 0; c < 4; ++c) counts[static_cast<std::size_t>(c)] = darkAround(ring, c * sideLength);
    return orientationOf(counts);
}

// Copies the message bits of the ring's four sides, starting at ring bit s,
// into the mode message in its own order. A mirrored ring runs the other way
// round, so its sides fill the message backwards.
void extractCompactMessage(const BitCyclicArray& ring, int s, bool mirrored, BitCyclicArray& message) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 7; ++j) {
            if (mirrored)
                message.set(-7 * i + j, ring.get(s + 10 * i + 6 - j));
            else
                message.set(7 * i + j, ring.get(s + 10 * i + j));
        }
}

// Each full-range side holds 2 × 5 message bits around its middle module,
// which lies on the central reference-grid line.
void extractFullRangeMessage(const BitCyclicArray& ring, int s, bool mirrored, BitCyclicArray& message) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) {
            if (mirrored) {
                message.set(-10 * i + j, ring.get(s + 14 * i + 10 - j));
                message.set(-10 * i + 5 + j, ring.get(s + 14 * i + 4 - j));
            } else {
                message.set(10 * i + j, ring.get(s + 14 * i + j));
                message.set(10 * i + 5 + j, ring.get(s + 14 * i + 6 + j));
            }
        }
}

// A repair of more words than half the check words can reach a message other
// than the one written (compact: three of five).
bool withinCheckWords(int corrections, bool compact) { return 2 * corrections <= (compact ? 5 : 6); }

struct ReadCount {
    int dataCodewords;
    bool readerInit;
};

// A reader-initialisation symbol sets the top bit of the count field. In the
// sizes whose codewords all can be counted without that bit (compact with one
// layer, full-range up to 24 layers), a count with it would never fit, so the
// bit is the flag; in the larger ones it counts.
ReadCount readDataCodewordCount(int field, int fieldBits, int codewords) {
    const int flag = 1 << (fieldBits - 1);
    if ((field & flag) != 0 && codewords <= flag) return {(field & ~flag) + 1, true};
    return {field + 1, false};
}

// The record's layers and data codeword count from a corrected mode message.
void takeModeMessage(BarCode* barcode, BitCyclicArray& message, bool compact) {
    int position = 0;
    const int layers = AztecDecoder::extractInt(&message, position, compact ? 2 : 5) + 1;
    const int countBits = compact ? 6 : 11;
    const int countField = AztecDecoder::extractInt(&message, position, countBits);
    barcode->setL(layers);
    const ReadCount count = readDataCodewordCount(countField, countBits, barcode->C_w());
    barcode->dataCodewords = count.dataCodewords;
    barcode->readerInit = count.readerInit;
    barcode->rune = false;
    barcode->runeValue = 0;
}

// Whether the known corner marks fit an orientation: an unknown mark may be either.
bool cornersAllow(const BitCyclicArray& ring, const BitCyclicArray& unknown, int sideLength,
                  const Orientation& orientation) {
    for (int c = 0; c < 4; ++c) {
        int dark = 0;
        int open = 0;
        for (int k = c * sideLength - 1; k <= c * sideLength + 1; ++k) {
            if (unknown.get(k)) ++open;
            else if (ring.get(k)) ++dark;
        }
        const int wanted = orientation.darkAtCorners[static_cast<std::size_t>(c)];
        if (wanted < dark || wanted > dark + open) return false;
    }
    return true;
}

// Two check words beyond the solved ones vouch for the solution.
constexpr int kConfirmingCheckWords = 2;

}  // namespace

bool AztecDecoder::processBullsEyeData(BarCode* barcode, BitCyclicArray* ring, bool skipOrientation) {
    int corrections = 0;
    return processBullsEyeData(barcode, ring, skipOrientation, corrections);
}

bool AztecDecoder::processBullsEyeData(BarCode* barcode, BitCyclicArray* ring, bool skipOrientation,
                                       int& corrections) {
    corrections = 0;
    if (barcode == nullptr || ring == nullptr || ring->length() < 4) return false;
    const int q = ring->length() / 4;
    Rotation rotation = Rot0;
    bool mirrored = false;
    if (!skipOrientation) {
        const Orientation* orientation = findOrientation(*ring, q);
        if (orientation == nullptr) return false;
        rotation = orientation->rotation;
        mirrored = orientation->mirrored;
    }
    barcode->rotation = rotation;
    barcode->mirrored = mirrored;
    if (barcode->subtype != Compact && barcode->subtype != FullRange) return false;

    const bool compact = barcode->subtype == Compact;
    const int r = static_cast<int>(rotation);
    const int s = 2 + q * (mirrored ? (4 - r) % 4 : r);
    BitCyclicArray message(compact ? 28 : 40);
    if (compact)
        extractCompactMessage(*ring, s, mirrored, message);
    else
        extractFullRangeMessage(*ring, s, mirrored, message);
    try {
        corrections = correctModeMessage(&message, compact);
    } catch (const std::exception&) {
        return false;
    }
    // Three words repaired of a compact message's five check words is beyond what they
    // vouch for: such a repair can land on a message other than the one written.
    if (!withinCheckWords(corrections, compact)) return false;
    takeModeMessage(barcode, message, compact);
    return true;
}

bool AztecDecoder::cornerMarksOrient(const std::array<int, 4>& darkAtCorners) {
    // Every orientation has six dark marks: most rings fail on the count alone.
    if (darkAtCorners[0] + darkAtCorners[1] + darkAtCorners[2] + darkAtCorners[3] != 6) return false;
    return orientationOf(darkAtCorners) != nullptr;
}

bool AztecDecoder::processBullsEyeDataWithUnknown(BarCode* barcode, const BitCyclicArray& ring,
                                                  const BitCyclicArray& unknown, int& erasedWords) {
    int wrongWords = 0;
    return processBullsEyeDataWithUnknown(barcode, ring, unknown, 0, erasedWords, wrongWords);
}

bool AztecDecoder::processBullsEyeDataWithUnknown(BarCode* barcode, const BitCyclicArray& ring,
                                                  const BitCyclicArray& unknown, int maxWrongWords,
                                                  int& erasedWords, int& wrongWords) {
    erasedWords = 0;
    wrongWords = 0;
    if (barcode == nullptr || (barcode->subtype != Compact && barcode->subtype != FullRange)) return false;
    const bool compact = barcode->subtype == Compact;
    const int q = compact ? 10 : 14;
    if (ring.length() != 4 * q || unknown.length() != ring.length()) return false;
    const int wordCount = compact ? 7 : 10;
    const int checks = compact ? 5 : 6;
    for (const Orientation& orientation : kOrientations) {
        if (!cornersAllow(ring, unknown, q, orientation)) continue;
        const int r = static_cast<int>(orientation.rotation);
        const int s = 2 + q * (orientation.mirrored ? (4 - r) % 4 : r);
        BitCyclicArray message(compact ? 28 : 40);
        BitCyclicArray open(compact ? 28 : 40);
        if (compact) {
            extractCompactMessage(ring, s, orientation.mirrored, message);
            extractCompactMessage(unknown, s, orientation.mirrored, open);
        } else {
            extractFullRangeMessage(ring, s, orientation.mirrored, message);
            extractFullRangeMessage(unknown, s, orientation.mirrored, open);
        }
        std::vector<int> words = bits2Ints(&message, 0, wordCount, 4);
        const std::vector<int> openBits = bits2Ints(&open, 0, wordCount, 4);
        std::vector<int> erased;
        for (int w = 0; w < wordCount; ++w)
            if (openBits[static_cast<std::size_t>(w)] != 0) erased.push_back(w);
        // Looking for wrong words, one check word confirms (the data's check words then
        // vouch for the message); solving erasures alone, two.
        const int confirming = maxWrongWords > 0 ? 1 : kConfirmingCheckWords;
        if (erased.empty() || static_cast<int>(erased.size()) > checks - confirming) continue;
        // Each wrong word costs two check words; the words beyond stay to confirm.
        const int spare = std::max(confirming, checks - static_cast<int>(erased.size()) - 2 * maxWrongWords);
        int wrong = 0;
        if (!ModeWordDecoder::decode(words, erased, checks, spare, wrong)) continue;
        ints2Bits(words, wordCount, 4, &message);
        barcode->rotation = orientation.rotation;
        barcode->mirrored = orientation.mirrored;
        takeModeMessage(barcode, message, compact);
        erasedWords = static_cast<int>(erased.size());
        wrongWords = wrong;
        return true;
    }
    return false;
}

bool AztecDecoder::processBullsEyeDataLeftToData(BarCode* barcode, const BitCyclicArray& ring,
                                                 const BitCyclicArray& unknown, int& erasedWords) {
    erasedWords = 0;
    if (barcode == nullptr || (barcode->subtype != Compact && barcode->subtype != FullRange)) return false;
    const bool compact = barcode->subtype == Compact;
    const int q = compact ? 10 : 14;
    if (ring.length() != 4 * q || unknown.length() != ring.length()) return false;
    // With no check word over, nothing tells one orientation's message from another's:
    // the corner marks read must name the orientation alone.
    const Orientation* only = nullptr;
    for (const Orientation& orientation : kOrientations) {
        if (!cornersAllow(ring, unknown, q, orientation)) continue;
        if (only != nullptr) return false;
        only = &orientation;
    }
    if (only == nullptr) return false;
    const int wordCount = compact ? 7 : 10;
    const int checks = compact ? 5 : 6;
    const int r = static_cast<int>(only->rotation);
    const int s = 2 + q * (only->mirrored ? (4 - r) % 4 : r);
    BitCyclicArray message(compact ? 28 : 40);
    BitCyclicArray open(compact ? 28 : 40);
    if (compact) {
        extractCompactMessage(ring, s, only->mirrored, message);
        extractCompactMessage(unknown, s, only->mirrored, open);
    } else {
        extractFullRangeMessage(ring, s, only->mirrored, message);
        extractFullRangeMessage(unknown, s, only->mirrored, open);
    }
    std::vector<int> words = bits2Ints(&message, 0, wordCount, 4);
    const std::vector<int> openBits = bits2Ints(&open, 0, wordCount, 4);
    std::vector<int> erased;
    for (int w = 0; w < wordCount; ++w)
        if (openBits[static_cast<std::size_t>(w)] != 0) erased.push_back(w);
    if (erased.empty() || !ModeWordDecoder::solveErasures(words, erased, checks)) return false;
    ints2Bits(words, wordCount, 4, &message);
    barcode->rotation = only->rotation;
    barcode->mirrored = only->mirrored;
    takeModeMessage(barcode, message, compact);
    erasedWords = static_cast<int>(erased.size());
    return true;
}

namespace {

constexpr int kRuneValueBits = 8;
constexpr int kRuneDigits = 3;

// A rune's message is a compact mode message of its value whose every other
// bit, from the first on, is inverted.
void invertRuneBits(BitCyclicArray& message) {
    for (int i = 0; i < message.length(); i += 2) message.set(i, !message.get(i));
}

}  // namespace

bool AztecDecoder::processRuneRing(BarCode* barcode, BitCyclicArray* ring) {
    if (barcode == nullptr || ring == nullptr || barcode->subtype != Compact || ring->length() != 40) return false;
    const Orientation* orientation = findOrientation(*ring, ring->length() / 4);
    if (orientation == nullptr) return false;
    const int r = static_cast<int>(orientation->rotation);
    const int s = 2 + 10 * (orientation->mirrored ? (4 - r) % 4 : r);
    BitCyclicArray message(28);
    extractCompactMessage(*ring, s, orientation->mirrored, message);
    invertRuneBits(message);
    // A rune has no data layers to confirm it, so only an exact message is one.
    try {
        if (correctModeMessage(&message, true) != 0) return false;
    } catch (const std::exception&) {
        return false;
    }
    int position = 0;
    const int value = extractInt(&message, position, kRuneValueBits);
    barcode->rotation = orientation->rotation;
    barcode->mirrored = orientation->mirrored;
    barcode->setL(0);
    barcode->dataCodewords = 0;
    barcode->readerInit = false;
    barcode->rune = true;
    barcode->runeValue = value;
    barcode->correctedCodewords = 0;
    barcode->content = SymbolContent{};
    barcode->content.symbologyIdentifier = "]zC";
    return true;
}

std::unique_ptr<std::vector<std::uint8_t>> AztecDecoder::runePayload(const BarCode* barcode) {
    if (barcode == nullptr || !barcode->rune || barcode->runeValue < 0 || barcode->runeValue > 255) return nullptr;
    auto digits = std::make_unique<std::vector<std::uint8_t>>(kRuneDigits);
    int value = barcode->runeValue;
    for (int i = kRuneDigits - 1; i >= 0; --i, value /= 10)
        (*digits)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + value % 10);
    return digits;
}

void AztecDecoder::correctAztecMode(BitCyclicArray* bits, bool compact) { correctModeMessage(bits, compact); }

int AztecDecoder::correctModeMessage(BitCyclicArray* bits, bool compact) {
    if (bits == nullptr || bits->length() == 0) return 0;
    const int wordCount = compact ? 7 : 10;
    std::vector<int> words = bits2Ints(bits, 0, wordCount, 4);
    ReedSolomonDecoder decoder(&GenericGF::AztecParam);
    int corrections = 0;
    try {
        corrections = decoder.decode(words, compact ? 5 : 6);
    } catch (const Aztec::ReedSolomon::ReedSolomonException&) {
        throw;
    } catch (const std::exception&) {
        throw std::exception();
    }
    ints2Bits(words, wordCount, 4, bits);
    return corrections;
}

// -------------------------------------------------------------- data layers

namespace {

bool isLayerTableRecord(const BarCode& barcode) {
    const int l = barcode.getL();
    if (barcode.rotation < Rot0 || barcode.rotation > Rot270) return false;
    if (barcode.subtype == Compact) {
        if (l < 1 || l >= static_cast<int>(BarCode::ssCompact.size())) return false;
        const auto i = static_cast<std::size_t>(l);
        return barcode.B() == BarCode::cwBitsCompact[i] && barcode.C_w() == BarCode::cwCountCompact[i] &&
               barcode.SS() == BarCode::ssCompact[i] && barcode.S_b() == BarCode::skipBitsCompact[i];
    }
    if (barcode.subtype == FullRange) {
        if (l < 1 || l >= static_cast<int>(BarCode::ssFull.size())) return false;
        const auto i = static_cast<std::size_t>(l);
        return barcode.B() == BarCode::cwBitsFull[i] && barcode.C_w() == BarCode::cwCountFull[i] &&
               barcode.SS() == BarCode::ssFull[i] && barcode.S_b() == BarCode::skipBitsFull[i];
    }
    return false;
}

bool coversSymbol(const ModuleGrid& grid, int side) {
    if (grid.size() != static_cast<std::size_t>(side)) return false;
    for (const std::vector<bool>& column : grid)
        if (column.size() < static_cast<std::size_t>(side)) return false;
    return true;
}

// The module lines of the symbol that carry data or bull's-eye, that is all
// but the reference-grid lines of a full-range symbol, which lie at multiples
// of 16 from the centre line.
std::vector<int> dataLines(int side, bool fullRange) {
    std::vector<int> lines;
    lines.reserve(static_cast<std::size_t>(side));
    for (int x = 0; x < side; ++x)
        if (!fullRange || ((side / 2 - x) & 15) != 0) lines.push_back(x);
    return lines;
}

// The data area seen through index maps: undoes the mirroring and skips the
// reference-grid lines without copying the grid.
class DataArea {
public:
    DataArea(const ModuleGrid& grid, const BarCode& barcode)
        : grid_(grid), rows_(dataLines(barcode.SS(), barcode.subtype == FullRange)), columns_(rows_) {
        if (barcode.mirrored)
            for (int& column : columns_) column = barcode.SS() - 1 - column;
    }

    int side() const { return static_cast<int>(rows_.size()); }
    bool dark(int x, int y) const {
        return grid_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)])]
                    [static_cast<std::size_t>(rows_[static_cast<std::size_t>(y)])];
    }

private:
    const ModuleGrid& grid_;
    std::vector<int> rows_;
    std::vector<int> columns_;
};

// Layer bit p goes to raw bit p. The layers hold S_b bits more than the
// codewords; the first S_b layer bits belong to no codeword, so they are
// dropped and the last S_b layer bits wrap onto their raw positions, whatever
// order the sides are walked in.
void putLayerBit(BitCyclicArray& raw, int skipBits, int position, bool dark) {
    if (position >= skipBits) raw.set(position, dark);
}

// Walks the layers from the outside in, each counter-clockwise in the image
// from the side that is the symbol's own left side, in pairs of modules
// (outer first).
std::unique_ptr<BitCyclicArray> readDataLayers(const DataArea& area, const BarCode& barcode) {
    const int c = area.side();
    const int expectedSide = (barcode.subtype == Compact ? 11 : 14) + 4 * barcode.getL();
    if (c != expectedSide) return nullptr;
    auto raw = std::make_unique<BitCyclicArray>(barcode.C_b());
    const int r = static_cast<int>(barcode.rotation);
    const int skip = barcode.S_b();
    int base = 0;
    for (int k = 0; k < barcode.getL(); ++k) {
        const int a = 2 * k;
        const int b = c - 1 - 2 * k;
        const int n = c - 4 * k - 2;
        for (int side = 0; side < 4; ++side) {
            const int start = base + 2 * n * ((side + r) % 4);
            for (int i = 0; i < n; ++i) {
                bool outer = false;
                bool inner = false;
                switch (side) {
                    case 0: outer = area.dark(a, a + i); inner = area.dark(a + 1, a + i); break;
                    case 1: outer = area.dark(a + i, b); inner = area.dark(a + i, b - 1); break;
                    case 2: outer = area.dark(b, b - i); inner = area.dark(b - 1, b - i); break;
                    default: outer = area.dark(b - i, a); inner = area.dark(b - i, a + 1); break;
                }
                putLayerBit(*raw, skip, start + 2 * i, outer);
                putLayerBit(*raw, skip, start + 2 * i + 1, inner);
            }
        }
        base += 8 * n;
    }
    return raw;
}

GenericGF* dataField(int codewordBits) {
    switch (codewordBits) {
        case 6: return &GenericGF::AztecData6;
        case 8: return &GenericGF::AztecData8;
        case 10: return &GenericGF::AztecData10;
        default: return &GenericGF::AztecData12;
    }
}

// Every data codeword whose first B - 1 bits are equal carries a stuffed
// complement bit at its end; a word of B equal bits is no valid data word.
std::unique_ptr<BitCyclicArray> removeStuffedBits(const std::vector<int>& words, int dataWords, int b,
                                                  int& dataBits) {
    auto out = std::make_unique<BitCyclicArray>(dataWords * b);
    int removed = 0;
    for (int w = 0; w < dataWords; ++w) {
        const auto word = static_cast<std::uint32_t>(words[static_cast<std::size_t>(w)]);
        int previous = 0;
        int run = 0;
        for (int i = 0; i < b; ++i) {
            const int v = static_cast<int>((word >> (b - 1 - i)) & 1U);
            if (run == b - 1) {
                if (v == previous) throw Aztec::ReedSolomon::IllegalSymbolException("Illegal series of bits");
                ++removed;
                previous = 0;
                run = 0;
                continue;
            }
            if (v == previous) {
                ++run;
            } else {
                run = 1;
                previous = v;
            }
            out->set(w * b + i - removed, v != 0);
        }
    }
    dataBits = dataWords * b - removed;
    return out;
}

// A mode message that names more data codewords than were written makes the symbol's
// own codeword pass too, its first check words taken for data: every block of the code
// with fewer check words holds it. A block that is also a codeword with `more` check
// words more is so taken (the symbol's own blocks are that but once in as many as the
// field has elements, to the power `more`).
bool alsoCodewordWithChecksMore(const std::vector<int>& words, int checkWords, int more, GenericGF& field) {
    if (checkWords + more >= static_cast<int>(words.size())) return false;
    const Aztec::ReedSolomon::GenericGFPoly block(&field, words);
    for (int k = 1; k <= more; ++k)
        if (block.evaluateAt(field.exp(checkWords + k)) != 0) return false;
    return true;
}

bool alsoCodewordWithOneCheckMore(const std::vector<int>& words, int checkWords, GenericGF& field) {
    return alsoCodewordWithChecksMore(words, checkWords, 1, field);
}

// A mode message whose correction left no check word over may be another than the one
// written: it is taken where the data's check words confirm it, with at least one of
// them unused and the block no codeword with one check word more (which a message
// naming too many data codewords gives).
bool dataConfirmsMode(const std::vector<int>& words, int checkWords, int corrected, GenericGF& field) {
    return std::int64_t{2} * corrected < checkWords && !alsoCodewordWithOneCheckMore(words, checkWords, field);
}

// With one check word of its own over, a wrong message is already rarer: its data must
// have check words of its own, decode within them and be no codeword with two check words
// more. (One more alone would refuse every frame of a symbol whose own block is that, once
// in as many as the field has elements.)
bool dataConfirmsModeWithOneCheckOver(const std::vector<int>& words, int checkWords, GenericGF& field) {
    return checkWords > 0 && !alsoCodewordWithChecksMore(words, checkWords, 2, field);
}

// Runs a decoding step; a block the code cannot decode (or a codeword outside the field)
// leaves what it set so far and ends the step.
template <typename Step>
void unlessUndecodable(Step step) {
    try {
        step();
    } catch (const Aztec::ReedSolomon::ReedSolomonException&) {
    } catch (const Aztec::ReedSolomon::IllegalSymbolException&) {
    } catch (const Aztec::ReedSolomon::IllegalArgumentException&) {
    } catch (const Aztec::ReedSolomon::ArithmeticException&) {
    }
}

}  // namespace

std::unique_ptr<BitCyclicArray> AztecDecoder::correctAztecData(BitCyclicArray* raw, BarCode* barcode, int& errors) {
    int dataBits = 0;
    return correctAztecData(raw, barcode, errors, dataBits);
}

std::unique_ptr<BitCyclicArray> AztecDecoder::correctAztecData(BitCyclicArray* raw, BarCode* barcode, int& errors,
                                                               int& dataBits) {
    if (raw == nullptr || barcode == nullptr) return nullptr;
    const int c = barcode->C_w();
    const int d = barcode->dataCodewords;
    const int b = barcode->B();
    if (d < 1 || b <= 0) return nullptr;
    // The stream must hold every codeword; guards against records whose
    // fields do not belong together.
    if (b > 16 || c < 0 || static_cast<long long>(c) * b > raw->length()) return nullptr;
    std::vector<int> words = bits2Ints(raw, barcode->S_b(), c, b);
    if (static_cast<int>(words.size()) < d) return nullptr;
    const int checkWords = c - d;
    // Without check words nothing can be corrected (the decoder would count the
    // whole block as corrected).
    const int corrected = checkWords > 0 ? ReedSolomonDecoder(dataField(b)).decode(words, checkWords) : 0;
    // With an odd number of check words the decoder can repair one codeword more
    // than half their count, where two codewords may lie equally close to the
    // block: what it reaches then need not be what was written, and a wrong
    // payload is worse than none.
    if (checkWords > 0 && std::int64_t{2} * corrected > checkWords)
        throw Aztec::ReedSolomon::ReedSolomonException("More corrections than the check words vouch for");
    if (barcode->modeWithoutSpare && !dataConfirmsMode(words, checkWords, corrected, *dataField(b)))
        throw Aztec::ReedSolomon::ReedSolomonException("A mode message that the data does not confirm");
    if (barcode->modeOneCheckOver && !dataConfirmsModeWithOneCheckOver(words, checkWords, *dataField(b)))
        throw Aztec::ReedSolomon::ReedSolomonException("A mode message that the data does not confirm");
    errors = corrected;
    return removeStuffedBits(words, d, b, dataBits);
}

std::unique_ptr<std::vector<std::uint8_t>> AztecDecoder::readModules(BarCode* barcode, const ModuleGrid* grid) {
    if (barcode != nullptr && barcode->rune) return runePayload(barcode);
    if (barcode == nullptr || grid == nullptr) return nullptr;
    if (!isLayerTableRecord(*barcode) || !coversSymbol(*grid, barcode->SS())) return nullptr;
    std::unique_ptr<BitCyclicArray> raw = readDataLayers(DataArea(*grid, *barcode), *barcode);
    if (!raw) return nullptr;
    barcode->content = SymbolContent{};
    // The count of a successful correction is kept even when the unstuffing
    // after it fails.
    constexpr int kNotCorrected = -1;
    int corrections = kNotCorrected;
    std::unique_ptr<std::vector<std::uint8_t>> payload;
    unlessUndecodable([&] {
        int dataBits = 0;
        std::unique_ptr<BitCyclicArray> corrected = correctAztecData(raw.get(), barcode, corrections, dataBits);
        if (corrected) payload = translateFromBinaryStream(corrected.get(), dataBits, barcode->content);
    });
    if (corrections != kNotCorrected) {
        bugCounter = corrections;
        barcode->correctedCodewords = corrections;
    }
    return payload;
}

namespace {

// The positions of the codewords with any bit set in the stream of unknown bits.
std::vector<int> erasedCodewords(const BitCyclicArray& unknown, const BarCode& barcode) {
    const std::vector<int> words = AztecDecoder::bits2Ints(&unknown, barcode.S_b(), barcode.C_w(), barcode.B());
    std::vector<int> erased;
    for (std::size_t w = 0; w < words.size(); ++w)
        if (words[w] != 0) erased.push_back(static_cast<int>(w));
    return erased;
}

}  // namespace

std::unique_ptr<std::vector<std::uint8_t>> AztecDecoder::readModulesWithErasures(BarCode* barcode,
                                                                                const ModuleGrid* grid,
                                                                                const ModuleGrid* washedOut,
                                                                                int spare) {
    if (barcode == nullptr || grid == nullptr || washedOut == nullptr || barcode->rune) return nullptr;
    if (!isLayerTableRecord(*barcode) || !coversSymbol(*grid, barcode->SS()) ||
        !coversSymbol(*washedOut, barcode->SS()))
        return nullptr;
    const std::unique_ptr<BitCyclicArray> raw = readDataLayers(DataArea(*grid, *barcode), *barcode);
    const std::unique_ptr<BitCyclicArray> unknown = readDataLayers(DataArea(*washedOut, *barcode), *barcode);
    const int c = barcode->C_w();
    const int d = barcode->dataCodewords;
    const int b = barcode->B();
    const int checkWords = c - d;
    if (!raw || !unknown || d < 1 || checkWords < 1 || static_cast<long long>(c) * b > raw->length()) return nullptr;
    const std::vector<int> erased = erasedCodewords(*unknown, *barcode);
    const auto e = static_cast<int>(erased.size());
    if (checkWords - e < spare) return nullptr;
    std::vector<int> words = bits2Ints(raw.get(), barcode->S_b(), c, b);
    barcode->content = SymbolContent{};
    std::unique_ptr<std::vector<std::uint8_t>> payload;
    unlessUndecodable([&] {
        const int wrong = ReedSolomonDecoder(dataField(b)).decodeWithErasures(words, checkWords, erased);
        if (checkWords - e - 2 * wrong < spare || alsoCodewordWithOneCheckMore(words, checkWords, *dataField(b)))
            return;
        int dataBits = 0;
        const std::unique_ptr<BitCyclicArray> corrected = removeStuffedBits(words, d, b, dataBits);
        payload = translateFromBinaryStream(corrected.get(), dataBits, barcode->content);
        if (payload) bugCounter = barcode->correctedCodewords = e + wrong;
    });
    return payload;
}

// ------------------------------------------------------- character decoding

namespace {

struct Mode {
    const std::int32_t* table;
    int width;
};

constexpr int kEciFlagsMax = 6;
constexpr int kInvalidFlag = 7;
constexpr int kFirstDigitCode = 2;  // digit table: codes 2 … 11 are 0 … 9
constexpr int kMixedLatchFromUpper = 29;
constexpr int kUpperLatchFromMixed = 29;
constexpr int kLargestAppendCount = 26;  // positions and counts are the letters A … Z

// The header that a structured-append symbol's message starts with, after its
// leading M/L U/L: an optional message ID between spaces, then the letters of
// the symbol's position and of the sequence's length.
class AppendHeader {
public:
    enum class State { Reading, Complete, Invalid };

    // Takes the next character of the message.
    State take(std::uint8_t c) {
        taken_.push_back(c);
        switch (step_) {
            case Step::Start:
                if (c == ' ') {
                    step_ = Step::Id;
                    return state_;
                }
                return position(c);
            case Step::Id:
                if (c == ' ') {
                    step_ = Step::Position;
                } else {
                    id_.push_back(static_cast<char>(c));
                }
                return state_;
            case Step::Position: return position(c);
            case Step::Count:
                if (!isLetter(c) || letterValue(c) < position_) return state_ = State::Invalid;
                count_ = letterValue(c);
                return state_ = State::Complete;
        }
        return state_;
    }

    SymbolContent::StructuredAppend result() const { return {position_, count_, id_}; }
    // What the header was read from, for a message whose header turned out invalid.
    const std::vector<std::uint8_t>& taken() const { return taken_; }

private:
    enum class Step { Start, Id, Position, Count };

    static bool isLetter(std::uint8_t c) { return c >= 'A' && c < 'A' + kLargestAppendCount; }
    static int letterValue(std::uint8_t c) { return c - 'A' + 1; }

    State position(std::uint8_t c) {
        if (!isLetter(c)) return state_ = State::Invalid;
        position_ = letterValue(c);
        step_ = Step::Count;
        return state_;
    }

    Step step_ = Step::Start;
    State state_ = State::Reading;
    std::string id_;
    int position_ = 0;
    int count_ = 0;
    std::vector<std::uint8_t> taken_;
};

// AIM symbology identifier "]z" + modifier: FNC1 first adds 1, an ECI 3,
// a structured-append header 6.
std::string symbologyIdentifier(const SymbolContent& content) {
    const int modifier = (content.gs1 ? 1 : 0) + (content.ecis.empty() ? 0 : 3) + (content.structuredAppend ? 6 : 0);
    return std::string("]z") + "0123456789AB"[modifier];
}

class CharacterDecoder {
public:
    CharacterDecoder(const BitCyclicArray& stream, int end) : stream_(stream), end_(end) {}

    // False for a stream that cannot be decoded (FLG(7)).
    bool run(std::vector<std::uint8_t>& out, SymbolContent& content) {
        out_ = &out;
        content_ = &content;
        Mode current{AztecDecoder::tabU.data(), 5};
        Mode saved = current;
        if (startsWithAppendHeader()) header_ = std::make_unique<AppendHeader>();  // in the upper table again
        while (remains(current.width)) {
            const Mode readFrom = current;
            const std::int32_t value = current.table[read(current.width)];
            current = saved;  // ends a one-code shift
            if (value >= 0) {
                emit(static_cast<std::uint8_t>(value));
                continue;
            }
            switch (value) {
                case kLatchUpper: current = saved = {AztecDecoder::tabU.data(), 5}; break;
                case kLatchLower: current = saved = {AztecDecoder::tabL.data(), 5}; break;
                case kLatchMixed: current = saved = {AztecDecoder::tabM.data(), 5}; break;
                case kLatchPunct: current = saved = {AztecDecoder::tabP.data(), 5}; break;
                case kLatchDigit: current = saved = {AztecDecoder::tabD.data(), 4}; break;
                case kShiftUpper: saved = current; current = {AztecDecoder::tabU.data(), 5}; break;
                case kShiftPunct: saved = current; current = {AztecDecoder::tabP.data(), 5}; break;
                case kBinaryShift:
                    // The bytes end in the table that announced them, also when
                    // that was a one-code shift (U/S B/S from digits goes on in upper).
                    current = saved = readFrom;
                    copyBinaryBytes();
                    break;
                case kCrLf: emit(13); emit(10); break;
                case kFullStopSpace: emit(46); emit(32); break;
                case kCommaSpace: emit(44); emit(32); break;
                case kColonSpace: emit(58); emit(32); break;
                case kFlag:
                    if (!readFlag()) return false;
                    break;
                default: break;
            }
        }
        if (header_) abandonHeader();
        content.symbologyIdentifier = symbologyIdentifier(content);
        return true;
    }

private:
    bool remains(int bits) const { return position_ + bits <= end_; }
    int read(int width) { return AztecDecoder::extractInt(&stream_, position_, width); }

    // An encoder never latches to mixed and straight back; structured append
    // starts its message that way.
    bool startsWithAppendHeader() {
        if (!remains(10)) return false;
        int at = 0;
        if (AztecDecoder::extractInt(&stream_, at, 5) != kMixedLatchFromUpper ||
            AztecDecoder::extractInt(&stream_, at, 5) != kUpperLatchFromMixed)
            return false;
        position_ = at;
        return true;
    }

    void emit(std::uint8_t byte) {
        if (header_) return takeIntoHeader(byte);
        out_->push_back(byte);
        started_ = true;
    }

    void takeIntoHeader(std::uint8_t byte) {
        switch (header_->take(byte)) {
            case AppendHeader::State::Reading: return;
            case AppendHeader::State::Complete:
                content_->structuredAppend = header_->result();
                header_.reset();
                return;  // the message proper starts here, FNC1 first included
            case AppendHeader::State::Invalid: abandonHeader(); return;
        }
    }

    // Not a structured-append header after all: what it was read from is message.
    void abandonHeader() {
        const std::unique_ptr<AppendHeader> header = std::move(header_);
        for (std::uint8_t byte : header->taken()) emit(byte);
    }

    void copyBinaryBytes() {
        int count = read(5);
        if (count == 0) count = read(11) + 31;
        for (int i = 0; i < count && remains(8); ++i) emit(static_cast<std::uint8_t>(read(8)));
        started_ = true;
    }

    // FLG(n): n = 0 is FNC1, which marks a GS1 symbol as the message's first
    // code and separates GS1 fields elsewhere; n = 1 … 6 announce an ECI of n
    // digits, which changes nothing in the bytes; n = 7 is reserved.
    bool readFlag() {
        if (header_) abandonHeader();
        if (!remains(3)) {
            position_ = end_;
            return true;
        }
        const int n = read(3);
        if (n == kInvalidFlag) return false;
        if (n == 0) {
            if (started_)
                out_->push_back(kGroupSeparator);
            else
                content_->gs1 = true;
        } else if (n <= kEciFlagsMax) {
            if (!remains(4 * n)) {
                position_ = end_;
                return true;
            }
            readEci(n);
        }
        started_ = true;
        return true;
    }

    // The ECI's digits are 4-bit digit codes; one of another code makes the
    // announcement unreadable, and it is passed over.
    void readEci(int digits) {
        int eci = 0;
        bool valid = true;
        for (int i = 0; i < digits; ++i) {
            const int digit = read(4) - kFirstDigitCode;
            if (digit < 0 || digit > 9) valid = false;
            eci = eci * 10 + digit;
        }
        if (valid) content_->ecis.push_back({eci, out_->size()});
    }

    const BitCyclicArray& stream_;
    const int end_;
    int position_ = 0;
    bool started_ = false;  // any code other than a latch or shift decoded
    std::vector<std::uint8_t>* out_ = nullptr;
    SymbolContent* content_ = nullptr;
    std::unique_ptr<AppendHeader> header_;  // while a structured-append header is read
};

}  // namespace

std::unique_ptr<std::vector<std::uint8_t>> AztecDecoder::translateFromBinaryStream(const BitCyclicArray* stream) {
    return translateFromBinaryStream(stream, stream == nullptr ? 0 : stream->length());
}

std::unique_ptr<std::vector<std::uint8_t>> AztecDecoder::translateFromBinaryStream(const BitCyclicArray* stream,
                                                                                 int end) {
    SymbolContent content;
    return translateFromBinaryStream(stream, end, content);
}

std::unique_ptr<std::vector<std::uint8_t>> AztecDecoder::translateFromBinaryStream(const BitCyclicArray* stream,
                                                                                 int end, SymbolContent& content) {
    content = SymbolContent{};
    auto out = std::make_unique<std::vector<std::uint8_t>>();
    if (stream == nullptr) {
        content.symbologyIdentifier = symbologyIdentifier(content);
        return out;
    }
    if (end > stream->length()) end = stream->length();
    CharacterDecoder decoder(*stream, end);
    if (!decoder.run(*out, content)) {
        content = SymbolContent{};
        return nullptr;
    }
    return out;
}

}  // namespace Barcode
}  // namespace AztecCore
