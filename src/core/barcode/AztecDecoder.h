#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/barcode/SymbolContent.h"
#include "core/common/BitCyclicArray.h"

namespace AztecCore {
namespace Barcode {

// A sampled symbol as columns of modules: grid[x][y], x from the left and y
// from the top edge as seen in the image, true = dark; neither rotated nor
// mirrored.
using ModuleGrid = std::vector<std::vector<bool>>;

// Decoding of Aztec symbols from their sampled modules: the mode-message ring,
// the data layers with their Reed–Solomon correction and bit stuffing, and the
// character modes. All operations are class-wide.
class AztecDecoder {
public:
    AztecDecoder() = delete;

    // Reads orientation, mirroring, layer count and data codeword count from
    // the sampled mode-message ring into the record; false when the ring is
    // not an acceptable mode message. skipOrientation assumes an upright,
    // unmirrored ring.
    // A message repaired in more words than half its check words is refused.
    static bool processBullsEyeData(BarCode* barcode, Common::BitCyclicArray* ring, bool skipOrientation);
    // The same, also telling how many words the correction repaired (0 when refused).
    static bool processBullsEyeData(BarCode* barcode, Common::BitCyclicArray* ring, bool skipOrientation,
                                    int& corrections);
    // The same for a ring of which some bits are unknown (`unknown` true: a glare washed
    // the module out). Every orientation the known corner marks allow is tried; a word of
    // the message with an unknown bit is solved from the check words, and the message is
    // taken only when the known words need no repair and at least two check words are
    // left to confirm the solution. erasedWords tells how many words were solved.
    static bool processBullsEyeDataWithUnknown(BarCode* barcode, const Common::BitCyclicArray& ring,
                                               const Common::BitCyclicArray& unknown, int& erasedWords);
    // The same, also finding up to maxWrongWords known words read wrong (the glare's rim
    // turns dark modules light). With maxWrongWords > 0 one check word beyond the unique
    // decoding confirms the message (the data's check words confirm the rest:
    // BarCode::modeOneCheckOver), so up to all but one check words may be erased;
    // wrongWords tells how many known words it repaired.
    static bool processBullsEyeDataWithUnknown(BarCode* barcode, const Common::BitCyclicArray& ring,
                                               const Common::BitCyclicArray& unknown, int maxWrongWords,
                                               int& erasedWords, int& wrongWords);
    // The same when the known words are too few for the check words to vouch for a
    // solution: the words with an unknown bit are solved by as many check words, up to all
    // of them, and the known ones taken as read (any check word left over must agree).
    // Nothing tells one orientation's solution from another's, so the known corner marks
    // must allow one orientation alone. Only the data's check words can confirm such a
    // message (BarCode::modeWithoutSpare). erasedWords tells how many words were solved.
    static bool processBullsEyeDataLeftToData(BarCode* barcode, const Common::BitCyclicArray& ring,
                                              const Common::BitCyclicArray& unknown, int& erasedWords);
    // Reads a compact ring as a rune: a core of 11 × 11 modules whose ring holds
    // a value of 0 … 255 and nothing follows. Taken only when the ring needs no
    // correction; fills the record's orientation and rune fields, with no layers.
    static bool processRuneRing(BarCode* barcode, Common::BitCyclicArray* ring);
    // Whether the dark marks at a ring's corners (top-left, top-right, bottom-right,
    // bottom-left: the bits before, at and after each side's start) give an orientation.
    // Without one, neither reading of a ring sets anything in the record.
    static bool cornerMarksOrient(const std::array<int, 4>& darkAtCorners);
    // A rune's payload: its value as three decimal digits ("007"); null for a
    // record that is no rune.
    static std::unique_ptr<std::vector<std::uint8_t>> runePayload(const BarCode* barcode);
    // Corrects a 28-bit (compact) or 40-bit (full-range) mode message in place;
    // throws the Reed–Solomon exceptions when it cannot.
    static void correctAztecMode(Common::BitCyclicArray* bits, bool compact);

