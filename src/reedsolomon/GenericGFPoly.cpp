/*
 * Does polynomial arithmetic over a GenericGF, with coefficients stored from the highest degree
 * down. Arithmetic results are new polynomials built through the constructor, which strips leading
 * zeros, and the operands stay unchanged. Division builds on the other operations: it cancels the
 * leading term with scaled monomials until the remainder is zero or of lower degree than the
 * divisor. The field is held by pointer and must outlive its polynomials.
 */
#include "reedsolomon/GenericGFPoly.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "reedsolomon/IllegalArgumentException.h"

namespace Aztec {
namespace ReedSolomon {

GenericGFPoly::GenericGFPoly(GenericGF* field, std::vector<int> coefficients) : field(field) {
    if (coefficients.empty()) throw IllegalArgumentException("Coefficients is null or empty");
    if (field == nullptr) throw IllegalArgumentException("GenericGF is null");
    // Keeps the first coefficient nonzero unless the polynomial is zero: {0, 0, 5} becomes {5} and
    // {0, 0} becomes {0}. The degree and the leading coefficient that divide uses depend on this.
    if (coefficients.size() > 1 && coefficients[0] == 0) {
        std::size_t firstNonZero = 1;
        while (firstNonZero < coefficients.size() && coefficients[firstNonZero] == 0) ++firstNonZero;
        if (firstNonZero == coefficients.size()) {
            coefficients.assign(1, 0);
        } else {
            coefficients.erase(coefficients.begin(), coefficients.begin() + static_cast<std::ptrdiff_t>(firstNonZero));
        }
    }
    this->coefficients = std::move(coefficients);
}

int GenericGFPoly::getCoefficient(int degree) const {
    if (degree < 0 || degree > getDegree()) throw std::out_of_range("GenericGFPoly::getCoefficient");
    // The index runs against the degree: in {3, 0, 7}, degree 2 is index 0 and the constant 7 is
    // index 2.
    return coefficients[static_cast<std::size_t>(getDegree() - degree)];
}

int GenericGFPoly::evaluateAt(int a) const {
    if (a == 0) return getCoefficient(0);
    int result = 0;
    // Every power of 1 is 1, so the value is the XOR of the coefficients and needs no
    // multiplication.
    if (a == 1) {
        for (int c : coefficients) result ^= c;
        return result;
    }
    result = coefficients[0];
    // Horner's scheme, one multiplication per step: {1, 2, 3} at 2 gives 2 * 1 ^ 2 = 0, then 2 * 0
    // ^ 3 = 3.
    for (std::size_t i = 1; i < coefficients.size(); ++i) result = field->multiply(a, result) ^ coefficients[i];
    return result;
}

void GenericGFPoly::requireSameField(const GenericGFPoly& other) const {
    // Fields are compared by address, so a copied GenericGF counts as a different field even with
    // equal primitive and size.
    if (field != other.field) throw IllegalArgumentException("GenericGFPolys do not have the same GenericGF field");
}

std::unique_ptr<GenericGFPoly> GenericGFPoly::addOrSubstract(const GenericGFPoly& other) const {
    requireSameField(other);
    if (isZero()) return std::make_unique<GenericGFPoly>(other);
    if (other.isZero()) return std::make_unique<GenericGFPoly>(*this);

    const bool thisIsShorter = coefficients.size() <= other.coefficients.size();
    const std::vector<int>& shorter = thisIsShorter ? coefficients : other.coefficients;
    const std::vector<int>& longer = thisIsShorter ? other.coefficients : coefficients;
    const std::size_t lengthDiff = longer.size() - shorter.size();
    std::vector<int> sum(longer);
    // Lines up the constant terms; the longer operand's extra high terms stay as copied. Equal
    // leading terms cancel, and the constructor then shortens the result: {1, 2} and {1, 3} give
    // {0, 1}, stored as {1}.
    for (std::size_t i = lengthDiff; i < longer.size(); ++i) sum[i] ^= shorter[i - lengthDiff];
    return std::make_unique<GenericGFPoly>(field, std::move(sum));
}

std::unique_ptr<GenericGFPoly> GenericGFPoly::multiply(const GenericGFPoly& other) const {
    requireSameField(other);
    if (isZero() || other.isZero()) return std::make_unique<GenericGFPoly>(*field->GetZero());
    const std::vector<int>& a = coefficients;
    const std::vector<int>& b = other.coefficients;
    // Degrees add, so lengths 3 and 2 give 4 coefficients; products that land on the same power
    // are combined by XOR.
    std::vector<int> product(a.size() + b.size() - 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) product[i + j] ^= field->multiply(a[i], b[j]);
    }
    return std::make_unique<GenericGFPoly>(field, std::move(product));
}

std::unique_ptr<GenericGFPoly> GenericGFPoly::multiply(int scalar) const {
    if (scalar == 0) return std::make_unique<GenericGFPoly>(*field->GetZero());
    if (scalar == 1) return std::make_unique<GenericGFPoly>(*this);
    std::vector<int> product(coefficients.size());
    for (std::size_t i = 0; i < coefficients.size(); ++i) product[i] = field->multiply(coefficients[i], scalar);
    return std::make_unique<GenericGFPoly>(field, std::move(product));
}

std::unique_ptr<GenericGFPoly> GenericGFPoly::multiplyByMonomial(int degree, int coefficient) const {
    if (degree < 0) throw IllegalArgumentException("Degree < 0");
    if (coefficient == 0) return std::make_unique<GenericGFPoly>(*field->GetZero());
    // The extra zeros at the end raise each power by degree: in a field of 16 elements, {1, 2}
    // times 3x^2 gives {3, 6, 0, 0}.
    std::vector<int> product(coefficients.size() + static_cast<std::size_t>(degree), 0);
    for (std::size_t i = 0; i < coefficients.size(); ++i) product[i] = field->multiply(coefficients[i], coefficient);
    return std::make_unique<GenericGFPoly>(field, std::move(product));
}

std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> GenericGFPoly::divide(
    const GenericGFPoly& other) const {
    requireSameField(other);
    if (other.isZero()) throw IllegalArgumentException("Divide by 0");

    auto quotient = std::make_unique<GenericGFPoly>(*field->GetZero());
    auto remainder = std::make_unique<GenericGFPoly>(*this);
    // Cannot meet 0 here: a zero divisor was refused above, and other polynomials have a nonzero
    // leading coefficient.
    const int inverseOfLeading = field->inverse(other.leadingCoefficient());
    // Each round keeps this = quotient * other + remainder and removes the remainder's leading
    // term. The zero test ends division by a constant, where a zero remainder still has degree 0
    // and the degree test alone would loop forever.
    while (remainder->getDegree() >= other.getDegree() && !remainder->isZero()) {
        const int degreeDiff = remainder->getDegree() - other.getDegree();
        const int scale = field->multiply(remainder->leadingCoefficient(), inverseOfLeading);
        quotient = quotient->addOrSubstract(*field->buildMonomial(degreeDiff, scale));
        remainder = remainder->addOrSubstract(*other.multiplyByMonomial(degreeDiff, scale));
    }
    return {std::move(quotient), std::move(remainder)};
}

// Writes nonzero terms from the highest degree down, with coefficients as powers of a: {4, 1, 2}
// gives "a^2x^2 + x + a" in a field of 16 elements. The zero polynomial gives an empty string.
std::string GenericGFPoly::toString() const {
    std::string text;
    for (int degree = getDegree(); degree >= 0; --degree) {
        int coefficient = getCoefficient(degree);
        if (coefficient == 0) continue;
        if (coefficient < 0) {
            text += " - ";
            // Negated in unsigned arithmetic: INT_MIN stays INT_MIN, which log() refuses.
            coefficient = static_cast<int>(0u - static_cast<std::uint32_t>(coefficient));
        } else if (!text.empty()) {
            text += " + ";
        }
        // A coefficient of 1 is left out before a power of x, but must be written as the constant
        // term.
        if (degree == 0 || coefficient != 1) {
            const int power = field->log(coefficient);
            if (power == 0) {
                text += '1';
            } else if (power == 1) {
                text += 'a';
            } else {
                text += "a^" + std::to_string(power);
            }
        }
        if (degree == 1) {
            text += 'x';
        } else if (degree > 1) {
            text += "x^" + std::to_string(degree);
        }
    }
    return text;
}

}  // namespace ReedSolomon
}  // namespace Aztec
