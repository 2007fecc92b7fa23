#pragma once

#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Math {

// A histogram of 256 bins over 8-bit grey levels. Each bin is an 8-bit value: counts and
// every sum over bins wrap modulo 256, exactly as the bins themselves do.
class Histogram {
public:
    static constexpr int binCount = 256;

    // 256 zero bins.
    Histogram();

    // Sets every bin to 0.
    void clear();

    // The bin's value, 0 for an index outside 0 ... 255.
    int get(int index) const;
    // Fills one bin; an index outside 0 ... 255 is ignored.
    void set(int index, uint8_t value);

    // The index of the greatest bin in from ... to, the lowest such index on ties; from when
    // to < from. -1 when from lies outside 0 ... 255, -2 when to does (from is tested first).
    int indexOfMax(int from, int to) const;
    // The 8-bit (wrapping) sum of the bins from ... to inclusive; 0 when either bound lies
    // outside 0 ... 255.
    int sum(int from, int to) const;
    // The lowest / highest index whose bin is strictly greater than t; -1 when none is.
    int lTrim(uint8_t t) const;
    int rTrim(uint8_t t) const;

    // Overwrites the bins with the moving average of the source's bins over the window
    // k - radius ... k + radius, cut off at both ends while the divisor stays 2 * radius + 1.
    // The window sum and the divisor are 8-bit values and wrap. The source may be this
    // histogram itself. A null source throws std::invalid_argument.
    void smooth(const Histogram* source, int radius);

private:
    static bool isBinIndex(int64_t index) { return index >= 0 && index < binCount; }
    uint8_t bin(int64_t index) const {
        return isBinIndex(index) ? bins[static_cast<std::size_t>(index)] : uint8_t{0};
    }

    std::vector<uint8_t> bins;
};

} // namespace Math
} // namespace AztecCore
