/*
 * Checks polynomial arithmetic over finite fields: construction, evaluation, sums, products,
 * division and text form. Coefficients are listed from the highest degree down, and addition is
 * XOR. Small worked cases run in AztecParam, while seeded random polynomials in larger fields
 * check identities such as a = q·b + r, so that the operations verify one another. Operands must
 * belong to the same field object, not merely to equal fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "reedsolomon/GenericGF.h"
#include "reedsolomon/GenericGFPoly.h"
#include "reedsolomon/IllegalArgumentException.h"

#include "ExpectThrowMessage.h"

namespace Aztec {
namespace ReedSolomon {
namespace {

using Coefficients = std::vector<int>;

// The field is taken by reference because operands are matched by field object; a by-value
// parameter would give each polynomial a field of its own.
GenericGFPoly poly(const Coefficients& c, GenericGF& field = GenericGF::AztecParam) { return GenericGFPoly(&field, c); }

// Values lie in 0 … size-1, but the first is drawn from 1 … size-1, so no leading zero is dropped
// and the degree is exactly count-1. Needs count >= 1 and size >= 2.
Coefficients randomCoefficients(std::mt19937& rng, int count, int size) {
    Coefficients c(static_cast<std::size_t>(count));
    for (int& v : c) v = static_cast<int>(rng() % static_cast<std::uint32_t>(size));
    c[0] = 1 + static_cast<int>(rng() % static_cast<std::uint32_t>(size - 1));
    return c;
}

TEST(GenericGFPolyTest, ConstructorDropsLeadingZeros) {
    struct Case {
        Coefficients in;
        Coefficients out;
    };
    // {0, 0, 5, 0} is 5x: the leading zeros go, but the last zero is the constant term and stays.
    // A list of zeros shrinks to {0}, which has degree 0.
    const Case cases[] = {
        {{0, 0, 5, 0}, {5, 0}}, {{0, 0, 0}, {0}}, {{0}, {0}}, {{3, 1}, {3, 1}}, {{0, 7}, {7}},
    };
    for (const Case& c : cases) {
        const GenericGFPoly p = poly(c.in);
        EXPECT_EQ(p.getCoefficients(), c.out);
        EXPECT_EQ(p.getDegree(), static_cast<int>(c.out.size()) - 1);
        EXPECT_EQ(p.isZero(), c.out == Coefficients{0});
    }
}

TEST(GenericGFPolyTest, ConstructorRefusesEmptyListAndMissingField) {
    expectThrowMessage<IllegalArgumentException>([] { poly({}); }, "Coefficients is null or empty");
    EXPECT_THROW(GenericGFPoly(nullptr, {1}), IllegalArgumentException);
}

TEST(GenericGFPolyTest, GetCoefficientCountsFromDegreeZero) {
    const GenericGFPoly p = poly({3, 1});
    // The argument is a degree, so it runs against the list order: {3, 1} is 3x + 1.
    EXPECT_EQ(p.getCoefficient(0), 1);
    EXPECT_EQ(p.getCoefficient(1), 3);
    EXPECT_THROW(p.getCoefficient(2), std::out_of_range);
    EXPECT_THROW(p.getCoefficient(-1), std::out_of_range);
}

TEST(GenericGFPolyTest, EvaluateAt) {
    const GenericGFPoly p = poly({1, 0, 1});  // x² + 1
    EXPECT_EQ(p.evaluateAt(2), 5);            // α² + 1 = 4 XOR 1
    EXPECT_EQ(p.evaluateAt(1), 0);
    EXPECT_EQ(p.evaluateAt(0), 1);
    // At x = 1 each power is 1, so the value is the XOR of the coefficients, here 12.
    EXPECT_EQ(poly({6, 3, 9}).evaluateAt(1), 6 ^ 3 ^ 9);
}

TEST(GenericGFPolyTest, EvaluateAtMatchesTheSumOfTerms) {
    GenericGF& f = GenericGF::AztecData8;
    std::mt19937 rng(7);
    const GenericGFPoly p(&f, randomCoefficients(rng, 9, 256));
    for (int a = 0; a < 256; a += 5) {
        int sum = 0;
        for (int d = 0; d <= p.getDegree(); ++d) {
            // Powers are built by repeated multiplication from 1, so at a = 0 the constant term
            // still counts.
            int power = 1;
            for (int k = 0; k < d; ++k) power = f.multiply(power, a);
            sum ^= f.multiply(p.getCoefficient(d), power);
        }
        EXPECT_EQ(p.evaluateAt(a), sum) << a;
    }
}

TEST(GenericGFPolyTest, AddOrSubstract) {
    struct Case {
        Coefficients a, b, sum;
    };
    // Coefficients of equal degree are XORed: {5, 1, 2} + {5, 7} gives 5, 1 ^ 5 = 4 and 2 ^ 7 = 5.
    const Case cases[] = {
        {{1, 2}, {1, 2}, {0}},             // everything cancels
        {{4, 1, 2}, {4, 1, 3}, {1}},       // leading terms cancel and are dropped
        {{5, 1, 2}, {5, 7}, {5, 4, 5}},    // the shorter one is aligned at degree 0
        {{5, 7}, {5, 1, 2}, {5, 4, 5}},
        {{0}, {3, 1}, {3, 1}},
        {{3, 1}, {0}, {3, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(poly(c.a).addOrSubstract(poly(c.b))->getCoefficients(), c.sum);
    }
}

TEST(GenericGFPolyTest, MultiplyByPolynomial) {
    EXPECT_EQ(poly({1, 1}).multiply(poly({1, 1}))->getCoefficients(), (Coefficients{1, 0, 1}));  // (x+1)² = x²+1
    // A zero factor must give the single coefficient {0}, not a longer list of zeros.
    EXPECT_EQ(poly({0}).multiply(poly({3, 1}))->getCoefficients(), (Coefficients{0}));
    EXPECT_EQ(poly({3, 1}).multiply(poly({0}))->getCoefficients(), (Coefficients{0}));

    // The product takes at every point the product of the values.
    GenericGF& f = GenericGF::AztecData10;
    std::mt19937 rng(11);
    const GenericGFPoly a(&f, randomCoefficients(rng, 12, 1024));
    const GenericGFPoly b(&f, randomCoefficients(rng, 7, 1024));
    const auto product = a.multiply(b);
    // 12 and 7 coefficients mean degrees 11 and 6. Nonzero leading terms have a nonzero product in
    // a field, so the degrees add up to 17.
    EXPECT_EQ(product->getDegree(), 17);
    for (int x = 0; x < 1024; x += 37) EXPECT_EQ(product->evaluateAt(x), f.multiply(a.evaluateAt(x), b.evaluateAt(x)));
}

TEST(GenericGFPolyTest, MultiplyByScalar) {
    EXPECT_EQ(poly({3, 1}).multiply(0)->getCoefficients(), (Coefficients{0}));
    EXPECT_EQ(poly({3, 1}).multiply(1)->getCoefficients(), (Coefficients{3, 1}));
    EXPECT_EQ(poly({3, 1}).multiply(2)->getCoefficients(), (Coefficients{6, 2}));
}

TEST(GenericGFPolyTest, MultiplyByMonomial) {
    // The arguments are degree, then coefficient: multiplying by x² appends two zeros to 3x + 1.
    EXPECT_EQ(poly({3, 1}).multiplyByMonomial(2, 1)->getCoefficients(), (Coefficients{3, 1, 0, 0}));
    EXPECT_EQ(poly({3, 1}).multiplyByMonomial(0, 2)->getCoefficients(), (Coefficients{6, 2}));
    EXPECT_EQ(poly({3, 1}).multiplyByMonomial(2, 0)->getCoefficients(), (Coefficients{0}));
    EXPECT_EQ(poly({0}).multiplyByMonomial(2, 5)->getCoefficients(), (Coefficients{0}));
    expectThrowMessage<IllegalArgumentException>([] { poly({3, 1}).multiplyByMonomial(-1, 1); }, "Degree < 0");
}

TEST(GenericGFPolyTest, DivideGivesQuotientAndRemainder) {
    const auto exact = poly({1, 0, 1}).divide(poly({1, 1}));  // x²+1 = (x+1)²
    EXPECT_EQ(exact.first->getCoefficients(), (Coefficients{1, 1}));
    EXPECT_TRUE(exact.second->isZero());

    GenericGF& f = GenericGF::AztecData6;
    std::mt19937 rng(3);
    for (int trial = 0; trial < 20; ++trial) {
        // The lengths also cover a dividend shorter than its divisor: trial 11 divides 1
        // coefficient by 2.
        const GenericGFPoly a(&f, randomCoefficients(rng, 1 + trial % 11, 64));
        const GenericGFPoly b(&f, randomCoefficients(rng, 1 + trial % 5, 64));
        const auto qr = a.divide(b);
        // Zero needs its own test because its degree is 0, which is not below the degree of a
        // constant divisor, as in trial 0.
        EXPECT_TRUE(qr.second->isZero() || qr.second->getDegree() < b.getDegree());
        EXPECT_EQ(qr.first->multiply(b)->addOrSubstract(*qr.second)->getCoefficients(), a.getCoefficients());
    }
    expectThrowMessage<IllegalArgumentException>([] { poly({3, 1}).divide(poly({0})); }, "Divide by 0");
}

TEST(GenericGFPolyTest, OperandsOfDifferentFieldObjectsAreRefused) {
    GenericGF twin(GenericGF::AztecParam);  // equal arithmetic, but another object
    const GenericGFPoly a = poly({3, 1});
    const GenericGFPoly b = poly({3, 1}, twin);
    const char* message = "GenericGFPolys do not have the same GenericGF field";
    expectThrowMessage<IllegalArgumentException>([&] { a.addOrSubstract(b); }, message);
    expectThrowMessage<IllegalArgumentException>([&] { a.multiply(b); }, message);
    expectThrowMessage<IllegalArgumentException>([&] { a.divide(b); }, message);
}

TEST(GenericGFPolyTest, ToString) {
    struct Case {
        Coefficients c;
        const char* text;
    };
    // Coefficients are written as powers of α, here a: 9 is α^14 and 8 is α^3, while 2 is a plain
    // a. A factor 1 is left out before x, and zero terms are skipped, so the zero polynomial gives
    // an empty string.
    const Case cases[] = {
        {{2, 1, 1}, "ax^2 + x + 1"},
        {{0}, ""},
        {{1}, "1"},
        {{9}, "a^14"},
        {{1, 0}, "x"},
        {{3, 0, 8}, "a^4x^2 + a^3"},
        {{-2, 1}, " - ax + 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(poly(c.c).toString(), c.text);
}

}  // namespace
}  // namespace ReedSolomon
}  // namespace Aztec
