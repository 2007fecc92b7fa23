#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "reedsolomon/GenericGF.h"
#include "reedsolomon/GenericGFPoly.h"

namespace Aztec {
namespace ReedSolomon {

// Corrects blocks of a Reed–Solomon code whose generator has the roots
// α^1 … α^K, as Aztec Code uses: syndromes, the extended Euclidean algorithm
// for the error locator and evaluator, a root search over the whole field and
// Forney's formula for the error values. Failures are ReedSolomonException.
class ReedSolomonDecoder {
public:
    // The field must outlive the decoder; null throws IllegalArgumentException.
    explicit ReedSolomonDecoder(GenericGF* field);

    // Corrects received in place, its last twoS entries being check codewords
    // and its first entry the coefficient of the highest power of x. Returns
    // the number of corrected codewords (0 for a valid block), or the block
    // length unchanged when twoS <= 0.
    int decode(std::vector<int>& received, int twoS);
    // The same when the codewords at the given positions (indices into received) are
    // known to be unreliable (erasures): an erasure costs one check word, a wrong
    // codeword elsewhere (an error) two, so e erasures and v errors are corrected while
    // e + 2v <= twoS. Returns v; the erased entries then hold their solved values.
    // Throws ReedSolomonException when the block cannot be corrected so (no codeword
    // that close, or more erasures than check words) and IllegalArgumentException for a
    // position outside the block or given twice, a block of more codewords than the
    // field has nonzero elements, or entries outside the field.
    int decodeWithErasures(std::vector<int>& received, int twoS, const std::vector<int>& erasures);

    // The error locator σ and the error evaluator ω, in that order.
    std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> runEuclideanAlgorithm(
        const GenericGFPoly& a, const GenericGFPoly& b, int R);
    // The error locations X_k as field elements.
    std::vector<int> findErrorLocations(const GenericGFPoly& errorLocator);
    // The error values at the given locations.
    std::vector<int> findErrorMagnitudes(const GenericGFPoly& errorEvaluator, const std::vector<int>& errorLocations,
                                         bool scaleByLocation);

private:
    GenericGF* field;  // not owned
};

}  // namespace ReedSolomon
}  // namespace Aztec
