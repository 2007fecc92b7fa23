#include "core/barcode/RowBinariser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AztecCore {
namespace Barcode {
namespace {

// The vector kernels have 16 pixels per block built into their loads, shifts and masks, so this
// value cannot change without them.
constexpr int kBlock = RowBinariser::blockSize;

int blockCount(int width) { return RowBinariser::blockCount(width); }

// The range must not be empty, as its length is the divisor. The mean is rounded down, which the
// vector kernel's shift reproduces.
void statisticsOfBlock(const std::uint8_t* row, int begin, int end, std::uint8_t& mean,
                       std::uint8_t& low, std::uint8_t& high) {
    std::uint32_t sum = 0;
    std::uint8_t lo = 255, hi = 0;
    for (int x = begin; x < end; ++x) {
        const std::uint8_t v = row[x];
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    mean = static_cast<std::uint8_t>(sum / static_cast<std::uint32_t>(end - begin));
    low = lo;
    high = hi;
}

// Starting at firstBlock lets the vector kernel hand over its remaining blocks. The last block may
// be shorter than the others, hence the min with width.
void blockStatisticsPlain(const std::uint8_t* row, int width, std::uint8_t* mean, std::uint8_t* low,
                          std::uint8_t* high, int firstBlock) {
    for (int b = firstBlock; b < RowBinariser::blockCount(width); ++b)
        statisticsOfBlock(row, b * kBlock, std::min((b + 1) * kBlock, width), mean[b], low[b],
                          high[b]);
}

// The band of block b, whose window runs from block p to block n.
int bandOfBlock(int p, int b, int n, const std::uint8_t* mean, const std::uint8_t* low,
                const std::uint8_t* high, int noiseBand, std::uint8_t* bandLow,
                std::uint8_t* bandHigh) {
    const int range = std::max({high[p], high[b], high[n]}) - std::min({low[p], low[b], low[n]});
    // Multiplying by 85 and shifting by 8 stands in for a division by three: means of 100 each
    // give 25500 >> 8 = 99. The largest product, 765 * 85 = 65025, still fits 16 bits, which the
    // vector kernel relies on.
    const int centre = ((mean[p] + mean[b] + mean[n]) * 85) >> 8;
    // A range of 160 gives a band of 20, unless minBand or noiseBand is larger; around a centre of
    // 99 the limits are then 79 and 119.
    const int band = std::max({RowBinariser::minBand, range / 8, noiseBand});
    // A band as wide as the range would leave hardly a pixel outside it, so such a block is
    // switched off like one of low contrast.
    const bool on = range >= RowBinariser::minRange && 2 * band < range;
    // No byte lies below 0 or above 255, so in a block that is off every pixel keeps the colour
    // before it.
    bandLow[b] = static_cast<std::uint8_t>(on ? std::max(0, centre - band) : 0);
    bandHigh[b] = static_cast<std::uint8_t>(on ? std::min(255, centre + band) : 255);
    return on ? 1 : 0;
}

int blockBandsPlain(int blocks, const std::uint8_t* mean, const std::uint8_t* low,
                    const std::uint8_t* high, int noiseBand, std::uint8_t* bandLow,
                    std::uint8_t* bandHigh, int first, int last) {
    int active = 0;
    // At the ends of the row the block stands in for its missing neighbour, so its own mean counts
    // twice there, and three times in a row of one block.
    for (int b = first; b <= last; ++b)
        active += bandOfBlock(std::max(b - 1, 0), b, std::min(b + 1, blocks - 1), mean, low, high,
                              noiseBand, bandLow, bandHigh);
    return active;
}

int colourChangesPlain(const std::uint8_t* row, int width, const std::uint8_t* bandLow,
                       const std::uint8_t* bandHigh, std::int32_t* out) {
    std::int32_t* next = out;
    int dark = 0;
    for (int b = 0; b < blockCount(width); ++b) {
        if (bandLow[b] == 0 && bandHigh[b] == 255) continue;  // no pixel can change colour
        const int low = bandLow[b], high = bandHigh[b];
        const int end = std::min((b + 1) * kBlock, width);
        // Branch-free: textured rows change colour every few pixels.
        for (int x = b * kBlock; x < end; ++x) {
            const int v = row[x];
            const int toLight = static_cast<int>(v > high);
            const int now = (static_cast<int>(v < low) | dark) & (toLight ^ 1);
            *next = x;
            next += now ^ dark;
            dark = now;
        }
    }
    return static_cast<int>(next - out);
}

// Rows and pixels apart of the pairs of neighbouring pixels that estimate the noise.
constexpr int kNoiseRowStep = 24;
constexpr int kNoisePairStep = 4;

using StepHistogram = std::array<int, 256>;

// Counts the grey steps of the pairs (x, x + 1) of the row, x = from, from + 4, … up to the
// row's end.
void countStepsPlain(const std::uint8_t* row, int from, int width, StepHistogram& histogram) {
    for (int x = from; x + 1 < width; x += kNoisePairStep)
        ++histogram[static_cast<std::size_t>(std::abs(row[x + 1] - row[x]))];
}

bool hasStepPlain(const std::uint8_t* row, int from, int to, int least) {
    for (int x = from; x <= to; ++x)
        if (std::abs(row[x] - row[x - 1]) >= least) return true;
    return false;
}

#if defined(__SSE2__)

// Index of the lowest set bit of a non-zero word.
int lowestBit(std::uint64_t word) {
#if defined(__GNUC__)
    // The result is undefined for zero; changesInWord calls this while bits remain.
    return __builtin_ctzll(word);
#else
    // Isolating the lowest bit i turns the multiplication into a left shift of the constant by i,
    // whose top six bits differ for every i. The table is built from the same constant, so the two
    // always agree.
    constexpr std::uint64_t deBruijn = 0x03f79d71b4cb0a89ULL;
    static constexpr std::array<std::uint8_t, 64> position = [] {
        std::array<std::uint8_t, 64> table{};
        for (int i = 0; i < 64; ++i)
            table[static_cast<std::size_t>((deBruijn << i) >> 58)] = static_cast<std::uint8_t>(i);
        return table;
    }();
    return position[static_cast<std::size_t>(((word & (~word + 1)) * deBruijn) >> 58)];
#endif
}

// Accepts any address; rows and block arrays need no alignment.
__m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds the 16 bytes of each of four blocks, held as two halves [a b] and [c d] of eight
// bytes each, down to one byte per block with `fold` (a byte-wise min or max), which ends
// in the lowest byte of each 32-bit lane.
template <typename Fold>
__m128i foldFour(__m128i ab, __m128i cd, Fold fold) {
    const __m128 fab = _mm_castsi128_ps(ab), fcd = _mm_castsi128_ps(cd);
    // Folds lanes 0 and 2 of both inputs with lanes 1 and 3, which leaves one lane of four bytes
    // per block in the order a, b, c, d.
    __m128i v = fold(_mm_castps_si128(_mm_shuffle_ps(fab, fcd, _MM_SHUFFLE(2, 0, 2, 0))),
                     _mm_castps_si128(_mm_shuffle_ps(fab, fcd, _MM_SHUFFLE(3, 1, 3, 1))));
    v = fold(v, _mm_srli_epi32(v, 16));
    // The shifts by 16 and 8 bring four bytes down to one. The mask clears what is left in the
    // upper three, which the packing would otherwise take as part of the value.
    return _mm_and_si128(fold(v, _mm_srli_epi32(v, 8)), _mm_set1_epi32(0xff));
}

// Writes exactly four bytes, so the output never runs past the four blocks just computed.
void store4(__m128i v, std::uint8_t* out) {
    const std::uint32_t word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(out, &word, 4);
}

void blockStatisticsVector(const std::uint8_t* row, int width, std::uint8_t* mean,
                           std::uint8_t* low, std::uint8_t* high) {
    // A partial block at the end is left out here, since loading it would read beyond the row.
    const int fullBlocks = width / kBlock;
    const __m128i zero = _mm_setzero_si128();
    auto minimum = [](__m128i x, __m128i y) { return _mm_min_epu8(x, y); };
    auto maximum = [](__m128i x, __m128i y) { return _mm_max_epu8(x, y); };
    int b = 0;
    for (; b + 4 <= fullBlocks; b += 4) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(b) * kBlock;
        const __m128i a = load16(p), bb = load16(p + 16), c = load16(p + 32), d = load16(p + 48);
        // Sums of eight bytes each, two per block, into one 32-bit lane per block.
        const __m128i sa = _mm_sad_epu8(a, zero), sb = _mm_sad_epu8(bb, zero);
        const __m128i sc = _mm_sad_epu8(c, zero), sd = _mm_sad_epu8(d, zero);
        // Adds the two half sums of each block, leaving one 64-bit sum per block; the shuffle
        // below then gathers their low halves.
        const __m128i sab = _mm_add_epi64(_mm_unpacklo_epi64(sa, sb), _mm_unpackhi_epi64(sa, sb));
        const __m128i scd = _mm_add_epi64(_mm_unpacklo_epi64(sc, sd), _mm_unpackhi_epi64(sc, sd));
        const __m128i sums = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(sab), _mm_castsi128_ps(scd), _MM_SHUFFLE(2, 0, 2, 0)));
        // Divides by the 16 pixels of a block.
        const __m128i means = _mm_srli_epi32(sums, 4);
        const __m128i abLow = _mm_unpacklo_epi64(a, bb), abHigh = _mm_unpackhi_epi64(a, bb);
        const __m128i cdLow = _mm_unpacklo_epi64(c, d), cdHigh = _mm_unpackhi_epi64(c, d);
        const __m128i lows =
            foldFour(_mm_min_epu8(abLow, abHigh), _mm_min_epu8(cdLow, cdHigh), minimum);
        const __m128i highs =
            foldFour(_mm_max_epu8(abLow, abHigh), _mm_max_epu8(cdLow, cdHigh), maximum);
        // Narrows the lanes to bytes, four means, then four lows, then four highs. All values are
        // at most 255, so the saturating packs leave them unchanged.
        const __m128i packed =
            _mm_packus_epi16(_mm_packs_epi32(means, lows), _mm_packs_epi32(highs, highs));
        store4(packed, mean + b);
        store4(_mm_srli_si128(packed, 4), low + b);
        store4(_mm_srli_si128(packed, 8), high + b);
    }
    // Takes the up to three full blocks left over and the partial one.
    blockStatisticsPlain(row, width, mean, low, high, b);
}

