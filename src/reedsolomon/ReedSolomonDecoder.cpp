#include "reedsolomon/ReedSolomonDecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/IllegalArgumentException.h"
#include "reedsolomon/ReedSolomonException.h"

// Every step has two implementations. The table path serves the usual case, a
// primitive field and operands that are all field elements: it works on plain
// coefficient lists and in the log domain, without bounds tests, divisions or
// a heap object per operation. Anything else takes the checked path, the
// operations of GenericGF and GenericGFPoly as they are, so that an operand
// outside the field fails exactly where and how it always has. Both paths
// compute the same polynomials in the same order and so give the same results.

namespace Aztec {
namespace ReedSolomon {

namespace {

using Coefficients = std::vector<int>;

// Beyond 2^16 elements the split product tables of the syndromes would grow large.
constexpr int kLargestTableFieldBits = 16;
constexpr int kLargestTableFieldSize = 1 << kLargestTableFieldBits;
static_assert(kLargestTableFieldSize <= GenericGF::kLargestShortTableSize, "the table path needs the short tables");

bool allElements(const GenericGF& field, const Coefficients& values) {
    return std::all_of(values.begin(), values.end(), [&](int v) { return field.contains(v); });
}

bool hasTablePath(GenericGF& field) { return field.isPrimitive() && field.getSize() <= kLargestTableFieldSize; }

bool hasTablePath(GenericGF& field, const GenericGFPoly& poly) {
    return poly.getField() == &field && hasTablePath(field) && allElements(field, poly.getCoefficients());
}

// ---- Log-domain helpers (table path) ------------------------------------------

int degreeOf(const Coefficients& c) { return static_cast<int>(c.size()) - 1; }
bool isZeroPoly(const Coefficients& c) { return c[0] == 0; }

// As the GenericGFPoly constructor normalises: no leading zeros, zero is (0).
void dropLeadingZeros(Coefficients& c) {
    std::size_t first = 0;
    while (first + 1 < c.size() && c[first] == 0) ++first;
    c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(first));
}

// The logarithms of the coefficients in their order, logOfZero() for zeros.
std::vector<int> logsOf(const GenericGF& field, const Coefficients& c) {
    const std::uint16_t* logs = field.logs();
    std::vector<int> result(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) result[i] = c[i] == 0 ? field.logOfZero() : logs[c[i]];
    return result;
}

// The same from degree 0 up.
std::vector<int> logsFromDegreeZero(const GenericGF& field, const Coefficients& c) {
    std::vector<int> result = logsOf(field, c);
    std::reverse(result.begin(), result.end());
    return result;
}

// Σ_d α^(logs[d] + d·k) for 0 <= k < size - 1: the polynomial at α^k.
int valueAtPower(const GenericGF& field, const std::vector<int>& logsFromDegreeZero, int k) {
    const std::uint16_t* expOfLogSums = field.expOfLogSums();
    const int order = field.getSize() - 1;
    int value = 0;
    int exponent = 0;  // d·k mod order
    for (const int l : logsFromDegreeZero) {
        value ^= expOfLogSums[l + exponent];
        exponent += k;
        if (exponent >= order) exponent -= order;
    }
    return value;
}

// ---- Evaluation at every power of α -------------------------------------------

int smallestPrimeFactor(int n) {
    for (int p = 2; p * p <= n; ++p) {
        if (n % p == 0) return p;
    }
    return n;
}

// Products that powerTransform spends: count times the sum of the prime
// factors of count = size - 1, against count² for one evaluation per power.
long long transformCost(const GenericGF& field) {
    const int count = field.getSize() - 1;
    long long sum = 0;
    for (int n = count; n > 1; n /= smallestPrimeFactor(n)) sum += smallestPrimeFactor(n);
    return static_cast<long long>(count) * sum;
}

int largestPrimeFactor(int n) {
    int largest = 1;
    for (int p = smallestPrimeFactor(n); n > 1; p = smallestPrimeFactor(n)) {
        largest = p;
        n /= p;
    }
    return largest;
}

// out[k] = Σ_t in[t·step] · α^(rootLog·t·k) for k < wanted (at most count), α^rootLog
// being of order count: a mixed-radix Cooley–Tukey transform over the field. The
// count inputs split into p interleaved parts, whose count/p-point transforms
// combine with p products per output; output k takes the parts' outputs k mod
// count/p, so the parts need no more than the wanted ones either. p is the
// smallest prime factor, which keeps the parts few and large, except when only
// some outputs are wanted: then the largest one leaves the fewest products to
// them. scratch holds the parts and, below them, the scratch of the parts' own
// transforms. Field sums are exact, so the outputs are the same whatever the
// order of the factors.
void powerTransform(const GenericGF& field, const int* in, std::size_t step, int count, int rootLog, int* out,
                    int* scratch, int wanted) {
    const int order = field.getSize() - 1;
    const int p = wanted < count ? largestPrimeFactor(count) : smallestPrimeFactor(count);
    const int m = count / p;
    const int partOutputs = std::min(wanted, m);
    int* parts = scratch;
    if (m == 1) {
        // The 1-point transforms of the parts are the inputs themselves.
        for (int r = 0; r < p; ++r) parts[r] = in[static_cast<std::size_t>(r) * step];
    } else {
        const int partRootLog = static_cast<int>(static_cast<long long>(rootLog) * p % order);
        for (int r = 0; r < p; ++r) {
            powerTransform(field, in + static_cast<std::size_t>(r) * step, step * static_cast<std::size_t>(p), m,
                           partRootLog, parts + static_cast<std::size_t>(r) * static_cast<std::size_t>(m),
                           scratch + count, partOutputs);
        }
    }
    const std::uint16_t* logs = field.logs();
    for (int r = 0; r < p; ++r) {
        int* part = parts + static_cast<std::size_t>(r) * static_cast<std::size_t>(m);
        for (int i = 0; i < partOutputs; ++i) part[i] = part[i] == 0 ? field.logOfZero() : logs[part[i]];
    }
    const std::uint16_t* expOfLogSums = field.expOfLogSums();
    int column = 0;     // k mod m
    int kExponent = 0;  // rootLog·k mod order
    for (int k = 0; k < wanted; ++k) {
        int value = 0;
        int exponent = 0;  // rootLog·r·k mod order
        for (int r = 0; r < p; ++r) {
            value ^= expOfLogSums[parts[r * m + column] + exponent];
            exponent += kExponent;
            if (exponent >= order) exponent -= order;
        }
        out[k] = value;
        if (++column == m) column = 0;
        kExponent += rootLog;
        if (kExponent >= order) kExponent -= order;
    }
}

// The polynomial with these coefficients (from degree 0 up) at α^k for
// k < wanted (at most size - 1), at index k.
std::vector<int> valuesAtFirstPowers(const GenericGF& field, const Coefficients& fromDegreeZero, std::size_t wanted) {
    const auto count = static_cast<std::size_t>(field.getSize() - 1);
    wanted = std::min(wanted, count);
    // α^(size - 1) = 1, so x^d and x^(d mod (size - 1)) agree at every power.
    Coefficients folded(count, 0);
    for (std::size_t d = 0; d < fromDegreeZero.size(); ++d) folded[d % count] ^= fromDegreeZero[d];
    std::vector<int> values(wanted);
    if (wanted == 0) return values;
    if (count == 1) {  // GF(2): the only power is α^0 = 1
        values[0] = folded[0];
        return values;
    }
    std::vector<int> scratch(2 * count);
    powerTransform(field, folded.data(), 1, static_cast<int>(count), 1, values.data(), scratch.data(),
                   static_cast<int>(wanted));
    return values;
}

// The same at every k < size - 1.
std::vector<int> valuesAtAllPowers(const GenericGF& field, const Coefficients& fromDegreeZero) {
    return valuesAtFirstPowers(field, fromDegreeZero, static_cast<std::size_t>(field.getSize() - 1));
}

// Whether evaluating points times terms products costs more than the transform.
bool transformIsCheaper(const GenericGF& field, long long points, long long terms) {
    return points * terms > transformCost(field);
}

// ---- Polynomial arithmetic in the log domain -----------------------------------

Coefficients sumOf(const Coefficients& a, const Coefficients& b) {
    if (isZeroPoly(a)) return b;
    if (isZeroPoly(b)) return a;
    const bool aIsShorter = a.size() <= b.size();
    const Coefficients& shorter = aIsShorter ? a : b;
    Coefficients sum = aIsShorter ? b : a;
    const std::size_t offset = sum.size() - shorter.size();
    for (std::size_t i = 0; i < shorter.size(); ++i) sum[offset + i] ^= shorter[i];
    dropLeadingZeros(sum);
    return sum;
}

Coefficients productOf(const GenericGF& field, const Coefficients& a, const Coefficients& b) {
    if (isZeroPoly(a) || isZeroPoly(b)) return {0};
    const std::uint16_t* logs = field.logs();
    const std::uint16_t* expOfLogSums = field.expOfLogSums();
    const std::vector<int> bLogs = logsOf(field, b);
    Coefficients product(a.size() + b.size() - 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == 0) continue;
        const int aLog = logs[a[i]];
        for (std::size_t j = 0; j < b.size(); ++j) product[i + j] ^= expOfLogSums[aLog + bLogs[j]];
    }
    dropLeadingZeros(product);
    return product;
}

// Divides r by the nonzero divisor as the Euclidean step does: r becomes the
// remainder, the quotient is returned.
Coefficients divideInPlace(GenericGF& field, Coefficients& r, const Coefficients& divisor) {
    const std::uint16_t* logs = field.logs();
    const std::uint16_t* expOfLogSums = field.expOfLogSums();
    const std::vector<int> divisorLogs = logsOf(field, divisor);
    const int inverseOfLeading = field.inverse(divisor[0]);
    Coefficients quotient{0};
    std::size_t top = 0;  // r[top] leads; the zeros before it are dropped at the end
    while (static_cast<int>(r.size() - top) - 1 >= degreeOf(divisor) && r[top] != 0) {
        const int degreeDiff = static_cast<int>(r.size() - top) - 1 - degreeOf(divisor);
        const int scale = field.multiply(r[top], inverseOfLeading);
        Coefficients monomial(static_cast<std::size_t>(degreeDiff) + 1, 0);
        monomial[0] = scale;
        quotient = sumOf(quotient, monomial);
        const int scaleLog = logs[scale];
        for (std::size_t k = 0; k < divisor.size(); ++k) r[top + k] ^= expOfLogSums[scaleLog + divisorLogs[k]];
        while (top + 1 < r.size() && r[top] == 0) ++top;
    }
    r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(top));
    return quotient;
}

