#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Common {

// A fixed-length bit sequence whose index wraps around its length: index -1 is
// the last bit, index length() the first again. Carries the mode-message ring,
// where reading just before the start is natural, and the data bit streams.
class BitCyclicArray {
public:
    // n bits, all false; a negative n gives an empty array.
    explicit BitCyclicArray(int n);

    int length() const { return static_cast<int>(bits.size()); }
    // The position that index i denotes, in 0 … length() - 1 (0 for an empty array).
    int wrapIndex(int i) const;
    // Bit at wrapIndex(i); an empty array reads false. Indexes within the array
    // take the short way: the decoder reads and writes bit after bit.
    bool get(int i) const {
        if (withinArray(i)) return bits[static_cast<std::size_t>(i)] != 0;
        return !bits.empty() && bits[static_cast<std::size_t>(wrapIndex(i))] != 0;
    }
    // Sets the bit at wrapIndex(i); an empty array ignores the write.
    void set(int i, bool v) {
        if (withinArray(i))
            bits[static_cast<std::size_t>(i)] = v ? 1 : 0;
        else if (!bits.empty())
            bits[static_cast<std::size_t>(wrapIndex(i))] = v ? 1 : 0;
    }

    // Bit i set to bitAt(i) for every i in 0 … length() - 1: a whole ring at once.
    template <typename BitAt>
    void setEach(BitAt bitAt) {
        for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = bitAt(i) ? 1 : 0;
    }

private:
    bool withinArray(int i) const { return i >= 0 && static_cast<std::size_t>(i) < bits.size(); }

    // A byte per bit: the decoder reads and writes them one at a time, and a byte is
    // cheaper to reach than a packed bit.
    std::vector<std::uint8_t> bits;
};

}  // namespace Common
}  // namespace AztecCore
