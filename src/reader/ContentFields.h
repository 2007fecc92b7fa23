#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/barcode/SymbolRead.h"
#include "reader/ReadResult.h"

namespace KAVBarcodeReader {

// The fields of a result that the symbol's content decides, each taken from one
// read (its record and payload) in one place.
class ContentFields {
public:
    static std::string text(const AztecCore::Barcode::SymbolRead& read);
    static std::vector<ReadResult::Eci> ecis(const AztecCore::Barcode::SymbolRead& read);
    static bool gs1(const AztecCore::Barcode::SymbolRead& read);
    static std::string symbologyIdentifier(const AztecCore::Barcode::SymbolRead& read);
    static bool readerInit(const AztecCore::Barcode::SymbolRead& read);
    static bool rune(const AztecCore::Barcode::SymbolRead& read);
    static std::optional<ReadResult::StructuredAppend> structuredAppend(const AztecCore::Barcode::SymbolRead& read);
    static int correctedCodewords(const AztecCore::Barcode::SymbolRead& read);
};

}  // namespace KAVBarcodeReader
