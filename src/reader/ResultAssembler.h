#pragma once

#include <cstdint>
#include <string>

#include "core/barcode/SymbolRead.h"
#include "reader/ReadResult.h"

namespace KAVBarcodeReader {

// Turns what a pipeline run read into the record an application gets.
class ResultAssembler {
public:
    // The result of one read of a run that reached `stage` with `status`.
    static ReadResult assemble(const AztecCore::Barcode::SymbolRead& read, std::int32_t stage,
                               const std::string& status);
};

}  // namespace KAVBarcodeReader