// ---- Syndromes -------------------------------------------------------------

// Multiplying by a constant is linear over GF(2), so v·c is the XOR of the
// products of v's low and high bits: two reads from small tables, one per
// half. table[0 … 2^lowBits) holds the products of the low halves,
// table[2^lowBits …) those of the high halves.
void fillSplitProducts(GenericGF& field, int constant, int shift, int bits, std::uint32_t* table) {
    table[0] = 0;
    for (int b = 0; b < bits; ++b) {
        const int unit = 1 << b;
        const auto product = static_cast<std::uint32_t>(field.multiply(constant, 1 << (shift + b)));
        for (int v = 0; v < unit; ++v) table[unit + v] = table[v] ^ product;
    }
}

// Horner's rule for several syndromes at once: their chains of table reads
// are independent and overlap in the processor.
constexpr int kSyndromesPerPass = 8;

// Split product tables for a field of 2^Bits elements, sizes known to the compiler.
template <int Bits>
struct SplitTables {
    static constexpr int lowBits = Bits / 2;
    static constexpr int highBits = Bits - lowBits;
    static constexpr std::size_t highStart = std::size_t{1} << lowBits;
    static constexpr std::size_t stride = highStart + (std::size_t{1} << highBits);
};

// value[k] = Horner's rule over received with the products of tables[k].
template <int Bits>
std::array<std::int32_t, kSyndromesPerPass> hornerPass(const Coefficients& received, const std::uint32_t* tables) {
    using T = SplitTables<Bits>;
    constexpr std::size_t lowMask = (std::size_t{1} << T::lowBits) - 1;
    // Word-sized, so that the values index the tables without conversions.
    std::array<std::size_t, kSyndromesPerPass> value{};
    for (const int c : received) {
        const std::size_t word = static_cast<std::uint32_t>(c);
        for (std::size_t k = 0; k < kSyndromesPerPass; ++k) {
            const std::uint32_t* low = tables + k * T::stride;
            const std::uint32_t* high = low + T::highStart;
            const std::size_t v = value[k];
            value[k] = word ^ static_cast<std::size_t>(low[v & lowMask] ^ high[v >> T::lowBits]);
        }
    }
    std::array<std::int32_t, kSyndromesPerPass> result{};
    for (std::size_t k = 0; k < kSyndromesPerPass; ++k) result[k] = static_cast<std::int32_t>(value[k]);
    return result;
}

