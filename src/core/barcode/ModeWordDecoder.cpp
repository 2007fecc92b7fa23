/*
 * Repairs a word list by solving the check equations as a linear system over GF(16). Decoding
 * raises the number of suspected wrong words from zero; for each number, a recursive search lists
 * the possible sets of known positions and adds them to the erased ones. Each set goes to a
 * Gauss-Jordan solver, which recomputes those words and rejects the set if the equations disagree.
 * The caller's words change only on success.
 */
#include "core/barcode/ModeWordDecoder.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "reedsolomon/GenericGF.h"

namespace AztecCore {
namespace Barcode {

using Aztec::ReedSolomon::GenericGF;

namespace {

// α^15 = 1 in GF(16), so exponents are reduced modulo 15: j = 3 at degree 6 gives 18, hence α^3.
constexpr int kFieldOrder = 15;

bool contains(const std::vector<int>& positions, int w) {
    return std::find(positions.begin(), positions.end(), w) != positions.end();
}

// Tries every choice of `left` more wrong words among the known ones from `from` on.
bool chooseErrors(const std::vector<int>& received, std::vector<int>& open, const std::vector<int>& known,
                  std::size_t from, int left, int checks, std::vector<int>& words) {
    if (left == 0) {
        words = received;
        return ModeWordDecoder::solveErasures(words, open, checks);
    }
    // The bound leaves enough words for the remaining picks, and going on from k + 1 visits each
    // set once.
    for (std::size_t k = from; k + static_cast<std::size_t>(left) <= known.size(); ++k) {
        open.push_back(known[k]);
        const bool solved = chooseErrors(received, open, known, k + 1, left - 1, checks, words);
        // Undone before the result is looked at, so the caller gets its list back either way.
        open.pop_back();
        if (solved) return true;
    }
    return false;
}

}  // namespace

bool ModeWordDecoder::solveErasures(std::vector<int>& words, const std::vector<int>& erased, int checks) {
    GenericGF& field = GenericGF::AztecParam;
    const int n = static_cast<int>(words.size());
    const int e = static_cast<int>(erased.size());
    if (checks <= 0 || e > checks) return false;
    // Row j - 1: Σ_i x_i α^(j·d_i) = Σ_known c_w α^(j·d_w), d the degree.
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(checks), std::vector<int>(static_cast<std::size_t>(e + 1)));
    for (int j = 1; j <= checks; ++j) {
        std::vector<int>& row = rows[static_cast<std::size_t>(j - 1)];
        int syndrome = 0;
        for (int w = 0; w < n; ++w) {
            const int power = field.exp((j * (n - 1 - w)) % kFieldOrder);
            // An erased word's received value never enters the sum, so a suspected word needs no
            // clearing first.
            if (contains(erased, w)) continue;
            syndrome ^= field.multiply(words[static_cast<std::size_t>(w)], power);
        }
        for (int i = 0; i < e; ++i)
            row[static_cast<std::size_t>(i)] = field.exp((j * (n - 1 - erased[static_cast<std::size_t>(i)])) % kFieldOrder);
        row[static_cast<std::size_t>(e)] = syndrome;
    }
    for (int col = 0; col < e; ++col) {
        int pivot = col;
        while (pivot < checks && rows[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(col)] == 0) ++pivot;
        // Dependent columns, as from a position listed twice, have no single solution.
        if (pivot == checks) return false;
        std::swap(rows[static_cast<std::size_t>(col)], rows[static_cast<std::size_t>(pivot)]);
        std::vector<int>& top = rows[static_cast<std::size_t>(col)];
        const int scale = field.inverse(top[static_cast<std::size_t>(col)]);
        for (int& v : top) v = field.multiply(v, scale);
        // Rows above the pivot are cleared too, so no back substitution is needed; XOR serves as
        // subtraction.
        for (int r = 0; r < checks; ++r) {
            if (r == col) continue;
            std::vector<int>& row = rows[static_cast<std::size_t>(r)];
            const int factor = row[static_cast<std::size_t>(col)];
            if (factor == 0) continue;
            for (int c = 0; c <= e; ++c)
                row[static_cast<std::size_t>(c)] ^= field.multiply(factor, top[static_cast<std::size_t>(c)]);
        }
    }
    // These rows have only zero coefficients left, so a nonzero right side is a contradiction.
    // With e == checks no row remains to object.
    for (int r = e; r < checks; ++r)
        if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)] != 0) return false;
    for (int i = 0; i < e; ++i)
        words[static_cast<std::size_t>(erased[static_cast<std::size_t>(i)])] =
            rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)];
    return true;
}

bool ModeWordDecoder::decode(std::vector<int>& words, const std::vector<int>& erased, int checks, int spare,
                             int& errors) {
    errors = 0;
    const int n = static_cast<int>(words.size());
    const int e = static_cast<int>(erased.size());
    if (spare < 0 || checks <= 0 || checks >= n || e > checks) return false;
    for (int w : erased)
        if (w < 0 || w >= n) return false;
    std::vector<int> known;
    for (int w = 0; w < n; ++w)
        if (!contains(erased, w)) known.push_back(w);
    const std::vector<int> received = words;
    // With 5 checks, 1 spare and 2 erased words, t runs over 0 and 1.
    for (int t = 0; e + 2 * t <= checks - spare; ++t) {
        std::vector<int> open = erased;
        std::vector<int> solved;
        if (!chooseErrors(received, open, known, 0, t, checks, solved)) continue;
        words = std::move(solved);
        // Smaller sets failed, so each of the t chosen words really changed.
        errors = t;
        return true;
    }
    return false;
}

}  // namespace Barcode
}  // namespace AztecCore
