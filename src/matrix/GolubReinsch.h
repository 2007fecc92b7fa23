#pragma once

#include <cstddef>
#include <vector>

namespace Aztec::Math {

// The singular value decomposition of an N×N matrix by Golub–Reinsch:
// Householder reduction to bidiagonal form, accumulation of the
// transformations, implicitly shifted QR on the bidiagonal. It works on
// one-based arrays, whose every access is bounds-tested.
class GolubReinsch {
public:
    // One-based square work array.
    class Square {
    public:
        explicit Square(int size) : cells(entries(size), std::vector<double>(entries(size), 0.0)) {}
        double& operator()(int i, int j) {
            return cells.at(static_cast<std::size_t>(i)).at(static_cast<std::size_t>(j));
        }

    private:
        // Indices 0 … size; 0 is never used.
        static std::size_t entries(int size) { return static_cast<std::size_t>(size) + 1; }

        std::vector<std::vector<double>> cells;
    };

    // One-based vector.
    class Diagonal {
    public:
        explicit Diagonal(int size) : cells(static_cast<std::size_t>(size) + 1, 0.0) {}
        double& operator[](int i) { return cells.at(static_cast<std::size_t>(i)); }

    private:
        std::vector<double> cells;
    };

    // On return a holds U, w the singular values and v the right factor.
    static void decompose(Square& a, int n, Diagonal& w, Square& v);
};

}  // namespace Aztec::Math
