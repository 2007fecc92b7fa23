#include "reedsolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <cstddef>

#include "reedsolomon/IllegalArgumentException.h"
#include "reedsolomon/ReedSolomonException.h"

namespace Aztec {
namespace ReedSolomon {

ReedSolomonDecoder::ReedSolomonDecoder(GenericGF* field) : field(field) {
    if (field == nullptr) throw IllegalArgumentException("GenericGF is null");
}

int ReedSolomonDecoder::decode(std::vector<int>& received, int twoS) {
    const int length = static_cast<int>(received.size());
    if (twoS <= 0) return length;

    const GenericGFPoly receivedPoly(field, received);
    // S_i = r(α^(i+1)), stored with S_0 as the coefficient of x^0. The highest
    // power comes first, so a twoS beyond the field fails before any large
    // allocation.
    std::vector<int> syndromes;
    syndromes.reserve(static_cast<std::size_t>(std::max(0, std::min(twoS, field->getSize()))));
    bool noError = true;
    for (int i = twoS - 1; i >= 0; --i) {
        const int syndrome = receivedPoly.evaluateAt(field->exp(i + 1));
        syndromes.push_back(syndrome);
        if (syndrome != 0) noError = false;
    }
    if (noError) return 0;

    const GenericGFPoly syndromePoly(field, std::move(syndromes));
    const auto sigmaOmega = runEuclideanAlgorithm(*field->buildMonomial(twoS, 1), syndromePoly, twoS);
    const GenericGFPoly& sigma = *sigmaOmega.first;
    const GenericGFPoly& omega = *sigmaOmega.second;
    // Errors that σ and ω describe give ω a lower degree than σ. Beyond the
    // correction capacity the Euclidean step can end otherwise, and correcting
    // by such a pair would not yield a codeword (or, for σ = 1, nothing at all).
    if (omega.getDegree() >= sigma.getDegree()) {
        throw ReedSolomonException("Error evaluator degree not below locator degree");
    }
    const std::vector<int> locations = findErrorLocations(sigma);
    const std::vector<int> magnitudes = findErrorMagnitudes(omega, locations, true);
    for (std::size_t k = 0; k < locations.size(); ++k) {
        // Location α^p is the codeword p places before the end of the block.
        const int position = length - 1 - field->log(locations[k]);
        if (position < 0) throw ReedSolomonException("Bad error location");
        received[static_cast<std::size_t>(position)] ^= magnitudes[k];
    }
    return static_cast<int>(locations.size());
}

std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> ReedSolomonDecoder::runEuclideanAlgorithm(
    const GenericGFPoly& a, const GenericGFPoly& b, int R) {
    const bool swap = a.getDegree() < b.getDegree();
    auto rLast = std::make_unique<GenericGFPoly>(swap ? b : a);
    auto r = std::make_unique<GenericGFPoly>(swap ? a : b);
    // Only the t sequence is needed: σ comes from it, ω from r; the s sequence
    // of the extended algorithm would never be read.
    auto tLast = std::make_unique<GenericGFPoly>(*field->GetZero());
    auto t = std::make_unique<GenericGFPoly>(*field->GetOne());

    while (r->getDegree() >= R / 2) {
        auto rLastLast = std::move(rLast);
        auto tLastLast = std::move(tLast);
        rLast = std::move(r);
        tLast = std::move(t);
        if (rLast->isZero()) throw ReedSolomonException("r_{i-1} was zero");

        // Divide rLastLast by rLast: the quotient q, the remainder r.
        r = std::move(rLastLast);
        auto q = std::make_unique<GenericGFPoly>(*field->GetZero());
        const int inverseOfLeading = field->inverse(rLast->getCoefficient(rLast->getDegree()));
        while (r->getDegree() >= rLast->getDegree() && !r->isZero()) {
            const int degreeDiff = r->getDegree() - rLast->getDegree();
            const int scale = field->multiply(r->getCoefficient(r->getDegree()), inverseOfLeading);
            q = q->addOrSubstract(*field->buildMonomial(degreeDiff, scale));
            r = r->addOrSubstract(*rLast->multiplyByMonomial(degreeDiff, scale));
        }
        t = q->multiply(*tLast)->addOrSubstract(*tLastLast);
    }

    const int sigmaTildeAtZero = t->getCoefficient(0);
    if (sigmaTildeAtZero == 0) throw ReedSolomonException("sigmaTilde(0) was zero");
    const int inverse = field->inverse(sigmaTildeAtZero);
    return {t->multiply(inverse), r->multiply(inverse)};
}

std::vector<int> ReedSolomonDecoder::findErrorLocations(const GenericGFPoly& errorLocator) {
    const int numErrors = errorLocator.getDegree();
    if (numErrors == 1) return {errorLocator.getCoefficient(1)};
    std::vector<int> locations;
    locations.reserve(static_cast<std::size_t>(numErrors));
    for (int i = 1; i < field->getSize() && static_cast<int>(locations.size()) < numErrors; ++i) {
        if (errorLocator.evaluateAt(i) == 0) locations.push_back(field->inverse(i));
    }
    if (static_cast<int>(locations.size()) != numErrors) {
        throw ReedSolomonException("Error locator degree does not match number of roots");
    }
    return locations;
}

std::vector<int> ReedSolomonDecoder::findErrorMagnitudes(const GenericGFPoly& errorEvaluator,
                                                         const std::vector<int>& errorLocations,
                                                         bool scaleByLocation) {
    const std::size_t count = errorLocations.size();
    std::vector<int> magnitudes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int xiInverse = field->inverse(errorLocations[i]);
        int denominator = 1;
        for (std::size_t j = 0; j < count; ++j) {
            if (i == j) continue;
            const int term = field->multiply(errorLocations[j], xiInverse);
            denominator = field->multiply(denominator, term ^ 1);  // 1 + X_j / X_i
        }
        magnitudes[i] = field->multiply(errorEvaluator.evaluateAt(xiInverse), field->inverse(denominator));
        if (scaleByLocation) magnitudes[i] = field->multiply(magnitudes[i], xiInverse);
    }
    return magnitudes;
}

}  // namespace ReedSolomon
}  // namespace Aztec
