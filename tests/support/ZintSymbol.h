#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zint.h>

namespace kavtest {

// Options of one zint Aztec encoding. The fields map onto zint's own
// (option_2, option_1, input_mode, eci) so that a test can say exactly
// which symbol it wants.
struct AztecOptions {
    // 0 = smallest symbol that fits; 1–4 = compact with 1–4 layers;
    // 5–36 = full-range with 1–32 layers (zint's option_2).
    int size = 0;
    // 0 = zint's default (23 % + 3 codewords); 1–4 = 10 %, 23 %, 36 %, 50 % (option_1).
    int eccLevel = 0;
    // DATA_MODE (bytes as they are), UNICODE_MODE, GS1_MODE ("[01]…[10]…" input),
    // optionally or'ed with ESCAPE_MODE / GS1PARENS_MODE.
    int inputMode = DATA_MODE;
    // Extended Channel Interpretation to announce (0 = none).
    int eci = 0;
};

// What a symbol is beyond its data: zint's READER_INIT output option and its
// structured-append settings.
struct AztecFeatures {
    // A reader-initialisation (programming) symbol.
    bool readerInit = false;
    // Place in a structured-append sequence: position 1 … count, count 2 … 26
    // (0 = none), and an optional ID of printable ASCII without spaces.
    int appendPosition = 0;
    int appendCount = 0;
    std::string appendId;
};

AztecFeatures readerInitialisation();
AztecFeatures structuredAppend(int position, int count, const std::string& id = "");

// One encoded Aztec symbol as a square module matrix, upright as zint made it.
struct ZintSymbol {
    int error = 0;            // zint's return code: 0 ok, below ZINT_ERROR a warning
    std::string errorText;    // zint's message for a warning or an error
    int size = 0;             // side in modules (0 when encoding failed)
    std::vector<bool> modules;  // row-major, size × size, true = dark
    bool compact = false;     // compact (true) or full-range (false) bull's-eye
    int layers = 0;           // data layers, read from the mode message (0 for a rune)
    int dataCodewords = 0;    // data codewords, read from the mode message (0 for a rune)
    bool readerInit = false;  // made as a reader-initialisation symbol
    bool rune = false;        // an Aztec rune (11 × 11, mode ring only)

    bool ok() const { return error < ZINT_ERROR && size > 0; }
    // Module in column x, row y (0, 0 = top left); outside the symbol: light.
    bool dark(int x, int y) const;
    // Module at (dx, dy) from the centre module.
    bool darkAtCentre(int dx, int dy) const { return dark(size / 2 + dx, size / 2 + dy); }
};

// Note: zint 2.11 lets a compact 4-layer symbol take more than the 64 data
// codewords its mode message can name and then writes a wrapped count
// (dataCodewords reads that count); such symbols are not valid Aztec Code.
ZintSymbol encodeAztec(const std::string& payload, const AztecOptions& options = {});
ZintSymbol encodeAztec(const std::vector<std::uint8_t>& payload, const AztecOptions& options = {});
ZintSymbol encodeAztec(const std::vector<std::uint8_t>& payload, const AztecOptions& options,
                       const AztecFeatures& features);
// zint's rune (BARCODE_AZRUNE) of a value 0 … 255.
ZintSymbol encodeAztecRune(int value);

// The mode message as zint wrote it (28 bits compact, 40 bits full-range),
// read clockwise from the top-left corner of the upright symbol; empty when
// the symbol is not valid.
std::vector<bool> modeMessageBits(const ZintSymbol& symbol);

}  // namespace kavtest
