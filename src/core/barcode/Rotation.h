#pragma once

#include <cstdint>

namespace AztecCore {
namespace Barcode {

// Where the symbol's own top-left corner (the orientation mark with three dark
// modules) lies in the image; for a mirrored symbol, in the image flipped left
// to right.
enum Rotation : std::int32_t {
    Rot0 = 0,    // image top-left: upright
    Rot90 = 1,   // image top-right: turned a quarter turn clockwise
    Rot180 = 2,  // image bottom-right
    Rot270 = 3,  // image bottom-left: three quarter turns clockwise
};

}  // namespace Barcode
}  // namespace AztecCore