int countBits(std::uint32_t mask) {
#if defined(__GNUC__)
    return __builtin_popcount(mask);
#else
    int n = 0;
    for (; mask != 0; mask &= mask - 1) ++n;
    return n;
#endif
}

// The bands of the sixteen blocks from b on, all of whose neighbours exist; returns the
// blocks that got one, a bit each.
std::uint32_t bandsOfSixteen(int b, const std::uint8_t* mean, const std::uint8_t* low,
                             const std::uint8_t* high, int noiseBand, std::uint8_t* bandLow,
                             std::uint8_t* bandHigh) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i smallestBand =
        _mm_set1_epi8(static_cast<char>(std::max(RowBinariser::minBand, noiseBand)));
    const __m128i smallestRange = _mm_set1_epi8(static_cast<char>(RowBinariser::minRange));
    const __m128i third = _mm_set1_epi16(85);
    const __m128i lo =
        _mm_min_epu8(_mm_min_epu8(load16(low + b - 1), load16(low + b)), load16(low + b + 1));
    const __m128i hi = _mm_max_epu8(_mm_max_epu8(load16(high + b - 1), load16(high + b)),
                                    load16(high + b + 1));
    const __m128i range = _mm_subs_epu8(hi, lo);
    const __m128i m0 = load16(mean + b - 1), m1 = load16(mean + b), m2 = load16(mean + b + 1);
    auto centreOf = [&](auto unpack) {
        const __m128i sum =
            _mm_add_epi16(_mm_add_epi16(unpack(m0, zero), unpack(m1, zero)), unpack(m2, zero));
        return _mm_srli_epi16(_mm_mullo_epi16(sum, third), 8);
    };
    const __m128i centre = _mm_packus_epi16(
        centreOf([](__m128i x, __m128i z) { return _mm_unpacklo_epi8(x, z); }),
        centreOf([](__m128i x, __m128i z) { return _mm_unpackhi_epi8(x, z); }));
    const __m128i eighth = _mm_packus_epi16(_mm_srli_epi16(_mm_unpacklo_epi8(range, zero), 3),
                                            _mm_srli_epi16(_mm_unpackhi_epi8(range, zero), 3));
    const __m128i band = _mm_max_epu8(eighth, smallestBand);
    const __m128i wideEnough = _mm_cmpeq_epi8(_mm_subs_epu8(smallestRange, range), zero);
    const __m128i bandTooWide =
        _mm_cmpeq_epi8(_mm_subs_epu8(range, _mm_adds_epu8(band, band)), zero);
    const __m128i on = _mm_andnot_si128(bandTooWide, wideEnough);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bandLow + b),
                     _mm_and_si128(on, _mm_subs_epu8(centre, band)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bandHigh + b),
                     _mm_or_si128(_mm_cmpeq_epi8(on, zero), _mm_adds_epu8(centre, band)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(on));
}

