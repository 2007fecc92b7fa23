#include "reedsolomon/GenericGF.h"

#include <cstddef>

#include "reedsolomon/ArithmeticException.h"
#include "reedsolomon/GenericGFPoly.h"
#include "reedsolomon/IllegalArgumentException.h"

namespace Aztec {
namespace ReedSolomon {

// Defined in one translation unit so that they are built in this order.
GenericGF GenericGF::AztecData12(0x1069, 4096);  // x^12 + x^6 + x^5 + x^3 + 1
GenericGF GenericGF::AztecData10(0x409, 1024);   // x^10 + x^3 + 1
GenericGF GenericGF::AztecData8(0x12D, 256);     // x^8 + x^5 + x^3 + x^2 + 1
GenericGF GenericGF::AztecData6(0x43, 64);       // x^6 + x + 1
GenericGF GenericGF::AztecParam(0x13, 16);       // x^4 + x + 1

namespace {

constexpr int kLargestEagerSize = 4096;

int tableRead(const std::vector<std::int32_t>& table, int index) {
    // A negative index becomes huge as size_t, so at() refuses it as well.
    return table.at(static_cast<std::size_t>(index));
}

}  // namespace

GenericGF::GenericGF(int primitive, int size) : size(size), primitive(primitive), initialized(false) {
    if (size <= kLargestEagerSize) Initialize();
}

GenericGF::GenericGF(const GenericGF& other) : GenericGF(other.primitive, other.size) {}

GenericGF::~GenericGF() = default;

void GenericGF::Initialize() {
    const std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 0;
    expTable.assign(n, 0);
    logTable.assign(n, 0);
    // Unsigned, so that the shift cannot overflow for any size.
    const std::uint32_t fieldSize = static_cast<std::uint32_t>(size);
    std::uint32_t x = 1;
    for (std::size_t i = 0; i < n; ++i) {
        expTable[i] = static_cast<std::int32_t>(x);
        x <<= 1;
        if (x >= fieldSize) x = (x ^ static_cast<std::uint32_t>(primitive)) & (fieldSize - 1);
    }
    // expTable[size - 1] is α^0 = 1 again; stopping before it keeps logTable[1] = 0.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        logTable[static_cast<std::size_t>(expTable[i])] = static_cast<std::int32_t>(i);
    }
    buildShortTables();
    primitiveTables = tablesArePrimitive();
    zero = std::make_unique<GenericGFPoly>(this, std::vector<int>{0});
    one = std::make_unique<GenericGFPoly>(this, std::vector<int>{1});
    initialized = true;
}

void GenericGF::buildShortTables() {
    shortLogs.clear();
    expOfLogSum.clear();
    if (size <= 0 || size > kLargestShortTableSize) return;
    const std::size_t n = static_cast<std::size_t>(size);
    shortLogs.assign(logTable.begin(), logTable.end());
    // Products take s < 2·size - 1; the zeros behind them serve the stand-in logarithm.
    expOfLogSum.assign(3 * n - 1, 0);
    for (std::size_t s = 0; s + 1 < 2 * n; ++s) expOfLogSum[s] = static_cast<std::uint16_t>(expTable[s % n + s / n]);
}

bool GenericGF::tablesArePrimitive() const {
    if (size < 2 || (size & (size - 1)) != 0) return false;
    std::vector<bool> seen(static_cast<std::size_t>(size), false);
    for (std::size_t i = 0; i + 1 < expTable.size(); ++i) {
        const std::int32_t x = expTable[i];
        if (x <= 0 || x >= size || seen[static_cast<std::size_t>(x)]) return false;
        seen[static_cast<std::size_t>(x)] = true;
    }
    return expTable.back() == 1;
}

const GenericGFPoly* GenericGF::GetZero() {
    CheckInit();
    return zero.get();
}

const GenericGFPoly* GenericGF::GetOne() {
    CheckInit();
    return one.get();
}

int GenericGF::checkedMultiply(int a, int b) const {
    const int s = tableRead(logTable, a) + tableRead(logTable, b);
    // s < 2·size, so this is α^(s mod (size - 1)) without a second division.
    return tableRead(expTable, s % size + s / size);
}

int GenericGF::inverse(int a) {
    CheckInit();
    if (a == 0) throw ArithmeticException();
    return tableRead(expTable, size - 1 - tableRead(logTable, a));
}

std::unique_ptr<GenericGFPoly> GenericGF::buildMonomial(int degree, int coefficient) {
    CheckInit();
    if (degree < 0) throw IllegalArgumentException("degree < 0");
    if (coefficient == 0) return std::make_unique<GenericGFPoly>(*zero);
    std::vector<int> coefficients(static_cast<std::size_t>(degree) + 1, 0);
    coefficients[0] = coefficient;
    return std::make_unique<GenericGFPoly>(this, std::move(coefficients));
}

int GenericGF::log(int a) {
    CheckInit();
    if (a == 0) throw IllegalArgumentException("Log praram is zero");
    return tableRead(logTable, a);
}

int GenericGF::exp(int a) {
    CheckInit();
    return tableRead(expTable, a);
}

}  // namespace ReedSolomon
}  // namespace Aztec