// S_i = r(α^(i+1)) at position twoS - 1 - i, for a field of 2^Bits elements.
// Needs twoS < size and elements only.
template <int Bits>
Coefficients splitTableSyndromes(GenericGF& field, const Coefficients& received, int twoS) {
    using T = SplitTables<Bits>;
    // Chains beyond the last syndrome run on whatever tables they hold; their results are dropped.
    std::vector<std::uint32_t> tables(kSyndromesPerPass * T::stride, 0);
    Coefficients syndromes(static_cast<std::size_t>(twoS));
    for (int first = 0; first < twoS; first += kSyndromesPerPass) {
        const int count = std::min(kSyndromesPerPass, twoS - first);
        for (int k = 0; k < count; ++k) {
            std::uint32_t* table = &tables[static_cast<std::size_t>(k) * T::stride];
            const int point = field.exp(first + k + 1);
            fillSplitProducts(field, point, 0, T::lowBits, table);
            fillSplitProducts(field, point, T::lowBits, T::highBits, table + T::highStart);
        }
        const auto value = hornerPass<Bits>(received, tables.data());
        for (int k = 0; k < count; ++k) syndromes[static_cast<std::size_t>(twoS - 1 - first - k)] = value[k];
    }
    return syndromes;
}

template <int Bits = 1>
Coefficients splitTableSyndromesOfSize(GenericGF& field, const Coefficients& received, int twoS) {
    if constexpr (Bits < kLargestTableFieldBits) {
        if ((1 << Bits) < field.getSize()) return splitTableSyndromesOfSize<Bits + 1>(field, received, twoS);
    }
    return splitTableSyndromes<Bits>(field, received, twoS);
}

