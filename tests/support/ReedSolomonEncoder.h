#pragma once

// A systematic Reed–Solomon encoder for the code the decoder reads: the check words
// of the generator (x - α^1)(x - α^2)…(x - α^K). Tests and benchmarks make their
// codewords with it, independently of the decoder under test.

#include <cstddef>
#include <vector>

#include "reedsolomon/GenericGF.h"

namespace kavtest {

using Block = std::vector<int>;

// Coefficients, highest first, of (x - α^1)(x - α^2)…(x - α^K).
inline Block generatorPolynomial(Aztec::ReedSolomon::GenericGF& f, int K) {
    Block g{1};
    for (int i = 1; i <= K; ++i) {
        const int root = f.exp(i);
        Block next(g.size() + 1, 0);
        for (std::size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= f.multiply(g[j], root);
        }
        g = next;
    }
    return g;
}

// The data followed by the K check words that make the block divisible by the
// generator (the remainder of data·x^K, by a shift register).
inline Block encode(Aztec::ReedSolomon::GenericGF& f, const Block& data, int K) {
    const Block g = generatorPolynomial(f, K);
    Block check(static_cast<std::size_t>(K), 0);
    for (int d : data) {
        const int feedback = d ^ check[0];
        for (std::size_t j = 0; j + 1 < check.size(); ++j) check[j] = check[j + 1] ^ f.multiply(feedback, g[j + 1]);
        check.back() = f.multiply(feedback, g.back());
    }
    Block block = data;
    block.insert(block.end(), check.begin(), check.end());
    return block;
}

}  // namespace kavtest