// Sixteen blocks at a time, all of whose neighbours exist, the last sixteen overlapping the
// ones before (counted once); the edges, and rows of too few blocks, are left to the plain
// kernel.
int blockBandsVector(int blocks, const std::uint8_t* mean, const std::uint8_t* low,
                     const std::uint8_t* high, int noiseBand, std::uint8_t* bandLow,
                     std::uint8_t* bandHigh) {
    int active = 0;
    int b = 1;
    for (; b + 16 <= blocks - 1; b += 16)
        active += countBits(bandsOfSixteen(b, mean, low, high, noiseBand, bandLow, bandHigh));
    const int lastSixteen = blocks - 17;
    if (b < blocks - 1 && lastSixteen >= 1) {
        active += countBits(bandsOfSixteen(lastSixteen, mean, low, high, noiseBand, bandLow,
                                           bandHigh) >>
                            (b - lastSixteen));
        b = blocks - 1;
    }
    active += blockBandsPlain(blocks, mean, low, high, noiseBand, bandLow, bandHigh, 0, 0);
    active += blockBandsPlain(blocks, mean, low, high, noiseBand, bandLow, bandHigh, std::max(b, 1),
                              blocks - 1);
    return active;
}

// The steps of sixteen pairs at a time, every fourth pixel and its right neighbour over 65
// pixels, packed to sixteen bytes; the row's last pairs are left to the plain count.
void countStepsVector(const std::uint8_t* row, int width, StepHistogram& histogram) {
    const __m128i firstOfFour = _mm_set1_epi32(0xff);
    int x = 0;
    for (; x + 65 <= width; x += 64) {
        __m128i steps[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i here = load16(row + x + 16 * k), right = load16(row + x + 16 * k + 1);
            steps[k] = _mm_and_si128(
                _mm_or_si128(_mm_subs_epu8(here, right), _mm_subs_epu8(right, here)), firstOfFour);
        }
        alignas(16) std::uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                        _mm_packus_epi16(_mm_packs_epi32(steps[0], steps[1]),
                                         _mm_packs_epi32(steps[2], steps[3])));
        for (const std::uint8_t step : bytes) ++histogram[step];
    }
    countStepsPlain(row, x, width, histogram);
}