// Long blocks with many check words take all syndromes from one transform.
Coefficients tableSyndromes(GenericGF& field, const Coefficients& received, int twoS) {
    if (!transformIsCheaper(field, twoS, static_cast<long long>(received.size()))) {
        return splitTableSyndromesOfSize(field, received, twoS);
    }
    // The syndromes are the values at α^1 … α^twoS (α^0 for twoS = size - 1).
    const std::vector<int> values = valuesAtFirstPowers(field, Coefficients(received.rbegin(), received.rend()),
                                                        static_cast<std::size_t>(twoS) + 1);
    const int order = field.getSize() - 1;
    Coefficients syndromes(static_cast<std::size_t>(twoS));
    for (int i = 0; i < twoS; ++i) {
        syndromes[static_cast<std::size_t>(twoS - 1 - i)] = values[static_cast<std::size_t>((i + 1) % order)];
    }
    return syndromes;
}

Coefficients checkedSyndromes(GenericGF& field, const Coefficients& received, int twoS) {
    const GenericGFPoly receivedPoly(&field, received);
    // The highest power comes first, so a twoS beyond the field fails before any large allocation.
    Coefficients syndromes;
    syndromes.reserve(static_cast<std::size_t>(std::max(0, std::min(twoS, field.getSize()))));
    for (int i = twoS - 1; i >= 0; --i) syndromes.push_back(receivedPoly.evaluateAt(field.exp(i + 1)));
    return syndromes;
}

