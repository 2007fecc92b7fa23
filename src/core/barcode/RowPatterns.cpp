#include "core/barcode/RowPatterns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AztecCore {
namespace Barcode {
namespace {

int findPlain(const std::int32_t* t, int first, int last, std::int32_t* out) {
    std::int32_t* next = out;
    double unit = 0.0;
    for (int c = first; c <= last; ++c)
        if (RowPatterns::isPattern(t, c, unit)) *next++ = c;
    return static_cast<int>(next - out);
}

#if defined(__GNUC__) && defined(__SSE2__)

// A run longer than this fails the test wherever it stands, as it does at this length; in
// 16-bit lanes then no product of the test overflows.
constexpr int kLongestRun = 127;

__m128i absolute(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

__m128i times(__m128i v, int factor) {
    return _mm_mullo_epi16(v, _mm_set1_epi16(static_cast<short>(factor)));
}

__m128i plus(__m128i v, int term) { return _mm_add_epi16(v, _mm_set1_epi16(static_cast<short>(term))); }

// Lanes where the runs around the centre run fail the test: the plain test's conditions,
// each as the lanes where it is broken.
__m128i failures(__m128i before, __m128i a, __m128i b, __m128i centre, __m128i d, __m128i e,
                 __m128i after) {
    const __m128i equalInner = _mm_cmpgt_epi16(times(absolute(_mm_sub_epi16(b, d)), 6),
                                               plus(_mm_max_epi16(b, d), 6));
    const __m128i equalOuter = _mm_cmpgt_epi16(times(absolute(_mm_sub_epi16(a, e)), 6),
                                               plus(_mm_max_epi16(a, e), 6));
    const __m128i ae = _mm_add_epi16(a, e), bd = _mm_add_epi16(b, d);
    const __m128i inner = _mm_add_epi16(ae, bd);
    const __m128i innerRange = _mm_or_si128(_mm_cmplt_epi16(inner, _mm_set1_epi16(4)),
                                            _mm_cmpgt_epi16(inner, _mm_set1_epi16(4 * RowPatterns::maxUnit)));
    const __m128i colours = _mm_or_si128(_mm_cmpgt_epi16(ae, plus(_mm_add_epi16(bd, bd), 2)),
                                         _mm_cmpgt_epi16(bd, plus(_mm_add_epi16(ae, ae), 2)));
    const __m128i sides = _mm_cmpgt_epi16(
        times(absolute(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(d, e))), 8), plus(inner, 8));
    // Through the first ring as a chord of three modules, or else through the central module.
    const __m128i chord = _mm_cmpgt_epi16(_mm_add_epi16(centre, centre), inner);
    const __m128i loose = plus(inner, 12);
    const __m128i middleFails = _mm_or_si128(
        _mm_cmpgt_epi16(times(absolute(_mm_sub_epi16(times(before, 4), inner)), 3), loose),
        _mm_cmpgt_epi16(times(absolute(_mm_sub_epi16(times(after, 4), inner)), 3), loose));
    const __m128i least = plus(inner, -8);
    const __m128i chordFails =
        _mm_or_si128(_mm_cmpgt_epi16(times(centre, 10), plus(times(inner, 9), 10)),
                     _mm_or_si128(_mm_cmplt_epi16(times(before, 8), least),
                                  _mm_cmplt_epi16(times(after, 8), least)));
    const __m128i ends = _mm_or_si128(_mm_and_si128(chord, chordFails),
                                      _mm_andnot_si128(chord, middleFails));
    return _mm_or_si128(_mm_or_si128(_mm_or_si128(equalInner, equalOuter), innerRange),
                        _mm_or_si128(_mm_or_si128(colours, sides), ends));
}

__m128i load4(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__m128i load8(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The runs that begin at changes t[0] … t[runs - 1], each at most kLongestRun, eight at a
// time into `out` (room for runs rounded up to eight).
void shortRuns(const std::int32_t* t, int runs, std::int16_t* out) {
    const __m128i longest = _mm_set1_epi16(kLongestRun);
    for (int k = 0; k < runs; k += 8) {
        const __m128i low = _mm_sub_epi32(load4(t + k + 1), load4(t + k));
        const __m128i high = _mm_sub_epi32(load4(t + k + 5), load4(t + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_min_epi16(_mm_packs_epi32(low, high), longest));
    }
}

// The eight runs c … c + 7 that pass, one bit each, from the runs r[c - 3] on.
unsigned passingEight(const std::int16_t* r) {
    const __m128i a = load8(r + 1), b = load8(r + 2), d = load8(r + 4), e = load8(r + 5);
    const __m128i unequal =
        _mm_or_si128(_mm_cmpgt_epi16(times(absolute(_mm_sub_epi16(b, d)), 6),
                                     plus(_mm_max_epi16(b, d), 6)),
                     _mm_cmpgt_epi16(times(absolute(_mm_sub_epi16(a, e)), 6),
                                     plus(_mm_max_epi16(a, e), 6)));
    if (_mm_movemask_epi8(unequal) == 0xffff) return 0;
    const __m128i failed = failures(load8(r), a, b, load8(r + 3), d, e, load8(r + 6));
    const unsigned failedBits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(failed, _mm_setzero_si128())));
    return ~failedBits & 0xffu;
}

#elif defined(__GNUC__)

// Elsewhere (NEON on ARM) the same test through the compiler's portable vector types: a
// comparison yields all ones where it holds.
using Runs8 = std::int16_t __attribute__((vector_size(16)));
using Runs4 = std::int16_t __attribute__((vector_size(8)));
using Changes4 = std::int32_t __attribute__((vector_size(16)));

// A run longer than this fails the test wherever it stands, as it does at this length; in
// 16-bit lanes then no product of the test overflows.
constexpr std::int16_t kLongestRun = 127;

Changes4 loadChanges(const std::int32_t* p) {
    Changes4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Runs c + k … c + k + 7, each at most kLongestRun.
Runs8 runsAt(const std::int32_t* t, int c, int k) {
    const std::int32_t* p = t + c + k;
    const Runs4 low = __builtin_convertvector(loadChanges(p + 1) - loadChanges(p), Runs4);
    const Runs4 high = __builtin_convertvector(loadChanges(p + 5) - loadChanges(p + 4), Runs4);
    const Runs8 runs = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    return runs < kLongestRun ? runs : Runs8{} + kLongestRun;
}

Runs8 absolute(Runs8 v) { return v < 0 ? -v : v; }
Runs8 larger(Runs8 a, Runs8 b) { return a > b ? a : b; }

unsigned passingEight(const std::int32_t* t, int c) {
    const Runs8 before = runsAt(t, c, -3), a = runsAt(t, c, -2), b = runsAt(t, c, -1);
    const Runs8 centre = runsAt(t, c, 0), d = runsAt(t, c, 1), e = runsAt(t, c, 2);
    const Runs8 after = runsAt(t, c, 3);
    const Runs8 ae = a + e, bd = b + d, inner = ae + bd;
    const Runs8 chord = 2 * centre > inner;
    const Runs8 middleFails = (3 * absolute(4 * before - inner) > inner + 12) |
                              (3 * absolute(4 * after - inner) > inner + 12);
    const Runs8 chordFails = (10 * centre > 9 * inner + 10) | (8 * before < inner - 8) |
                             (8 * after < inner - 8);
    const Runs8 failed = (6 * absolute(b - d) > larger(b, d) + 6) |
                         (6 * absolute(a - e) > larger(a, e) + 6) | (inner < 4) |
                         (inner > 4 * RowPatterns::maxUnit) | (ae > 2 * bd + 2) |
                         (bd > 2 * ae + 2) | (8 * absolute((a + b) - (d + e)) > inner + 8) |
                         (chord & chordFails) | (~chord & middleFails);
    unsigned bits = 0;
    for (int lane = 0; lane < 8; ++lane) bits |= static_cast<unsigned>(failed[lane] == 0) << lane;
    return bits;
}

#endif

#if defined(__GNUC__) && defined(__SSE2__)

// Runs tested per pass over a stretch of the row: their lengths are packed to 16 bits once
// and each of the seven runs around eight centres is then one load.
constexpr int kStretch = 256;

int findVector(const std::int32_t* t, int first, int last, std::int32_t* out) {
    std::int32_t* next = out;
    std::int16_t runs[kStretch + 16];
    for (int from = first; from <= last; from += kStretch) {
        const int to = std::min(last, from + kStretch - 1);
        // Eight centres from c need the runs c - 3 … c + 10; the stretch's runs are packed
        // eight at a time, reading the changes up to t[last + 13] at most.
        shortRuns(t + from - 3, (to - from) / 8 * 8 + 16, runs);
        for (int c = from; c <= to; c += 8) {
            unsigned bits = passingEight(runs + (c - from));
            if (to - c < 7) bits &= (1u << (to - c + 1)) - 1;
            for (; bits != 0; bits &= bits - 1) *next++ = c + __builtin_ctz(bits);
        }
    }
    return static_cast<int>(next - out);
}

#elif defined(__GNUC__)

int findVector(const std::int32_t* t, int first, int last, std::int32_t* out) {
    std::int32_t* next = out;
    int c = first;
    // Eight runs from c read the changes up to t[c + 13] at most.
    for (; c <= last; c += 8) {
        unsigned bits = passingEight(t, c);
        if (last - c < 7) bits &= (1u << (last - c + 1)) - 1;
        for (; bits != 0; bits &= bits - 1) *next++ = c + __builtin_ctz(bits);
    }
    return static_cast<int>(next - out);
}

#endif

}  // namespace

RowPatterns::Kernel RowPatterns::fastest() {
#if defined(__GNUC__)
    return Kernel::Vector;
#else
    return Kernel::Plain;
#endif
}

bool RowPatterns::isPattern(const std::int32_t* t, int c, double& unit) {
    // In whole pixels, four times the unit, so that the common rejections cost a few
    // integer operations.
    // The same ring on either side: as long as each other but for a pixel of rounding.
    const int b = t[c] - t[c - 1], d = t[c + 2] - t[c + 1];
    if (6 * std::abs(b - d) > std::max(b, d) + 6) return false;
    const int a = t[c - 1] - t[c - 2], e = t[c + 3] - t[c + 2];
    if (6 * std::abs(a - e) > std::max(a, e) + 6) return false;
    const int inner = a + b + d + e;
    if (inner < 4 || inner > 4 * maxUnit) return false;
    // Blur and an off-centre threshold widen one colour at the other's expense.
    if (a + e > 2 * (b + d) + 2 || b + d > 2 * (a + e) + 2) return false;
    if (8 * std::abs((a + b) - (d + e)) > inner + 8) return false;
    const int centre = t[c + 1] - t[c];
    const int before = t[c - 2] - t[c - 3], after = t[c + 4] - t[c + 3];
    if (2 * centre <= inner) {
        // Through the central module: the runs beyond are the next ring, one module wide.
        if (3 * std::abs(4 * before - inner) > inner + 12 ||
            3 * std::abs(4 * after - inner) > inner + 12)
            return false;
    } else {
        // Through the first ring, cut as a chord of three modules: the outer runs are the
        // bull's-eye's outermost ring, which data next to it may widen.
        if (10 * centre > 9 * inner + 10) return false;
        if (8 * before < inner - 8 || 8 * after < inner - 8) return false;
    }
    unit = inner / 4.0;
    return true;
}

int RowPatterns::find(const std::int32_t* t, int first, int last, std::int32_t* out,
                      Kernel kernel) {
    if (last < first) return 0;
#if defined(__GNUC__)
    if (kernel == Kernel::Vector) return findVector(t, first, last, out);
#endif
    (void)kernel;
    return findPlain(t, first, last, out);
}

}  // namespace Barcode
}  // namespace AztecCore