// Sixteen steps at a time, the steps past `to` masked off, as long as the row holds sixteen
// pixels from x on; the rest to the plain search.
bool hasStepVector(const std::uint8_t* row, int width, int from, int to, int least) {
    if (least <= 0) return from <= to;
    if (least > 255) return false;
    const __m128i smallest = _mm_set1_epi8(static_cast<char>(least));
    int x = from;
    for (; x <= to && x + 16 <= width; x += 16) {
        const __m128i here = load16(row + x), left = load16(row + x - 1);
        const __m128i step = _mm_or_si128(_mm_subs_epu8(here, left), _mm_subs_epu8(left, here));
        unsigned steep =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(step, smallest), step)));
        if (to - x < 15) steep &= (1u << (to - x + 1)) - 1;
        if (steep != 0) return true;
    }
    return hasStepPlain(row, x, to, least);
}

// The darkest (Darkest) or lightest value of row[begin] … row[end - 1], sixteen at a time;
// the last, fewer than sixteen, from the sixteen pixels that end at row[end - 1], those
// before `begin` masked to a value that changes nothing. A run that ends within the row's
// first sixteen pixels is left to the plain search.
template <bool Darkest>
std::uint8_t extremeVector(const std::uint8_t* row, int begin, int end) {
    if (end < kBlock) {
        return Darkest ? *std::min_element(row + begin, row + end)
                       : *std::max_element(row + begin, row + end);
    }
    // Lanes 0 … 15 - n of the sixteen from (kBeforeRun + n) are ones: pixels before a run
    // of n (1 ≤ n ≤ 16) that ends at the sixteenth.
    alignas(16) static constexpr std::uint8_t kBeforeRun[32] = {
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    auto fold = [](__m128i x, __m128i y) { return Darkest ? _mm_min_epu8(x, y) : _mm_max_epu8(x, y); };
    __m128i extreme = _mm_set1_epi8(static_cast<char>(Darkest ? 0xff : 0));
    int x = begin;
    for (; x + kBlock <= end; x += kBlock) extreme = fold(extreme, load16(row + x));
    if (x < end) {
        const __m128i last = load16(row + end - kBlock);
        const __m128i before = load16(kBeforeRun + (end - x));
        extreme = fold(extreme, Darkest ? _mm_or_si128(last, before) : _mm_andnot_si128(before, last));
    }
    extreme = fold(extreme, _mm_srli_si128(extreme, 8));
    extreme = fold(extreme, _mm_srli_si128(extreme, 4));
    extreme = fold(extreme, _mm_srli_si128(extreme, 2));
    extreme = fold(extreme, _mm_srli_si128(extreme, 1));
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(extreme) & 0xff);
}