// ---- Euclidean algorithm ----------------------------------------------------

std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> scaledByConstantTerm(
    GenericGF& field, const GenericGFPoly& t, const GenericGFPoly& r) {
    const int sigmaTildeAtZero = t.getCoefficient(0);
    if (sigmaTildeAtZero == 0) throw ReedSolomonException("sigmaTilde(0) was zero");
    const int inverse = field.inverse(sigmaTildeAtZero);
    return {t.multiply(inverse), r.multiply(inverse)};
}

std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> tableEuclid(GenericGF& field,
                                                                                      const GenericGFPoly& a,
                                                                                      const GenericGFPoly& b, int R) {
    const bool swap = a.getDegree() < b.getDegree();
    Coefficients rLast = (swap ? b : a).getCoefficients();
    Coefficients r = (swap ? a : b).getCoefficients();
    Coefficients tLast{0};
    Coefficients t{1};
    while (degreeOf(r) >= R / 2) {
        Coefficients rLastLast = std::move(rLast);
        Coefficients tLastLast = std::move(tLast);
        rLast = std::move(r);
        tLast = std::move(t);
        if (isZeroPoly(rLast)) throw ReedSolomonException("r_{i-1} was zero");
        r = std::move(rLastLast);
        const Coefficients q = divideInPlace(field, r, rLast);
        t = sumOf(productOf(field, q, tLast), tLastLast);
    }
    return scaledByConstantTerm(field, GenericGFPoly(&field, std::move(t)), GenericGFPoly(&field, std::move(r)));
}

std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> checkedEuclid(GenericGF& field,
                                                                                        const GenericGFPoly& a,
                                                                                        const GenericGFPoly& b, int R) {
    const bool swap = a.getDegree() < b.getDegree();
    auto rLast = std::make_unique<GenericGFPoly>(swap ? b : a);
    auto r = std::make_unique<GenericGFPoly>(swap ? a : b);
    // Only the t sequence is needed: σ comes from it, ω from r; the s sequence
    // of the extended algorithm would never be read.
    auto tLast = std::make_unique<GenericGFPoly>(*field.GetZero());
    auto t = std::make_unique<GenericGFPoly>(*field.GetOne());

    while (r->getDegree() >= R / 2) {
        auto rLastLast = std::move(rLast);
        auto tLastLast = std::move(tLast);
        rLast = std::move(r);
        tLast = std::move(t);
        if (rLast->isZero()) throw ReedSolomonException("r_{i-1} was zero");

        // Divide rLastLast by rLast: the quotient q, the remainder r.
        r = std::move(rLastLast);
        auto q = std::make_unique<GenericGFPoly>(*field.GetZero());
        const int inverseOfLeading = field.inverse(rLast->getCoefficient(rLast->getDegree()));
        while (r->getDegree() >= rLast->getDegree() && !r->isZero()) {
            const int degreeDiff = r->getDegree() - rLast->getDegree();
            const int scale = field.multiply(r->getCoefficient(r->getDegree()), inverseOfLeading);
            q = q->addOrSubstract(*field.buildMonomial(degreeDiff, scale));
            r = r->addOrSubstract(*rLast->multiplyByMonomial(degreeDiff, scale));
        }
        t = q->multiply(*tLast)->addOrSubstract(*tLastLast);
    }
    return scaledByConstantTerm(field, *t, *r);
}

// ---- Root search ------------------------------------------------------------

