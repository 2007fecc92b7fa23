#pragma once

#include <cstdint>

namespace AztecCore {
namespace Barcode {

// Form of an Aztec symbol, as told by its bull's-eye.
enum AztecSubtype : std::int32_t {
    None = 0,       // not yet determined
    Compact = 1,    // 1–4 layers, 28-bit mode message, no reference grid
    FullRange = 2,  // 1–32 layers, 40-bit mode message, reference grid
};

}  // namespace Barcode
}  // namespace AztecCore