// Appends the positions where the colour changes within 64 pixels from `base` on, given
// which of them lie below (dark) and above (light) their bands, and carries the colour on.
// Within each stretch between light pixels, the pixels before its first dark one stay light
// (unless the row comes in dark) and all others are dark; adding the stretch's first bit to
// the mask of its undecided pixels carries exactly through that light prefix.
void changesInWord(std::uint64_t dark, std::uint64_t light, int base, std::uint64_t& darkBefore,
                   std::int32_t*& next) {
    // Traced with pixel 2 dark, pixel 5 light and the row coming in light: the stretches start at
    // 0 and 6, the prefixes are 0 to 1 and 6 to 63, and pixels 2 to 4 are dark. The changes are 2
    // and 5.
    const std::uint64_t open = ~light;
    const std::uint64_t undecided = open & ~dark;
    // If the row comes in dark, bit 0 is no start, so nothing is added there and the undecided
    // pixels at the front stay dark.
    const std::uint64_t stretchStarts = open & ~((open << 1) | darkBefore);
    // The carry stops at the first dark or light pixel, whose bit in undecided is zero. The final
    // mask removes the bit it sets there.
    const std::uint64_t lightPrefix = ((undecided + stretchStarts) ^ undecided) & undecided;
    const std::uint64_t isDark = open & ~lightPrefix;
    // Compares every pixel with the one before it; darkBefore stands in for the pixel before bit
    // 0.
    std::uint64_t changes = isDark ^ ((isDark << 1) | darkBefore);
    darkBefore = isDark >> 63;
    while (changes != 0) {
        *next++ = base + lowestBit(changes);
        changes &= changes - 1;
    }
}