// Both search the elements 1, 2, 3, … in this order and stop at the last root.
std::vector<int> tableErrorLocations(GenericGF& field, const GenericGFPoly& errorLocator) {
    const int numErrors = errorLocator.getDegree();
    const Coefficients& coefficients = errorLocator.getCoefficients();
    const std::uint16_t* logTable = field.logs();
    std::vector<int> values;  // at every power, when that is cheaper than one point at a time
    std::vector<int> logs;
    if (transformIsCheaper(field, field.getSize() - 1, static_cast<long long>(coefficients.size()))) {
        values = valuesAtAllPowers(field, Coefficients(coefficients.rbegin(), coefficients.rend()));
    } else {
        logs = logsFromDegreeZero(field, coefficients);
    }
    std::vector<int> locations;
    locations.reserve(static_cast<std::size_t>(std::max(0, numErrors)));
    for (int i = 1; i < field.getSize() && static_cast<int>(locations.size()) < numErrors; ++i) {
        const int k = logTable[i];
        const int value = values.empty() ? valueAtPower(field, logs, k) : values[static_cast<std::size_t>(k)];
        if (value == 0) locations.push_back(field.inverse(i));
    }
    return locations;
}

std::vector<int> checkedErrorLocations(GenericGF& field, const GenericGFPoly& errorLocator) {
    const int numErrors = errorLocator.getDegree();
    std::vector<int> locations;
    locations.reserve(static_cast<std::size_t>(std::max(0, numErrors)));
    for (int i = 1; i < field.getSize() && static_cast<int>(locations.size()) < numErrors; ++i) {
        if (errorLocator.evaluateAt(i) == 0) locations.push_back(field.inverse(i));
    }
    return locations;
}

// ---- Forney -----------------------------------------------------------------

std::vector<int> tableErrorMagnitudes(GenericGF& field, const GenericGFPoly& errorEvaluator,
                                      const std::vector<int>& errorLocations, bool scaleByLocation) {
    const std::uint16_t* logs = field.logs();
    const std::uint16_t* expOfLogSums = field.expOfLogSums();
    const int order = field.getSize() - 1;
    const Coefficients& evaluator = errorEvaluator.getCoefficients();
    const std::size_t count = errorLocations.size();
    std::vector<int> evaluatorValues;  // at every power, when that is cheaper than one point at a time
    std::vector<int> evaluatorLogs;
    if (transformIsCheaper(field, static_cast<long long>(count), static_cast<long long>(evaluator.size()))) {
        evaluatorValues = valuesAtAllPowers(field, Coefficients(evaluator.rbegin(), evaluator.rend()));
    } else {
        evaluatorLogs = logsFromDegreeZero(field, evaluator);
    }
    std::vector<int> magnitudes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int xiInverse = field.inverse(errorLocations[i]);
        const int xiInverseLog = logs[xiInverse];
        int denominatorLog = 0;  // of Π (1 + X_j / X_i), which is 0 when two locations coincide
        bool denominatorIsZero = false;
        for (std::size_t j = 0; j < count && !denominatorIsZero; ++j) {
            if (i == j) continue;
            const int termPlus1 = expOfLogSums[logs[errorLocations[j]] + xiInverseLog] ^ 1;
            denominatorIsZero = termPlus1 == 0;
            if (denominatorIsZero) break;
            denominatorLog += logs[termPlus1];
            if (denominatorLog >= order) denominatorLog -= order;
        }
        // The checked path inverts the zero denominator at this point.
        if (denominatorIsZero) throw ArithmeticException();
        const int denominator = expOfLogSums[denominatorLog];
        const int evaluatorValue = evaluatorValues.empty() ? valueAtPower(field, evaluatorLogs, xiInverseLog)
                                                           : evaluatorValues[static_cast<std::size_t>(xiInverseLog)];
        magnitudes[i] = field.multiply(evaluatorValue, field.inverse(denominator));
        if (scaleByLocation) magnitudes[i] = field.multiply(magnitudes[i], xiInverse);
    }
    return magnitudes;
}

