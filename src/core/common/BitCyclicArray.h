#pragma once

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

    int length() const;
    // The position that index i denotes, in 0 … length() - 1 (0 for an empty array).
    int wrapIndex(int i) const;
    // Bit at wrapIndex(i); an empty array reads false.
    bool get(int i) const;
    // Sets the bit at wrapIndex(i); an empty array ignores the write.
    void set(int i, bool v);

private:
    std::vector<bool> bits;
};

}  // namespace Common
}  // namespace AztecCore
