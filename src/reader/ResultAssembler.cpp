/*
 * Flattens one read into the self-contained record the host gets. Facts of the symbol come
 * straight from its record, those its content decides go through ContentFields, and stage and
 * status are passed in because they belong to the whole run.
 */
#include "reader/ResultAssembler.h"

#include "core/barcode/AztecSubtype.h"
#include "core/barcode/BarCode.h"
#include "reader/ContentFields.h"

namespace KAVBarcodeReader {

ReadResult ResultAssembler::assemble(const AztecCore::Barcode::SymbolRead& read, std::int32_t stage,
                                     const std::string& status) {
    const AztecCore::Barcode::BarCode& symbol = read.symbol;
    ReadResult result;
    // Copied, not moved: the read is const and belongs to the processor, which readFrame destroys
    // when it returns.
    result.bytes = read.payload;
    result.text = ContentFields::text(read);
    result.ecis = ContentFields::ecis(read);
    result.gs1 = ContentFields::gs1(read);
    result.symbologyIdentifier = ContentFields::symbologyIdentifier(read);
    result.compact = symbol.subtype == AztecCore::Barcode::Compact;
    result.layers = symbol.getL();
    result.dataCodewords = symbol.dataCodewords;
    result.checkCodewords = symbol.K();
    result.correctedCodewords = ContentFields::correctedCodewords(read);
    result.mirrored = symbol.mirrored;
    result.inverted = symbol.inverted;
    result.readerInit = ContentFields::readerInit(read);
    result.rune = ContentFields::rune(read);
    result.structuredAppend = ContentFields::structuredAppend(read);
    // Index k carries over unchanged, so read.corners must already follow the corner order that
    // ReadResult promises.
    for (std::size_t k = 0; k < result.corners.size(); ++k)
        result.corners[k] = {read.corners[k].x, read.corners[k].y};
    result.stage = stage;
    result.status = status;
    return result;
}

}  // namespace KAVBarcodeReader