    // count words of width bits from offset on, most significant bit first.
    static std::vector<int> bits2Ints(const Common::BitCyclicArray* bits, int offset, int count, int width);
    // Writes words 0 … count - 1 back to bits 0 …, width bits each.
    static void ints2Bits(const std::vector<int>& words, int count, int width, Common::BitCyclicArray* bits);
    // The width bits from position on as an unsigned number; advances position.
    static int extractInt(const Common::BitCyclicArray* bits, int& position, int width);

    // The payload of the symbol that the record describes, read from its
    // module grid; null when the grid does not fit the record or cannot be
    // decoded. Stores the number of corrected codewords in bugCounter and in the
    // record, and what the message says in its content. A rune record gives its
    // payload without a grid.
    static std::unique_ptr<std::vector<std::uint8_t>> readModules(BarCode* barcode, const ModuleGrid* grid);
    // The same when some modules are known to be unreadable (washedOut[x][y] true, on the
    // grid's indices: a glare saturated them): a codeword with any bit on such a module is
    // an erasure, which costs one check word where a wrong codeword costs two. Taken only
    // when erasures + 2 · errors leave at least `spare` check words unused (they confirm
    // the result), and not when the corrected block is also a codeword with one check word
    // more, as a mode message that names too many data codewords gives (the first check
    // words read as data); null otherwise. Stores erasures + errors as the corrected
    // codewords.
    static std::unique_ptr<std::vector<std::uint8_t>> readModulesWithErasures(BarCode* barcode, const ModuleGrid* grid,
                                                                             const ModuleGrid* washedOut, int spare);
    // Corrects the raw codeword stream and removes the stuffed bits; the result
    // holds dataCodewords·B bits, of which the last (as many as were removed)
    // are unused. Stores the number of corrected codewords in errors. Throws
    // ReedSolomonException and IllegalSymbolException; null for an impossible
    // record.
    static std::unique_ptr<Common::BitCyclicArray> correctAztecData(Common::BitCyclicArray* raw, BarCode* barcode,
                                                                    int& errors);
    // The same, also reporting the number of bits of the stream that carry data.
    static std::unique_ptr<Common::BitCyclicArray> correctAztecData(Common::BitCyclicArray* raw, BarCode* barcode,
                                                                    int& errors, int& dataBits);
    // Payload bytes of a data bit stream that ends at its length (a
    // structured-append header is not part of them).
    static std::unique_ptr<std::vector<std::uint8_t>> translateFromBinaryStream(const Common::BitCyclicArray* stream);
    // Payload bytes of the first end bits of a data bit stream; null for an
    // invalid FLG(7).
    static std::unique_ptr<std::vector<std::uint8_t>> translateFromBinaryStream(const Common::BitCyclicArray* stream,
                                                                               int end);
    // The same, also reading what the message says beyond its bytes into
    // content: its ECIs, GS1 marking and structured-append header (which is
    // not part of the bytes). content is emptied first, and left empty on failure.
    static std::unique_ptr<std::vector<std::uint8_t>> translateFromBinaryStream(const Common::BitCyclicArray* stream,
                                                                               int end, SymbolContent& content);

    // Character tables: a value >= 0 is an output byte, a negative one a
    // control code (minus the ASCII code of a letter: capital = latch,
    // small = shift for one code; see the .cpp).
    static const std::array<std::int32_t, 32> tabU;
    static const std::array<std::int32_t, 32> tabL;
    static const std::array<std::int32_t, 32> tabM;
    static const std::array<std::int32_t, 32> tabP;
    static const std::array<std::int32_t, 16> tabD;

    // Codewords corrected by the latest successful data correction on this thread.
    static inline thread_local std::int32_t bugCounter = 0;

private:
    // correctAztecMode that also tells how many words it corrected.
    static int correctModeMessage(Common::BitCyclicArray* bits, bool compact);
};

}  // namespace Barcode
}  // namespace AztecCore