std::vector<int> checkedErrorMagnitudes(GenericGF& field, const GenericGFPoly& errorEvaluator,
                                        const std::vector<int>& errorLocations, bool scaleByLocation) {
    const std::size_t count = errorLocations.size();
    std::vector<int> magnitudes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int xiInverse = field.inverse(errorLocations[i]);
        int denominator = 1;
        for (std::size_t j = 0; j < count; ++j) {
            if (i == j) continue;
            const int term = field.multiply(errorLocations[j], xiInverse);
            denominator = field.multiply(denominator, term ^ 1);  // 1 + X_j / X_i
        }
        magnitudes[i] = field.multiply(errorEvaluator.evaluateAt(xiInverse), field.inverse(denominator));
        if (scaleByLocation) magnitudes[i] = field.multiply(magnitudes[i], xiInverse);
    }
    return magnitudes;
}

// Syndromes of a nonempty block of field elements.
Coefficients tableSyndromesOrChecked(GenericGF& field, const Coefficients& received, int twoS) {
    const bool tablePath = hasTablePath(field) && twoS < field.getSize();
    return tablePath ? tableSyndromes(field, received, twoS) : checkedSyndromes(field, received, twoS);
}

// The erasure locator Γ(x) = Π (1 + X_j x) over the locations X_j.
std::unique_ptr<GenericGFPoly> erasureLocator(GenericGF& field, const std::vector<int>& locations) {
    auto gamma = std::make_unique<GenericGFPoly>(&field, Coefficients{1});
    for (const int x : locations) gamma = gamma->multiply(GenericGFPoly(&field, {x, 1}));
    return gamma;
}

// p mod x^degree, the coefficients of the powers below degree.
GenericGFPoly lowTerms(GenericGF& field, const GenericGFPoly& p, int degree) {
    const Coefficients& c = p.getCoefficients();
    const auto keep = std::min(c.size(), static_cast<std::size_t>(degree));
    return GenericGFPoly(&field, Coefficients(c.end() - static_cast<std::ptrdiff_t>(keep), c.end()));
}

bool allNonzeroElements(const GenericGF& field, const std::vector<int>& values) {
    return std::all_of(values.begin(), values.end(), [&](int v) { return v != 0 && field.contains(v); });
}

}  // namespace

ReedSolomonDecoder::ReedSolomonDecoder(GenericGF* field) : field(field) {
    if (field == nullptr) throw IllegalArgumentException("GenericGF is null");
}

