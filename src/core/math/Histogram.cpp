/*
 * Stores 256 byte-sized bins and answers range, peak and threshold queries on them. get and set
 * absorb bad indices through isBinIndex, while the range queries check both bounds once and then
 * index directly. The constructor relies on clear to give the vector its full size, which the
 * unchecked loops need.
 */
#include "core/math/Histogram.h"

#include <algorithm>
#include <stdexcept>

namespace AztecCore {
namespace Math {

Histogram::Histogram() { clear(); }

void Histogram::clear() { bins.assign(binCount, 0); }

int Histogram::get(int index) const { return bin(index); }

void Histogram::set(int index, uint8_t value) {
    if (isBinIndex(index))
        bins[static_cast<std::size_t>(index)] = value;
}

int Histogram::indexOfMax(int from, int to) const {
    if (!isBinIndex(from))
        return -1;
    if (!isBinIndex(to))
        return -2;
    int best = from;
    for (int i = from + 1; i <= to; ++i) {
        if (bins[i] > bins[best])
            best = i;
    }
    return best;
}

int Histogram::sum(int from, int to) const {
    if (!isBinIndex(from) || !isBinIndex(to))
        return 0;
    // The total wraps at each step: bins of 200 and 100 sum to 44.
    uint8_t total = 0;
    for (int i = from; i <= to; ++i)
        total = static_cast<uint8_t>(total + bins[i]);
    return total;
}

int Histogram::lTrim(uint8_t t) const {
    for (int i = 0; i < binCount; ++i) {
        if (bins[i] > t)
            return i;
    }
    return -1;
}

int Histogram::rTrim(uint8_t t) const {
    for (int i = binCount - 1; i >= 0; --i) {
        if (bins[i] > t)
            return i;
    }
    return -1;
}

void Histogram::smooth(const Histogram* source, int radius) {
    if (source == nullptr)
        throw std::invalid_argument("Histogram::smooth: null source");
    // A snapshot of the source keeps the window correct even when smoothing in place.
    const Histogram from = *source;
    // Doubling and adding 1 leaves an odd byte, so the divisor is never 0: radius 2 gives 5,
    // radius 128 wraps to 1.
    const auto divisor = static_cast<uint8_t>(static_cast<uint8_t>(static_cast<uint32_t>(radius) * 2u) + 1u);
    // Bins from 256 on are 0, so a longer lead-in adds nothing.
    const int leadIn = std::min(radius, binCount);
    uint8_t windowSum = 0;
    for (int i = 0; i < leadIn; ++i)
        windowSum = static_cast<uint8_t>(windowSum + from.bins[i]);
    // On entry to step k the sum covers k - radius to k + radius - 1. The upper bin is added
    // before the division and the lowest dropped after it. With radius 1 and bins 3, 6, 9, bin 0
    // becomes 9 / 3 = 3 and bin 1 becomes 18 / 3 = 6.
    for (int k = 0; k < binCount; ++k) {
        const auto withNext = static_cast<uint8_t>(windowSum + from.bin(int64_t{k} + radius));
        bins[k] = static_cast<uint8_t>(withNext / divisor);
        windowSum = static_cast<uint8_t>(withNext - from.bin(int64_t{k} - radius));
    }
}

} // namespace Math
} // namespace AztecCore
