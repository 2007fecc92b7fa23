#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reedsolomon/GenericGF.h"

namespace Aztec {
namespace ReedSolomon {

// An immutable polynomial over one GenericGF. The coefficients run from the
// highest degree down to degree 0; the first one is nonzero except in the zero
// polynomial, which is the single coefficient 0. Operations return new
// polynomials and leave their operands alone; operands must belong to the same
// field object.
class GenericGFPoly {
public:
    // Drops leading zero coefficients. Throws IllegalArgumentException for an
    // empty list or a null field.
    GenericGFPoly(GenericGF* field, std::vector<int> coefficients);
    GenericGFPoly(const GenericGFPoly& other) = default;
    GenericGFPoly& operator=(const GenericGFPoly&) = delete;

    GenericGF* getField() const { return field; }
    const std::vector<int>& getCoefficients() const { return coefficients; }
    int getDegree() const { return static_cast<int>(coefficients.size()) - 1; }
    bool isZero() const { return coefficients[0] == 0; }
    // Coefficient of x^degree; std::out_of_range outside 0 … getDegree().
    int getCoefficient(int degree) const;
    int evaluateAt(int a) const;

    // The sum, which in GF(2^m) is also the difference.
    std::unique_ptr<GenericGFPoly> addOrSubstract(const GenericGFPoly& other) const;
    std::unique_ptr<GenericGFPoly> multiply(const GenericGFPoly& other) const;
    std::unique_ptr<GenericGFPoly> multiply(int scalar) const;
    // This polynomial times coefficient·x^degree.
    std::unique_ptr<GenericGFPoly> multiplyByMonomial(int degree, int coefficient) const;
    // Quotient and remainder.
    std::pair<std::unique_ptr<GenericGFPoly>, std::unique_ptr<GenericGFPoly>> divide(const GenericGFPoly& other) const;

    // Readable form with coefficients as powers of α, e.g. "ax^2 + x + 1";
    // the zero polynomial gives "".
    std::string toString() const;

private:
    void requireSameField(const GenericGFPoly& other) const;
    int leadingCoefficient() const { return coefficients[0]; }

    GenericGF* field;  // not owned
    std::vector<int> coefficients;
};

}  // namespace ReedSolomon
}  // namespace Aztec
