#pragma once

#include <cstdint>

#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

// A candidate symbol position with its score, while candidates are ranked.
class Position {
public:
    Position() = default;
    Position(Math::PointI point, uint32_t value) : point(point), value(value) {}
    Position(const Position&) = default;
    Position& operator=(const Position&) = default;

    // Orders positions best first: true when a scores higher than b.
    static bool sortFunction(const Position& a, const Position& b);

    Math::PointI point;
    // The isolation-map value at point (0 to 255).
    uint32_t value = 0;
};

} // namespace Barcode
} // namespace AztecCore
