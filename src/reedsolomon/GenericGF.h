#pragma once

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
    void CheckInit();

    // The field's own 0 and 1 polynomials; the field keeps them.
    const GenericGFPoly* GetZero();
    const GenericGFPoly* GetOne();

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int multiply(int a, int b);
    // Throws ArithmeticException for 0.
    int inverse(int a);
    // coefficient·x^degree; throws IllegalArgumentException for a negative degree.
    std::unique_ptr<GenericGFPoly> buildMonomial(int degree, int coefficient);
    // Throws IllegalArgumentException for 0.
    int log(int a);
    int exp(int a);
    int getSize() const { return size; }

private:
    std::unique_ptr<GenericGFPoly> zero;
    std::unique_ptr<GenericGFPoly> one;
    std::vector<std::int32_t> expTable;
    std::vector<std::int32_t> logTable;
    std::int32_t size;
    std::int32_t primitive;
    bool initialized;
};

}  // namespace ReedSolomon
}  // namespace Aztec
