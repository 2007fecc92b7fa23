#include "core/common/BitCyclicArray.h"

#include <cstddef>

namespace AztecCore {
namespace Common {

BitCyclicArray::BitCyclicArray(int n) : bits(n > 0 ? static_cast<std::size_t>(n) : 0, 0) {}

int BitCyclicArray::wrapIndex(int i) const {
    const int n = length();
    if (n == 0) return 0;
    if (i >= 0 && i < n) return i;
    // The remainder of a negative i is negative or 0; adding n once makes it a
    // position without ever negating i (which would overflow for INT_MIN).
    const int r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace Common
}  // namespace AztecCore