// The four blocks' band limits, each spread over a whole vector, in the signed order that
// the comparisons use.
struct FourLimits {
    __m128i block[4];
};

// Flipping the top bit maps unsigned order onto signed order, the only one SSE2 compares bytes in.
// The pixels must get the same flip, as colourChangesVector does.
FourLimits spreadFour(std::uint32_t fourLimits) {
    const __m128i v = _mm_xor_si128(_mm_cvtsi32_si128(static_cast<int>(fourLimits)),
                                    _mm_set1_epi8(static_cast<char>(0x80)));
    // Doubling to pairs and then to groups of four fills one 32-bit lane per block, which the
    // shuffles copy across a whole vector.
    const __m128i pairs = _mm_unpacklo_epi8(v, v);
    const __m128i quads = _mm_unpacklo_epi16(pairs, pairs);
    return {{_mm_shuffle_epi32(quads, 0x00), _mm_shuffle_epi32(quads, 0x55),
             _mm_shuffle_epi32(quads, 0xaa), _mm_shuffle_epi32(quads, 0xff)}};
}

// 64 pixels (four blocks) at a time, without a branch per block: in textured rows the
// blocks' contrast comes and goes at random.
int colourChangesVector(const std::uint8_t* row, int width, const std::uint8_t* bandLow,
                        const std::uint8_t* bandHigh, std::int32_t* out) {
    std::int32_t* next = out;
    std::uint64_t darkBefore = 0;
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const int words = width / 64;
    for (int w = 0; w < words; ++w) {
        std::uint32_t lows, highs;
        std::memcpy(&lows, bandLow + 4 * w, 4);
        std::memcpy(&highs, bandHigh + 4 * w, 4);
        // darkBefore is left as it is, so the colour passes over the skipped pixels.
        if (lows == 0 && highs == 0xffffffffu) continue;  // no pixel can change colour
        const FourLimits lo = spreadFour(lows), hi = spreadFour(highs);
        std::uint64_t dark = 0, light = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_xor_si128(load16(row + 64 * w + 16 * k), flip);
            const auto d =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, lo.block[k])));
            const auto l =
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, hi.block[k])));
            // Block k fills bits 16k to 16k + 15, so bit i of the word stands for pixel 64w + i.
            dark |= static_cast<std::uint64_t>(d) << (16 * k);
            light |= static_cast<std::uint64_t>(l) << (16 * k);
        }
        changesInWord(dark & ~light, light, 64 * w, darkBefore, next);
    }
    // The last pixels, fewer than 64.
    std::uint64_t dark = 0, light = 0;
    for (int x = 64 * words; x < width; ++x) {
        const int b = x / kBlock;
        dark |= static_cast<std::uint64_t>(row[x] < bandLow[b]) << (x - 64 * words);
        light |= static_cast<std::uint64_t>(row[x] > bandHigh[b]) << (x - 64 * words);
    }
    // Bits past the width are neither dark nor light and continue the last colour, so they add no
    // change. With no pixels left the call adds nothing.
    changesInWord(dark & ~light, light, 64 * words, darkBefore, next);
    return static_cast<int>(next - out);
}

#endif

}  // namespace

// Decided when compiling, from what the target offers, not by asking the processor at run time.
RowBinariser::Kernel RowBinariser::fastest() {
#if defined(__SSE2__)
    return Kernel::Vector;
#else
    return Kernel::Plain;
#endif
}

