#pragma once

#include <vector>

namespace AztecCore {
namespace Barcode {

// Reed–Solomon decoding of a mode message's 4-bit words (GF(16), check roots α^1 …
// α^checks) when some words are known to be unknown (erasures: a glare washed them out)
// and others may be read wrong (errors). Word w is the coefficient of degree n - 1 - w.
class ModeWordDecoder {
public:
    ModeWordDecoder() = delete;

    // Solves the erased words from the known ones alone: true when the system has its
    // one solution and the check words left over agree with it; words then hold it.
    static bool solveErasures(std::vector<int>& words, const std::vector<int>& erased, int checks);

    // Erasures and errors together: the fewest wrong known words (errors) that, with the
    // erased ones solved, give a codeword. Taken only while erased + 2 · errors stays
    // within checks - spare, so that at least `spare` check words confirm the result
    // beyond what the unique decoding needs. words then hold the codeword and errors
    // tells how many known words were wrong.
    static bool decode(std::vector<int>& words, const std::vector<int>& erased, int checks, int spare, int& errors);
};

}  // namespace Barcode
}  // namespace AztecCore