int ReedSolomonDecoder::decode(std::vector<int>& received, int twoS) {
    const int length = static_cast<int>(received.size());
    if (twoS <= 0) return length;

    // S_i = r(α^(i+1)), stored with S_0 as the coefficient of x^0.
    const bool tablePath = !received.empty() && hasTablePath(*field) && twoS < field->getSize() &&
                           allElements(*field, received);
    Coefficients syndromes =
        tablePath ? tableSyndromes(*field, received, twoS) : checkedSyndromes(*field, received, twoS);
    if (std::all_of(syndromes.begin(), syndromes.end(), [](int s) { return s == 0; })) return 0;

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

int ReedSolomonDecoder::decodeWithErasures(std::vector<int>& received, int twoS, const std::vector<int>& erasures) {
    const int length = static_cast<int>(received.size());
    if (twoS <= 0 || twoS > length) throw IllegalArgumentException("Check word count outside the block");
    // Beyond size - 1 codewords two positions would share a location.
    if (length >= field->getSize()) throw IllegalArgumentException("Block longer than the field allows");
    if (!allElements(*field, received)) throw IllegalArgumentException("Codeword outside the field");
    std::vector<bool> erased(received.size(), false);
    for (const int p : erasures) {
        if (p < 0 || p >= length || erased[static_cast<std::size_t>(p)])
            throw IllegalArgumentException("Erasure outside the block or given twice");
        erased[static_cast<std::size_t>(p)] = true;
    }
    const int e = static_cast<int>(erasures.size());
    if (e > twoS) throw ReedSolomonException("More erasures than check words");

    Coefficients syndromes = tableSyndromesOrChecked(*field, received, twoS);
    if (std::all_of(syndromes.begin(), syndromes.end(), [](int s) { return s == 0; })) return 0;

    // Location α^p is the codeword p places before the end of the block.
    std::vector<int> locations;
    locations.reserve(static_cast<std::size_t>(twoS));
    for (const int p : erasures) locations.push_back(field->exp(length - 1 - p));
    const std::unique_ptr<GenericGFPoly> gamma = erasureLocator(*field, locations);
    // With the erasures' factors taken out of the syndromes (Ξ = Γ·S mod x^twoS), the
    // errors' locator Λ solves ΛΞ ≡ Ω, with deg Λ <= (twoS - e) / 2 and deg Ω below
    // (twoS + e) / 2: the Euclidean steps stop at that degree.
    const GenericGFPoly syndromePoly(field, std::move(syndromes));
    const GenericGFPoly xi = lowTerms(*field, *gamma->multiply(syndromePoly), twoS);
    const auto lambdaOmega = runEuclideanAlgorithm(*field->buildMonomial(twoS, 1), xi, twoS + e + 1);
    const GenericGFPoly& lambda = *lambdaOmega.first;
    const GenericGFPoly& omega = *lambdaOmega.second;
    const int errors = lambda.getDegree();
    if (e + 2 * errors > twoS) throw ReedSolomonException("More errors than the check words left allow");
    if (omega.getDegree() >= e + errors) {
        throw ReedSolomonException("Error evaluator degree not below locator degree");
    }
    if (errors > 0) {
        for (const int x : findErrorLocations(lambda)) {
            const int position = length - 1 - field->log(x);
            if (position < 0 || erased[static_cast<std::size_t>(position)])
                throw ReedSolomonException("Bad error location");
            locations.push_back(x);
        }
    }
    // Ω belongs to the whole locator ΛΓ, so Forney's formula gives every value at once.
    const std::vector<int> magnitudes = findErrorMagnitudes(omega, locations, true);
    std::vector<int> corrected = received;
    for (std::size_t k = 0; k < locations.size(); ++k) {
        corrected[static_cast<std::size_t>(length - 1 - field->log(locations[k]))] ^= magnitudes[k];
    }
    // Beyond the guarantee a locator can have its roots and still lead elsewhere than
    // to a codeword; such a block is refused.
    const Coefficients check = tableSyndromesOrChecked(*field, corrected, twoS);
    if (!std::all_of(check.begin(), check.end(), [](int s) { return s == 0; }))
        throw ReedSolomonException("Correction did not give a codeword");
    received = std::move(corrected);
    return errors;
}

std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> ReedSolomonDecoder::runEuclideanAlgorithm(
    const GenericGFPoly& a, const GenericGFPoly& b, int R) {
    if (hasTablePath(*field, a) && hasTablePath(*field, b)) return tableEuclid(*field, a, b, R);
    return checkedEuclid(*field, a, b, R);
}

std::vector<int> ReedSolomonDecoder::findErrorLocations(const GenericGFPoly& errorLocator) {
    const int numErrors = errorLocator.getDegree();
    if (numErrors == 1) return {errorLocator.getCoefficient(1)};
    const std::vector<int> locations = hasTablePath(*field, errorLocator)
                                           ? tableErrorLocations(*field, errorLocator)
                                           : checkedErrorLocations(*field, errorLocator);
    if (static_cast<int>(locations.size()) != numErrors) {
        throw ReedSolomonException("Error locator degree does not match number of roots");
    }
    return locations;
}

std::vector<int> ReedSolomonDecoder::findErrorMagnitudes(const GenericGFPoly& errorEvaluator,
                                                         const std::vector<int>& errorLocations,
                                                         bool scaleByLocation) {
    if (hasTablePath(*field, errorEvaluator) && allNonzeroElements(*field, errorLocations)) {
        return tableErrorMagnitudes(*field, errorEvaluator, errorLocations, scaleByLocation);
    }
    return checkedErrorMagnitudes(*field, errorEvaluator, errorLocations, scaleByLocation);
}

}  // namespace ReedSolomon
}  // namespace Aztec
