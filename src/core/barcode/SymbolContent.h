#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace AztecCore {
namespace Barcode {

// What a symbol's message says beyond its payload bytes: the character sets
// announced in it, its GS1 marking and its place in a structured-append
// sequence.
struct SymbolContent {
    struct Eci {
        int eci = 0;
        std::size_t offset = 0;  // byte of the payload where its segment starts
    };
    struct StructuredAppend {
        int position = 0;  // 1-based
        int count = 0;
        std::string id;
    };

    std::vector<Eci> ecis;
    bool gs1 = false;  // FNC1 in first position
    std::optional<StructuredAppend> structuredAppend;
    std::string symbologyIdentifier;  // AIM identifier "]z0" … "]zC"
};

}  // namespace Barcode
}  // namespace AztecCore
