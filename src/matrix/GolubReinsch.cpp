/*
 * Computes the singular value decomposition a = U·diag(w)·Vᵀ of an n x n matrix, with indices
 * starting at 1. On return a is overwritten by U, w holds the unsorted singular values and v holds
 * V, not its transpose. Householder reflections first reduce a to bidiagonal form, with the
 * diagonal in w and the superdiagonal in rv1. The reflections left in a are then expanded into v
 * and U, and QR sweeps finally drive rv1 to 0. V must be built before U, because the U pass clears
 * the row parts of a that V is built from.
 */
#include "matrix/GolubReinsch.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "matrix/Matrix.h"

namespace Aztec::Math {

void GolubReinsch::decompose(Square& a, int n, Diagonal& w, Square& v) {
    const int m = n;
    Diagonal rv1(n);
    double g = 0.0;
    double scale = 0.0;
    double anorm = 0.0;
    double s = 0.0;
    double f = 0.0;
    double h = 0.0;
    int l = 0;

    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        // scale and g still belong to the previous turn's row reflection, so this stores its
        // superdiagonal element. For i = 1 both are 0, which makes rv1[1] zero.
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m) {
            // Dividing by the sum of magnitudes keeps the squares below from overflowing or
            // vanishing. A column of zeros needs no reflection and leaves w[i] = 0.
            for (int k = i; k <= m; ++k) scale += std::abs(a(k, i));
            if (scale != 0.0) {
                for (int k = i; k <= m; ++k) {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                f = a(i, i);
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. A
                // column (3, 4) has scale 7 and g = -5/7, giving w[i] = -5.
                g = -Matrix::sign(std::sqrt(s), f);
                // h is minus half the squared length of the reflection vector, so adding s / h
                // times that vector reflects a column.
                h = f * g - s;
                a(i, i) = f - g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = i; k <= m; ++k) s += a(k, i) * a(k, j);
                    f = s / h;
                    for (int k = i; k <= m; ++k) a(k, j) += f * a(k, i);
                }
                for (int k = i; k <= m; ++k) a(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k) scale += std::abs(a(i, k));
            if (scale != 0.0) {
                for (int k = l; k <= n; ++k) {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                f = a(i, l);
                g = -Matrix::sign(std::sqrt(s), f);
                h = f * g - s;
                a(i, l) = f - g;
                // The tail of rv1 serves as scratch space here; each entry is overwritten by its
                // superdiagonal value in a later turn.
                for (int k = l; k <= n; ++k) rv1[k] = a(i, k) / h;
                for (int j = l; j <= m; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k) s += a(j, k) * a(i, k);
                    for (int k = l; k <= n; ++k) a(j, k) += s * rv1[k];
                }
                for (int k = l; k <= n; ++k) a(i, k) *= scale;
            }
        }
        // The largest sum of a diagonal and its superdiagonal magnitude is the yardstick for what
        // counts as negligible later.
        anorm = std::max(anorm, std::abs(w[i]) + std::abs(rv1[i]));
    }

    // Right-hand transformations.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            // g and l come from the previous turn: g is rv1[i + 1] and l is i + 1. A zero g means
            // row i had no reflection to apply.
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j <= n; ++j) {
                    s = 0.0;
                    for (int k = l; k <= n; ++k) s += a(i, k) * v(k, j);
                    for (int k = l; k <= n; ++k) v(k, j) += s * v(k, i);
                }
            }
            for (int j = l; j <= n; ++j) v(i, j) = v(j, i) = 0.0;
        }
        v(i, i) = 1.0;
        g = rv1[i];
        l = i;
    }

    // Left-hand transformations.
    for (int i = std::min(m, n); i >= 1; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j) a(i, j) = 0.0;
        if (g != 0.0) {
            // a(i, i) times w[i] equals the h of the column reflection, so dividing by both
            // repeats its s / h factor without having stored h.
            g = 1.0 / g;
            for (int j = l; j <= n; ++j) {
                s = 0.0;
                for (int k = l; k <= m; ++k) s += a(k, i) * a(k, j);
                f = (s / a(i, i)) * g;
                for (int k = i; k <= m; ++k) a(k, j) += f * a(k, i);
            }
            for (int j = i; j <= m; ++j) a(j, i) *= g;
        } else {
            for (int j = i; j <= m; ++j) a(j, i) = 0.0;
        }
        // Adds the identity's share of the reflection to the diagonal.
        ++a(i, i);
    }

    // True when adding the value to anorm is lost in rounding. If anorm is 0, only an exact 0
    // passes.
    auto negligible = [&anorm](double value) { return std::abs(value) + anorm == anorm; };

    // Diagonalisation of the bidiagonal form, one singular value at a time.
    for (int k = n; k >= 1; --k) {
        for (int iteration = 1; iteration <= 30; ++iteration) {
            bool cancel = true;
            int nm = 0;
            // Looks upwards for the start of the block that ends at k. A negligible rv1[l] already
            // separates it; a negligible w[l - 1] separates it only after rv1[l] has been rotated
            // away.
            for (l = k; l >= 1; --l) {
                nm = l - 1;  // rv1[1] is always zero, so the loop ends by l == 1
                if (negligible(rv1[l])) {
                    cancel = false;
                    break;
                }
                if (negligible(w[nm])) break;
            }
            // Rotations between column nm and columns l to k of a push rv1[l] down the block until
            // the remainder is negligible.
            if (cancel) {
                double c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (negligible(f)) break;
                    g = w[i];
                    h = Matrix::PYTHAG(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 1; j <= m; ++j) {
                        const double y = a(j, nm);
                        const double z = a(j, i);
                        a(j, nm) = y * c + z * s;
                        a(j, i) = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // A block of one is a finished singular value. A negative one is made positive by
            // flipping column k of v, which leaves the product unchanged.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            // The last sweep still runs after this message; then the outer loop moves on with the
            // values reached, and the caller gets no other signal.
            if (iteration == 30) std::cout << "No convergence in 30 SCDCMP iterations" << std::endl;
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            // The shift is derived from the bottom 2 x 2 part of the block, which makes the last
            // superdiagonal element shrink quickly.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = Matrix::PYTHAG(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + Matrix::sign(g, f))) - h)) / x;
            double c = 1.0;
            s = 1.0;
            // Each step applies two rotations. The first acts on columns of v and creates an
            // unwanted element, the second acts on columns of a and moves it one place down, until
            // it leaves the block at k.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Matrix::PYTHAG(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 1; jj <= n; ++jj) {
                    x = v(jj, j);
                    z = v(jj, i);
                    v(jj, j) = x * c + z * s;
                    v(jj, i) = z * c - x * s;
                }
                z = Matrix::PYTHAG(f, h);
                w[j] = z;
                // With z = 0 both f and h are 0, so any rotation will do and the previous c and s
                // are kept.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 1; jj <= m; ++jj) {
                    y = a(jj, j);
                    z = a(jj, i);
                    a(jj, j) = y * c + z * s;
                    a(jj, i) = z * c - y * s;
                }
            }
            // The block stays separated at its top, while rv1[k] keeps the remainder that the next
            // iteration tests.
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

}  // namespace Aztec::Math
