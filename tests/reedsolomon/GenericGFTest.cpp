/*
 * Checks the table-driven field arithmetic against results obtained without those tables: literal
 * values, known inverses and a shift-and-add product. The list of fields supplies the polynomial
 * and size that the independent product needs, and lets one loop body serve each field. Further
 * tests cover arguments outside the field, failure messages, the polynomials a field hands out,
 * copies, and unusual sizes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/GenericGF.h"
#include "reedsolomon/GenericGFPoly.h"
#include "reedsolomon/IllegalArgumentException.h"

#include "ExpectThrowMessage.h"

namespace Aztec {
namespace ReedSolomon {
namespace {

// The polynomial and size must be those the field was built with, or slowMultiply computes in
// another field.
struct FieldCase {
    const char* name;
    GenericGF* field;
    int primitive;
    int size;
    // Equals primitive >> 1: in AztecParam 2·9 = 18, and 18 ^ 0x13 = 1.
    int inverseOfTwo;
};

const FieldCase kFields[] = {
    {"AztecData12", &GenericGF::AztecData12, 0x1069, 4096, 2100},
    {"AztecData10", &GenericGF::AztecData10, 0x409, 1024, 516},
    {"AztecData8", &GenericGF::AztecData8, 0x12D, 256, 150},
    {"AztecData6", &GenericGF::AztecData6, 0x43, 64, 33},
    {"AztecParam", &GenericGF::AztecParam, 0x13, 16, 9},
};

// The field product computed without tables: shift-and-add multiplication of
// polynomials over GF(2), reduced by the primitive polynomial as it goes.
int slowMultiply(int a, int b, int primitive, int size) {
    int product = 0;
    // For 7·9 modulo 0x13, a runs 7, 14, 15, 13; bits 0 and 3 of b are set, so the product is 7 ^
    // 13 = 10. A negative b would not reach 0 by shifting.
    for (; b != 0; b >>= 1) {
        if (b & 1) product ^= a;
        a <<= 1;
        // One XOR is enough: a was below size, so its double is below 2·size, and the polynomial's
        // top bit equals size.
        if (a >= size) a ^= primitive;
    }
    return product;
}

TEST(GenericGFTest, AztecParamTables) {
    GenericGF& f = GenericGF::AztecParam;
    // Each entry doubles the one before and is XORed with 0x13 on reaching 16: 8 becomes 16 ^ 19 =
    // 3. The last entry is back at 1, since α^15 = 1.
    const std::vector<int> expTable = {1, 2, 4, 8, 3, 6, 12, 11, 5, 10, 7, 14, 15, 13, 9, 1};
    const std::vector<int> logTable = {0, 0, 1, 4, 2, 8, 5, 10, 3, 14, 9, 7, 6, 13, 11, 12};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f.exp(i), expTable[i]) << i;
    // Starts at 1 because zero has no logarithm; log(0) throws.
    for (int a = 1; a < 16; ++a) EXPECT_EQ(f.log(a), logTable[a]) << a;
}

TEST(GenericGFTest, AztecParamProductsAndInverses) {
    GenericGF& f = GenericGF::AztecParam;
    EXPECT_EQ(f.multiply(7, 9), 10);
    // The logs add: 1 + 3 = 4, and α^4 = 3.
    EXPECT_EQ(f.multiply(2, 8), 3);
    EXPECT_EQ(f.inverse(2), 9);
    EXPECT_EQ(f.inverse(3), 14);
    EXPECT_EQ(f.inverse(1), 1);
    EXPECT_EQ(GenericGF::addOrSubtract(6, 3), 5);
}

TEST(GenericGFTest, SizesAndInverseOfTwo) {
    for (const FieldCase& c : kFields) {
        EXPECT_EQ(c.field->getSize(), c.size) << c.name;
        EXPECT_EQ(c.field->inverse(2), c.inverseOfTwo) << c.name;
    }
}

// exp and log are inverse bijections exactly when α = 2 generates the whole
// multiplicative group, i.e. when the polynomial is primitive.
TEST(GenericGFTest, ExpAndLogAreInverseInEveryField) {
    for (const FieldCase& c : kFields) {
        GenericGF& f = *c.field;
        // The powers have come full circle here. The loop below stops one short, because log(1) is
        // 0 and not size-1.
        EXPECT_EQ(f.exp(c.size - 1), 1) << c.name;
        for (int i = 0; i < c.size - 1; ++i) {
            ASSERT_EQ(f.log(f.exp(i)), i) << c.name << " i=" << i;
        }
    }
}

TEST(GenericGFTest, MultiplyAndInverseMatchTheTableFreeProduct) {
    for (const FieldCase& c : kFields) {
        GenericGF& f = *c.field;
        // Every pair in the small fields; every a against a spread of b in the large ones.
        const int bStep = c.size <= 256 ? 1 : c.size / 61;
        for (int a = 0; a < c.size; ++a) {
            // The step is 1024 / 61 = 16 or 4096 / 61 = 67 in the large fields, and b = 0 is
            // included.
            for (int b = 0; b < c.size; b += bStep) {
                ASSERT_EQ(f.multiply(a, b), slowMultiply(a, b, c.primitive, c.size)) << c.name << " " << a << "·" << b;
            }
            // Zero has no inverse, and asking for it throws.
            if (a != 0) {
                ASSERT_EQ(slowMultiply(a, f.inverse(a), c.primitive, c.size), 1) << c.name << " a=" << a;
            }
        }
    }
}

TEST(GenericGFTest, MultiplyByZeroReadsNoTable) {
    GenericGF& f = GenericGF::AztecParam;
    // The zero test has to come before any lookup, so that even 16 or -1, which are no elements,
    // give 0 instead of throwing.
    for (int a : {0, 1, 15, 16, -1, 1 << 30}) {
        EXPECT_EQ(f.multiply(a, 0), 0) << a;
        EXPECT_EQ(f.multiply(0, a), 0) << a;
    }
}

TEST(GenericGFTest, TableReadsOutsideTheFieldThrowOutOfRange) {
    GenericGF& f = GenericGF::AztecParam;
    // The tables hold indexes 0 … 15, so 16 is the first one outside.
    EXPECT_THROW(f.exp(16), std::out_of_range);
    EXPECT_THROW(f.exp(-1), std::out_of_range);
    EXPECT_THROW(f.log(16), std::out_of_range);
    EXPECT_THROW(f.log(-1), std::out_of_range);
    EXPECT_THROW(f.multiply(16, 3), std::out_of_range);
    EXPECT_THROW(f.multiply(3, -7), std::out_of_range);
    EXPECT_THROW(f.inverse(16), std::out_of_range);
}

TEST(GenericGFTest, FailuresCarryTheirMessages) {
    GenericGF& f = GenericGF::AztecParam;
    // Texts are compared character by character, spelling included, so rewording a message fails
    // here.
    expectThrowMessage<IllegalArgumentException>([&] { f.log(0); }, "Log praram is zero");
    expectThrowMessage<ArithmeticException>([&] { f.inverse(0); }, "Arithmetic Exception");
    expectThrowMessage<IllegalArgumentException>([&] { f.buildMonomial(-1, 5); }, "degree < 0");
}

TEST(GenericGFTest, BuildMonomial) {
    GenericGF& f = GenericGF::AztecParam;
    // A zero coefficient gives the zero polynomial {0} of degree 0, whatever degree was asked for.
    const auto zero = f.buildMonomial(3, 0);
    EXPECT_TRUE(zero->isZero());
    EXPECT_EQ(zero->getDegree(), 0);
    EXPECT_EQ(f.buildMonomial(3, 7)->getCoefficients(), (std::vector<int>{7, 0, 0, 0}));
    EXPECT_EQ(f.buildMonomial(0, 1)->getCoefficients(), (std::vector<int>{1}));
}

TEST(GenericGFTest, ZeroAndOnePolynomialsBelongToTheField) {
    GenericGF& f = GenericGF::AztecData8;
    EXPECT_EQ(f.GetZero()->getCoefficients(), (std::vector<int>{0}));
    EXPECT_EQ(f.GetOne()->getCoefficients(), (std::vector<int>{1}));
    // Usable as operands of the field's own polynomials.
    const GenericGFPoly p(&f, {3, 1});
    // Works only if GetOne is bound to this very field object, as operands of another are refused.
    EXPECT_EQ(p.multiply(*f.GetOne())->getCoefficients(), p.getCoefficients());
}

TEST(GenericGFTest, CopyHasItsOwnTablesAndPolynomials) {
    GenericGF copy(GenericGF::AztecData8);
    EXPECT_EQ(copy.getSize(), 256);
    // The copy needs its own zero: one bound to the source field would be refused by the copy's
    // polynomials.
    EXPECT_NE(copy.GetZero(), GenericGF::AztecData8.GetZero());
    for (int a = 0; a < 256; a += 7) EXPECT_EQ(copy.multiply(a, 201), GenericGF::AztecData8.multiply(a, 201));
}

TEST(GenericGFTest, FieldAbove4096ElementsBuildsItsTablesOnFirstUse) {
    GenericGF large(0x201B, 8192);  // x^13 + x^4 + x^3 + x + 1
    EXPECT_EQ(large.getSize(), 8192);
    EXPECT_EQ(large.multiply(2, large.inverse(2)), 1);
    // x^13 is 0x2000, and 0x2000 ^ 0x201B = 0x1B.
    EXPECT_EQ(large.exp(13), 0x1B);
}

TEST(GenericGFTest, DegenerateSizeRefusesEveryElement) {
    for (int size : {0, -5}) {
        // Construction succeeds even for a negative size; only table lookups throw, and the zero
        // polynomial remains available.
        GenericGF empty(0x13, size);
        EXPECT_THROW(empty.exp(0), std::out_of_range);
        EXPECT_THROW(empty.multiply(1, 1), std::out_of_range);
        EXPECT_THROW(empty.inverse(1), std::out_of_range);
        EXPECT_TRUE(empty.GetZero()->isZero());
    }
}

}  // namespace
}  // namespace ReedSolomon
}  // namespace Aztec
