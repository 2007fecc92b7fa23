#include "core/barcode/Position.h"

namespace AztecCore {
namespace Barcode {

bool Position::sortFunction(const Position& a, const Position& b) { return a.value > b.value; }

} // namespace Barcode
} // namespace AztecCore