bool RowBinariser::hasStep(const std::uint8_t* row, int width, int from, int to, int least,
                           Kernel kernel) {
#if defined(__SSE2__)
    if (kernel == Kernel::Vector) return hasStepVector(row, width, from, to, least);
#else
    (void)width;
#endif
    (void)kernel;
    return hasStepPlain(row, from, to, least);
}

std::uint8_t RowBinariser::darkest(const std::uint8_t* row, int begin, int end, Kernel kernel) {
#if defined(__SSE2__)
    if (kernel == Kernel::Vector) return extremeVector<true>(row, begin, end);
#endif
    (void)kernel;
    return *std::min_element(row + begin, row + end);
}

std::uint8_t RowBinariser::lightest(const std::uint8_t* row, int begin, int end, Kernel kernel) {
#if defined(__SSE2__)
    if (kernel == Kernel::Vector) return extremeVector<false>(row, begin, end);
#endif
    (void)kernel;
    return *std::max_element(row + begin, row + end);
}

int RowBinariser::noiseBand(const std::uint8_t* pixels, int width, int height,
                           std::size_t stride, Kernel kernel) {
    StepHistogram histogram{};
    for (int y = kNoiseRowStep / 2; y < height; y += kNoiseRowStep) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride;
#if defined(__SSE2__)
        if (kernel == Kernel::Vector)
            countStepsVector(row, width, histogram);
        else
#endif
            countStepsPlain(row, 0, width, histogram);
    }
    (void)kernel;
    int pairs = 0;
    for (const int count : histogram) pairs += count;
    int seen = 0;
    for (int step = 0; step < 256; ++step) {
        seen += histogram[static_cast<std::size_t>(step)];
        if (4 * seen >= pairs) return step * 9 / 2;
    }
    return 0;
}

void RowBinariser::blockStatistics(const std::uint8_t* row, int width, std::uint8_t* mean,
                                   std::uint8_t* low, std::uint8_t* high, Kernel kernel) {
#if defined(__SSE2__)
    // Without SSE2 in the build, a request for the vector kernel falls through to the plain one.
    if (kernel == Kernel::Vector) {
        blockStatisticsVector(row, width, mean, low, high);
        return;
    }
#endif
    (void)kernel;
    blockStatisticsPlain(row, width, mean, low, high, 0);
}

int RowBinariser::blockBands(int blocks, const std::uint8_t* mean, const std::uint8_t* low,
                             const std::uint8_t* high, int noiseBand, std::uint8_t* bandLow,
                             std::uint8_t* bandHigh, Kernel kernel) {
    // The vector kernel computes block 0 unconditionally, so an empty row must stop here.
    if (blocks <= 0) return 0;
    // Comes before the choice of kernel, so that both work with the same value.
    noiseBand = std::clamp(noiseBand, 0, 255);
#if defined(__SSE2__)
    if (kernel == Kernel::Vector)
        return blockBandsVector(blocks, mean, low, high, noiseBand, bandLow, bandHigh);
#endif
    (void)kernel;
    return blockBandsPlain(blocks, mean, low, high, noiseBand, bandLow, bandHigh, 0, blocks - 1);
}

// Give out room for width entries whichever kernel is chosen. The return value is how many were
// filled, 0 for a row that stays light.
int RowBinariser::colourChanges(const std::uint8_t* row, int width, const std::uint8_t* bandLow,
                                const std::uint8_t* bandHigh, std::int32_t* out, Kernel kernel) {
#if defined(__SSE2__)
    if (kernel == Kernel::Vector) return colourChangesVector(row, width, bandLow, bandHigh, out);
#endif
    (void)kernel;
    return colourChangesPlain(row, width, bandLow, bandHigh, out);
}

}  // namespace Barcode
}  // namespace AztecCore
