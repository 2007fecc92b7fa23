#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Aztec {
namespace ReedSolomon {

class GenericGFPoly;

// Arithmetic in GF(2^m) through antilogarithm and logarithm tables. Elements
// are ints 0 … size - 1, read as polynomials over GF(2) (bit k = coefficient
// of x^k); the generator is α = 2. Arguments outside 0 … size - 1 are not
// elements: a table read outside the tables throws std::out_of_range.
class GenericGF {
public:
    // The fields of Aztec Code, one per codeword size (12, 10, 8, 6 and the
    // 4-bit mode message). Built while the library loads, in this order.
    static GenericGF AztecData12;
    static GenericGF AztecData10;
    static GenericGF AztecData8;
    static GenericGF AztecData6;
    static GenericGF AztecParam;

    // Fields of up to 4096 elements build their tables at once, larger ones
    // on first use.
    GenericGF(int primitive, int size);
    // Same primitive and size, with tables of its own.
    GenericGF(const GenericGF& other);
    GenericGF& operator=(const GenericGF&) = delete;
    ~GenericGF();

    void Initialize();
    void CheckInit() {
        if (!initialized) Initialize();
    }

    // The field's own 0 and 1 polynomials; the field keeps them.
    const GenericGFPoly* GetZero();
    const GenericGFPoly* GetOne();

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int multiply(int a, int b) {
        CheckInit();
        if (a == 0 || b == 0) return 0;
        if (!contains(a) || !contains(b) || expOfLogSum.empty()) return checkedMultiply(a, b);
        const std::size_t logSum = std::size_t{shortLogs[static_cast<std::size_t>(a)]} +
                                   shortLogs[static_cast<std::size_t>(b)];
        return expOfLogSum[logSum];
    }
    // Throws ArithmeticException for 0.
    int inverse(int a);
    // coefficient·x^degree; throws IllegalArgumentException for a negative degree.
    std::unique_ptr<GenericGFPoly> buildMonomial(int degree, int coefficient);
    // Throws IllegalArgumentException for 0.
    int log(int a);
    int exp(int a);
    int getSize() const { return size; }

    // Whether a is an element, 0 … size - 1.
    bool contains(int a) const { return a >= 0 && a < size; }
    // True when the size is 2^m and α generates every nonzero element: then the
    // tables describe GF(2^m) itself, whose products distribute over XOR, so
    // multiplying by a constant is linear over GF(2) and sums of powers may be
    // formed in the log domain. Also requires the short tables below.
    bool isPrimitive() {
        CheckInit();
        return primitiveTables && !expOfLogSum.empty();
    }

    // Unchecked tables for inner loops over values already known to be
    // elements (see contains()); present once the field is initialised, for
    // fields of up to kLargestShortTableSize elements. 16-bit entries keep
    // them small enough for the first-level cache.
    static constexpr int kLargestShortTableSize = 1 << 16;
    // logs()[a] is log(a) for a in 1 … size - 1.
    const std::uint16_t* logs() const { return shortLogs.data(); }
    // expOfLogSums()[s] for s in 0 … 2·size - 2 is α^s reduced as multiply()
    // reduces the sum of two logarithms; from logOfZero() on come size - 1
    // zeros, so that a term with the stand-in logarithm logOfZero() plus any
    // exponent below size - 1 reads 0.
    const std::uint16_t* expOfLogSums() const { return expOfLogSum.data(); }
    int logOfZero() const { return 2 * size - 1; }

private:
    // multiply() for an argument outside the field: the table reads throw.
    int checkedMultiply(int a, int b) const;
    void buildShortTables();
    bool tablesArePrimitive() const;

    std::unique_ptr<GenericGFPoly> zero;
    std::unique_ptr<GenericGFPoly> one;
    std::vector<std::int32_t> expTable;
    std::vector<std::int32_t> logTable;
    std::vector<std::uint16_t> shortLogs;
    std::vector<std::uint16_t> expOfLogSum;
    std::int32_t size;
    std::int32_t primitive;
    bool initialized;
    bool primitiveTables = false;
};

}  // namespace ReedSolomon
}  // namespace Aztec
