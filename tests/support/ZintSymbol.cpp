#include "support/ZintSymbol.h"

#include <algorithm>
#include <memory>

namespace kavtest {

namespace {

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool zintModule(const zint_symbol& symbol, int row, int column) {
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// The ring of the mode message lies 5 (compact) or 7 (full-range) modules from
// the centre; its sides carry 7 resp. 2 × 5 message bits between the corner marks.
int ringDistance(const ZintSymbol& symbol) { return symbol.compact ? 5 : 7; }

// Offsets along one side (top side read left to right) of the message bits.
std::vector<int> sideOffsets(bool compact) {
    if (compact) return {-3, -2, -1, 0, 1, 2, 3};
    return {-5, -4, -3, -2, -1, 1, 2, 3, 4, 5};  // 0 is on the reference grid line
}

int readBits(const std::vector<bool>& bits, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 2 + (bits[i] ? 1 : 0);
    return value;
}

// zint marks a reader-initialisation symbol by the top bit of the data
// codeword count, which its symbols then never need as a count.
void readModeMessage(ZintSymbol& symbol) {
    const std::vector<bool> bits = modeMessageBits(symbol);
    if (bits.empty()) return;
    const std::size_t layerBits = symbol.compact ? 2 : 5;
    const std::size_t countBits = symbol.compact ? 6 : 11;
    symbol.layers = readBits(bits, 0, layerBits) + 1;
    const std::size_t countFrom = layerBits + (symbol.readerInit ? 1 : 0);
    symbol.dataCodewords = readBits(bits, countFrom, layerBits + countBits - countFrom) + 1;
}

using SymbolPointer = std::unique_ptr<zint_symbol, ZintDeleter>;

// The module matrix of an encoded symbol; false when zint made none.
bool takeModules(const zint_symbol& symbol, ZintSymbol& result) {
    if (symbol.rows != symbol.width || symbol.rows <= 0) return false;
    result.size = symbol.rows;
    result.modules.resize(static_cast<std::size_t>(result.size) * static_cast<std::size_t>(result.size));
    for (int y = 0; y < result.size; ++y)
        for (int x = 0; x < result.size; ++x)
            result.modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(result.size) +
                           static_cast<std::size_t>(x)] = zintModule(symbol, y, x);
    return true;
}

ZintSymbol encode(int symbology, const std::vector<std::uint8_t>& payload, const AztecOptions& options,
                  const AztecFeatures& features) {
    ZintSymbol result;
    SymbolPointer symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = ZINT_ERROR_MEMORY;
        result.errorText = "ZBarcode_Create failed";
        return result;
    }
    symbol->symbology = symbology;
    symbol->option_1 = options.eccLevel;
    symbol->option_2 = options.size;
    symbol->input_mode = options.inputMode;
    symbol->eci = options.eci;
    if (features.readerInit) symbol->output_options |= READER_INIT;
    if (features.appendCount > 0) {
        symbol->structapp.index = features.appendPosition;
        symbol->structapp.count = features.appendCount;
        const std::size_t idLength = std::min(features.appendId.size(), sizeof symbol->structapp.id - 1);
        std::copy_n(features.appendId.begin(), idLength, symbol->structapp.id);
        symbol->structapp.id[idLength] = '\0';
    }
    result.error = ZBarcode_Encode(symbol.get(), payload.data(), static_cast<int>(payload.size()));
    result.errorText = symbol->errtxt;
    if (result.error >= ZINT_ERROR || !takeModules(*symbol, result)) {
        if (result.error < ZINT_ERROR) result.error = ZINT_ERROR_ENCODING_PROBLEM;
        result.size = 0;
        result.modules.clear();
        return result;
    }
    // The top-left corner of a compact ring is a dark orientation mark; in a
    // full-range symbol that module belongs to the bull's-eye's light ring.
    result.compact = result.darkAtCentre(-5, -5);
    return result;
}

}  // namespace

bool ZintSymbol::dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= size || y >= size) return false;
    return modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(x)];
}

std::vector<bool> modeMessageBits(const ZintSymbol& symbol) {
    if (!symbol.ok()) return {};
    const int h = ringDistance(symbol);
    const std::vector<int> offsets = sideOffsets(symbol.compact);
    std::vector<bool> bits;
    for (int t : offsets) bits.push_back(symbol.darkAtCentre(t, -h));   // top, left to right
    for (int t : offsets) bits.push_back(symbol.darkAtCentre(h, t));    // right, top to bottom
    for (int t : offsets) bits.push_back(symbol.darkAtCentre(-t, h));   // bottom, right to left
    for (int t : offsets) bits.push_back(symbol.darkAtCentre(-h, -t));  // left, bottom to top
    return bits;
}

ZintSymbol encodeAztec(const std::vector<std::uint8_t>& payload, const AztecOptions& options) {
    return encodeAztec(payload, options, {});
}

ZintSymbol encodeAztec(const std::vector<std::uint8_t>& payload, const AztecOptions& options,
                       const AztecFeatures& features) {
    ZintSymbol result = encode(BARCODE_AZTEC, payload, options, features);
    if (!result.ok()) return result;
    result.readerInit = features.readerInit;
    readModeMessage(result);
    return result;
}

AztecFeatures readerInitialisation() {
    AztecFeatures features;
    features.readerInit = true;
    return features;
}

AztecFeatures structuredAppend(int position, int count, const std::string& id) {
    AztecFeatures features;
    features.appendPosition = position;
    features.appendCount = count;
    features.appendId = id;
    return features;
}

ZintSymbol encodeAztecRune(int value) {
    const std::string digits = std::to_string(value);
    ZintSymbol result = encode(BARCODE_AZRUNE, std::vector<std::uint8_t>(digits.begin(), digits.end()), {}, {});
    result.rune = result.ok();
    return result;
}

ZintSymbol encodeAztec(const std::string& payload, const AztecOptions& options) {
    return encodeAztec(std::vector<std::uint8_t>(payload.begin(), payload.end()), options);
}

}  // namespace kavtest
