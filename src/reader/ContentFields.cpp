#include "reader/ContentFields.h"

#include "core/barcode/TextDecoder.h"

namespace KAVBarcodeReader {

// The payload's text in UTF-8, decoded segment by segment by the ECIs it announces.
std::string ContentFields::text(const AztecCore::Barcode::SymbolRead& read) {
    return AztecCore::Barcode::TextDecoder::toUtf8(read.payload, read.symbol.content);
}

// The ECIs the symbol announces, each with the payload offset where its segment starts.
std::vector<ReadResult::Eci> ContentFields::ecis(const AztecCore::Barcode::SymbolRead& read) {
    std::vector<ReadResult::Eci> ecis;
    for (const auto& e : read.symbol.content.ecis) ecis.push_back({e.eci, e.offset});
    return ecis;
}

bool ContentFields::gs1(const AztecCore::Barcode::SymbolRead& read) { return read.symbol.content.gs1; }

std::string ContentFields::symbologyIdentifier(const AztecCore::Barcode::SymbolRead& read) {
    return read.symbol.content.symbologyIdentifier;
}

bool ContentFields::readerInit(const AztecCore::Barcode::SymbolRead& read) { return read.symbol.readerInit; }

bool ContentFields::rune(const AztecCore::Barcode::SymbolRead& read) { return read.symbol.rune; }

std::optional<ReadResult::StructuredAppend> ContentFields::structuredAppend(
    const AztecCore::Barcode::SymbolRead& read) {
    const auto& header = read.symbol.content.structuredAppend;
    if (!header) return std::nullopt;
    return ReadResult::StructuredAppend{header->position, header->count, header->id};
}

// The codewords that this reading's correction repaired.
int ContentFields::correctedCodewords(const AztecCore::Barcode::SymbolRead& read) {
    return read.correctedCodewords;
}

}  // namespace KAVBarcodeReader
