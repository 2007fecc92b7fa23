#include "core/barcode/LocalThresholds.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/barcode/PixelCoordinates.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AztecCore {
namespace Barcode {

namespace {

// Sixteen pixels at once, two blocks side by side, through the compiler's portable
// vector types (SSE2 on x86, NEON on ARM).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

Bytes16 splat(std::uint8_t v) {
    Bytes16 b;
    for (int i = 0; i < 16; ++i) b[i] = v;
    return b;
}

// Copying through memcpy lets p have any alignment, which pixel addresses inside a row need.
Bytes16 load(const std::uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The comparison gives a mask per byte and the choice is made byte by byte, so these are sixteen
// independent results.
Bytes16 minimum(Bytes16 a, Bytes16 b) { return a < b ? a : b; }
Bytes16 maximum(Bytes16 a, Bytes16 b) { return a > b ? a : b; }

// The same sixteen bytes as two 64-bit words: one word per block of eight columns.
using Words2 = std::uint64_t __attribute__((vector_size(16)));

Bytes16 shiftedDown(Bytes16 v, int bits) { return reinterpret_cast<Bytes16>(reinterpret_cast<Words2>(v) >> bits); }

// The second word in the first's place.
Bytes16 shiftedHalf(Bytes16 v) {
    const Words2 w = reinterpret_cast<Words2>(v);
    return reinterpret_cast<Bytes16>(Words2{w[1], w[1]});
}

// The least significant byte of each word, whichever the byte order.
std::uint8_t lowByteOf(Bytes16 v, int word) {
    return static_cast<std::uint8_t>(reinterpret_cast<Words2>(v)[word] & 0xFFu);
}

// Each word's eight bytes folded into its least significant one, in halves: only bytes
// of the word meet there, so what the shifts bring in above it never counts.
template <typename Fold>
Bytes16 foldWords(Bytes16 v, Fold fold) {
    v = fold(v, shiftedDown(v, 32));
    v = fold(v, shiftedDown(v, 16));
    return fold(v, shiftedDown(v, 8));
}

// The lightest of a range: the unsaturated one when it stands well above the darkest.
int lightest(int low, int high, int highSaturated, int minimumContrast) {
    // With low 40, high 200 and highSaturated 255, a minimumContrast of 16 gives 200, so a
    // reflection does not pull the threshold up. With high only 45 it gives 255, as the light area
    // itself is then saturated.
    return high - low >= minimumContrast ? high : highSaturated;
}

// A quarter of the way up from the darkest.
int quarterUp(int low, int high) { return low + (high - low) / 4; }

void store(std::uint8_t* p, Bytes16 v) { std::memcpy(p, &v, sizeof v); }

// Sixteen blocks' thresholds from their neighbourhoods' levels, as lightest and
// quarterUp give them: the lightest pixel stands at or above the darkest, so its span
// neither wraps nor reaches past a byte, and a quarter of it up from the darkest stays
// within a byte too.
Bytes16 thresholdsOf(Bytes16 low, Bytes16 high, Bytes16 highSaturated, Bytes16 contrast, Bytes16 windowThreshold) {
    const Bytes16 unsaturatedSpan = high > low ? high - low : splat(0);
    const Bytes16 light = unsaturatedSpan >= contrast ? high : highSaturated;
    const Bytes16 span = light - low;
    return span >= contrast ? low + (span >> 2) : windowThreshold;
}

std::size_t blockRowStart(int by, int stride) { return static_cast<std::size_t>(by) * static_cast<std::size_t>(stride); }

// Per column of sixteen, the levels of a block row's rows: darkest, lightest
// unsaturated (0 when none), lightest, and the count of saturated pixels.
struct ColumnLevels {
    Bytes16 low = splat(255);
    Bytes16 high = splat(0);
    Bytes16 highSaturated = splat(0);
    Bytes16 saturatedCount = splat(0);
    bool sawSaturated = false;
};

// Most columns see no saturated pixel: their lightest is their lightest unsaturated one
// too, and only the others are read again for it and for the count.
ColumnLevels columnLevelsOver(const std::uint8_t* p, std::size_t stride, int rows) {
    const Bytes16 saturation = splat(LocalThresholds::saturated);
    ColumnLevels c;
    const std::uint8_t* row = p;
    for (int r = 0; r < rows; ++r, row += stride) {
        const Bytes16 v = load(row);
        c.low = minimum(c.low, v);
        c.highSaturated = maximum(c.highSaturated, v);
    }
    const Words2 anySaturated = reinterpret_cast<Words2>(c.highSaturated >= saturation);
    if ((anySaturated[0] | anySaturated[1]) == 0) {
        c.high = c.highSaturated;
        return c;
    }
    c.sawSaturated = true;
    const Bytes16 one = splat(1);
    row = p;
    for (int r = 0; r < rows; ++r, row += stride) {
        const Bytes16 v = load(row);
        const Bytes16 unsaturated = reinterpret_cast<Bytes16>(v < saturation);
        c.high = maximum(c.high, v & unsaturated);
        c.saturatedCount += ~unsaturated & one;
    }
    return c;
}

// A whole block row's count known to the compiler, which then unrolls the rows.
ColumnLevels columnLevels(const std::uint8_t* p, std::size_t stride, int rows) {
    return rows == LocalThresholds::blockSize ? columnLevelsOver(p, stride, LocalThresholds::blockSize)
                                              : columnLevelsOver(p, stride, rows);
}

// 0xFF in lanes [from, to), 0 elsewhere.
Bytes16 lanesBetween(int from, int to) {
    Bytes16 index;
    for (int i = 0; i < 16; ++i) index[i] = static_cast<std::uint8_t>(i);
    return reinterpret_cast<Bytes16>((index >= splat(static_cast<std::uint8_t>(from))) &
                                     (index < splat(static_cast<std::uint8_t>(to))));
}

template <typename Apply>
std::uint8_t foldAll(Bytes16 v, Apply apply) {
    const Bytes16 folded = foldWords(v, apply);
    return lowByteOf(apply(folded, shiftedHalf(folded)), 0);
}

template <typename Apply>
void foldEachPair(const std::uint8_t* pairs, Apply apply, std::uint8_t* out) {
    for (int k = 0; k < 8; ++k) {
        const Bytes16 folded = foldWords(load(pairs + 16 * k), apply);
        out[2 * k] = lowByteOf(folded, 0);
        out[2 * k + 1] = lowByteOf(folded, 1);
    }
}

#if defined(__SSE2__)
// Sixteen blocks folded together: at each step two vectors' halves of the blocks' runs
// meet, so that every lane does work. Eight columns become four (32-bit lanes), two
// (16-bit lanes), one (bytes), with the blocks kept in order.
template <typename Apply>
__m128i foldSixteen(const std::uint8_t* pairs, Apply apply) {
    __m128i quads[4];
    for (int k = 0; k < 4; ++k) {
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 32 * k)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 32 * k + 16)));
        quads[k] = apply(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
    }
    // Per 64-bit half, the blocks' first two columns, then their last two.
    auto firstsThenSeconds = [](__m128i v) {
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    };
    __m128i duos[2];
    for (int k = 0; k < 2; ++k) {
        const __m128i p = firstsThenSeconds(quads[2 * k]);
        const __m128i q = firstsThenSeconds(quads[2 * k + 1]);
        duos[k] = apply(_mm_unpacklo_epi64(p, q), _mm_unpackhi_epi64(p, q));
    }
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i firsts = _mm_packus_epi16(_mm_and_si128(duos[0], lowByte), _mm_and_si128(duos[1], lowByte));
    const __m128i seconds = _mm_packus_epi16(_mm_srli_epi16(duos[0], 8), _mm_srli_epi16(duos[1], 8));
    return apply(firsts, seconds);
}
#endif

}  // namespace

void LocalThresholds::foldColumns(const std::uint8_t* pairs, Fold fold, std::uint8_t* out) {
#if defined(__SSE2__)
    foldColumnsSse2(pairs, fold, out);
#else
    foldColumnsPortable(pairs, fold, out);
#endif
}

void LocalThresholds::foldColumnsPortable(const std::uint8_t* pairs, Fold fold, std::uint8_t* out) {
    switch (fold) {
        case Fold::Lowest: return foldEachPair(pairs, minimum, out);
        case Fold::Highest: return foldEachPair(pairs, maximum, out);
        case Fold::Sum: return foldEachPair(pairs, [](Bytes16 a, Bytes16 b) { return a + b; }, out);
    }
}

#if defined(__SSE2__)
void LocalThresholds::foldColumnsSse2(const std::uint8_t* pairs, Fold fold, std::uint8_t* out) {
    __m128i folded;
    switch (fold) {
        case Fold::Lowest: folded = foldSixteen(pairs, [](__m128i a, __m128i b) { return _mm_min_epu8(a, b); }); break;
        case Fold::Highest: folded = foldSixteen(pairs, [](__m128i a, __m128i b) { return _mm_max_epu8(a, b); }); break;
        default: folded = foldSixteen(pairs, [](__m128i a, __m128i b) { return _mm_add_epi8(a, b); }); break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), folded);
}
#endif

bool LocalThresholds::binarise(const Image::GrayView& frame, int x0, int y0, int x1, int y1, bool inverted,
                               std::uint8_t* mono) {
    left = x0;
    top = y0;
    right = x1;
    bottom = y1;
    glare = false;
    if (x1 <= x0 || y1 <= y0) return false;
    const int bw = (x1 - x0 + blockSize - 1) / blockSize;
    const int bh = (y1 - y0 + blockSize - 1) / blockSize;
    // Room for the copies at either end of a row and for sixteen blocks read from any
    // block of it.
    levelStride = (bw + 15) / 16 * 16 + 16;
    blocks.resize(blockRowStart(bh, levelStride));
    // A glare is a patch of saturated pixels, not the odd one of noise or texture.
    glare = measureBlocks(frame, x0, y0, x1, y1, bh);
    padBlockRows(bw, bh);
    Bytes16 low = splat(255), high = splat(0), highSaturated = splat(0);
    for (std::size_t i = 0; i < blocks.size(); i += 16) {
        low = minimum(low, load(blocks.low() + i));
        high = maximum(high, load(blocks.high() + i));
        highSaturated = maximum(highSaturated, load(blocks.highSaturated() + i));
    }
    const int windowLow = foldAll(low, minimum);
    const int windowHigh = foldAll(high, maximum);
    const int windowHighSaturated = foldAll(highSaturated, maximum);
    // A neighbourhood with less contrast than a quarter of the window's holds one level.
    const int windowLight = lightest(windowLow, windowHigh, windowHighSaturated, 16);
    if (windowLight - windowLow < minimumContrast) return false;
    const int blockContrast = std::max(16, (windowLight - windowLow) / 4);
    const int windowThreshold = quarterUp(windowLow, windowLight);
    widenAcross(bw, bh);
    thresholdBlocks(bw, bh, blockContrast, windowThreshold);
    classify(frame, x0, y0, x1, y1, inverted, mono);
    return true;
}

// Each block's darkest, lightest unsaturated and lightest pixel; whether any block is
// three quarters saturated.
bool LocalThresholds::measureBlocks(const Image::GrayView& frame, int x0, int y0, int x1, int y1, int bh) {
    // Held apart from the frame, which the stores of the levels might alias.
    const std::size_t stride = frame.stride();
    // Per level, the columns' levels of up to eight pairs of blocks.
    std::uint8_t columns[4][16 * 8];
    bool patch = false;
    for (int by = 0; by < bh; ++by) {
        const int rowTop = y0 + by * blockSize;
        const int rowBottom = std::min(rowTop + blockSize, y1);
        const std::size_t first = blockRowStart(by, levelStride) + 1;
        std::uint8_t* lows = blocks.low() + first;
        std::uint8_t* highs = blocks.high() + first;
        std::uint8_t* lightests = blocks.highSaturated() + first;
        int x = x0;
        int bx = 0;
        // Up to sixteen whole blocks at a time, two side by side down the block's rows.
        while (x + 2 * blockSize <= x1) {
            int pairs = 0;
            bool sawSaturated = false;
            for (; pairs < 8 && x + 2 * blockSize <= x1; ++pairs, x += 2 * blockSize) {
                const ColumnLevels c = columnLevels(frame.row(rowTop) + x, stride, rowBottom - rowTop);
                store(columns[0] + 16 * pairs, c.low);
                store(columns[1] + 16 * pairs, c.high);
                store(columns[2] + 16 * pairs, c.highSaturated);
                store(columns[3] + 16 * pairs, c.saturatedCount);
                sawSaturated = sawSaturated || c.sawSaturated;
            }
            // Pairs past the row's end fold to blocks that the row's last ones and the
            // copies after them overwrite; their counts of none see no glare.
            for (std::uint8_t* levels : columns) std::fill(levels + 16 * pairs, levels + 16 * 8, 0);
            foldColumns(columns[0], Fold::Lowest, lows + bx);
            foldColumns(columns[2], Fold::Highest, lightests + bx);
            // Without a saturated pixel, the lightest pixels are the lightest unsaturated
            // ones and no block counts any.
            if (sawSaturated) {
                foldColumns(columns[1], Fold::Highest, highs + bx);
                // A block's count is at most 64 (8 x 8 pixels): the byte sums cannot wrap.
                std::uint8_t counts[16];
                foldColumns(columns[3], Fold::Sum, counts);
                patch = patch || std::any_of(counts, counts + 16, [](std::uint8_t c) { return c >= 48; });
            } else {
                std::copy_n(lightests + bx, 16, highs + bx);
            }
            bx += 2 * pairs;
        }
        if (x < x1 && x1 - x0 >= 2 * blockSize) {
            // The row's last sixteen columns, over some measured already: only the lanes
            // of the blocks left over count.
            const int start = x1 - 2 * blockSize;
            const ColumnLevels c = columnLevels(frame.row(rowTop) + start, stride, rowBottom - rowTop);
            for (; x < x1; x += blockSize, ++bx) {
                const Bytes16 in = lanesBetween(x - start, std::min(x + blockSize, x1) - start);
                lows[bx] = foldAll(c.low | ~in, minimum);
                highs[bx] = foldAll(c.high & in, maximum);
                lightests[bx] = foldAll(c.highSaturated & in, maximum);
                patch = patch || foldAll(c.saturatedCount & in, [](Bytes16 a, Bytes16 b) { return a + b; }) >= 48;
            }
        }
        for (; x < x1; x += blockSize, ++bx) {
            const int end = std::min(x + blockSize, x1);
            std::uint8_t low = 255, high = 0, highSaturated = 0;
            int saturatedCount = 0;
            for (int y = rowTop; y < rowBottom; ++y) {
                const std::uint8_t* row = frame.row(y);
                for (int i = x; i < end; ++i) {
                    const std::uint8_t v = row[i];
                    low = std::min(low, v);
                    highSaturated = std::max(highSaturated, v);
                    if (v < saturated) high = std::max(high, v);
                    else ++saturatedCount;
                }
            }
            lows[bx] = low;
            highs[bx] = high;
            lightests[bx] = highSaturated;
            patch = patch || saturatedCount >= 48;
        }
    }
    return patch;
}

// The copies of each row's first block before it and of its last after it.
void LocalThresholds::padBlockRows(int bw, int bh) {
    for (std::uint8_t* levels : {blocks.low(), blocks.high(), blocks.highSaturated()})
        for (int by = 0; by < bh; ++by) {
            std::uint8_t* row = levels + blockRowStart(by, levelStride);
            row[0] = row[1];
            std::fill(row + bw + 1, row + levelStride, row[bw]);
        }
}

// The levels of the row of three blocks around each block, sixteen blocks at a time: a
// row's end blocks meet their own copies, which change nothing.
void LocalThresholds::widenAcross(int bw, int bh) {
    across.resize(blocks.size());
    const int chunks = (bw + 15) / 16;
    for (int by = 0; by < bh; ++by) {
        const std::size_t start = blockRowStart(by, levelStride);
        for (int c = 0; c < chunks; ++c) {
            const std::size_t i = start + static_cast<std::size_t>(c) * 16;
            auto lowest = [&](const std::uint8_t* v) {
                return minimum(minimum(load(v + i), load(v + i + 1)), load(v + i + 2));
            };
            auto highest = [&](const std::uint8_t* v) {
                return maximum(maximum(load(v + i), load(v + i + 1)), load(v + i + 2));
            };
            store(across.low() + i, lowest(blocks.low()));
            store(across.high() + i, highest(blocks.high()));
            store(across.highSaturated() + i, highest(blocks.highSaturated()));
        }
    }
}

// Each block's threshold from the 3 x 3 blocks around it (the rows above and below its
// row of three, where the window has them), sixteen blocks at a time.
void LocalThresholds::thresholdBlocks(int bw, int bh, int blockContrast, int windowThreshold) {
    thresholds.resize(blocks.size());
    const Bytes16 contrast = splat(static_cast<std::uint8_t>(blockContrast));
    const Bytes16 fallback = splat(static_cast<std::uint8_t>(windowThreshold));
    const int chunks = (bw + 15) / 16;
    for (int by = 0; by < bh; ++by) {
        const std::size_t above = blockRowStart(std::max(0, by - 1), levelStride);
        const std::size_t own = blockRowStart(by, levelStride);
        const std::size_t below = blockRowStart(std::min(bh - 1, by + 1), levelStride);
        for (int c = 0; c < chunks; ++c) {
            const std::size_t i = static_cast<std::size_t>(c) * 16;
            auto lowest = [&](const std::uint8_t* v) {
                return minimum(minimum(load(v + above + i), load(v + own + i)), load(v + below + i));
            };
            auto highest = [&](const std::uint8_t* v) {
                return maximum(maximum(load(v + above + i), load(v + own + i)), load(v + below + i));
            };
            store(thresholds.data() + own + i, thresholdsOf(lowest(across.low()), highest(across.high()),
                                                            highest(across.highSaturated()), contrast, fallback));
        }
    }
}

// Each pixel against its block's threshold, sixteen pixels (two blocks) at a time down
// a block row's rows.
void LocalThresholds::classify(const Image::GrayView& frame, int x0, int y0, int x1, int y1, bool inverted,
                               std::uint8_t* mono) {
    // The light falls on the pixels as they are: the thresholds are the image's, only
    // the classes swap for an inverted reading.
    const std::uint8_t lightLevel = inverted ? 0 : 255;
    const std::uint8_t darkLevel = static_cast<std::uint8_t>(255 - lightLevel);
    const Bytes16 flip = splat(lightLevel);
    // Held apart from the frame and the buffers, which the stores to mono might alias.
    const std::size_t width = static_cast<std::size_t>(frame.width());
    const std::size_t stride = frame.stride();
    const int span = x1 - x0;
    const int bw = (span + blockSize - 1) / blockSize;
    expanded.resize(static_cast<std::size_t>(bw) * blockSize);
    std::uint8_t* const levels = expanded.data();
    for (int by = 0; by * blockSize < y1 - y0; ++by) {
        // Each block's threshold once per pixel of its row.
        const std::uint8_t* t = thresholds.data() + blockRowStart(by, levelStride);
        for (int bx = 0; bx < bw; ++bx) {
            const std::uint64_t eight = t[bx] * std::uint64_t{0x0101010101010101u};
            std::memcpy(levels + static_cast<std::size_t>(bx) * blockSize, &eight, sizeof eight);
        }
        const int rowTop = y0 + by * blockSize;
        const int rows = std::min(blockSize, y1 - rowTop);
        const std::uint8_t* pixels = frame.row(rowTop) + x0;
        std::uint8_t* out = mono + static_cast<std::size_t>(rowTop) * width + static_cast<std::size_t>(x0);
        const auto classifyRows = [&](int i, int count) {
            const Bytes16 level = load(levels + i);
            const std::uint8_t* from = pixels + i;
            std::uint8_t* to = out + i;
            for (int r = 0; r < count; ++r, from += stride, to += width)
                store(to, reinterpret_cast<Bytes16>(load(from) <= level) ^ flip);
        };
        // A whole block row's count known to the compiler, which then unrolls the rows.
        const auto classify16 = [&](int i) {
            if (rows == blockSize) classifyRows(i, blockSize);
            else classifyRows(i, rows);
        };
        int i = 0;
        for (; i + 16 <= span; i += 16) classify16(i);
        // The last sixteen pixels again, over some done already: they come out the same.
        if (i < span && span >= 16) {
            classify16(span - 16);
            i = span;
        }
        for (int r = 0; r < rows; ++r)
            for (int j = i; j < span; ++j)
                out[static_cast<std::size_t>(r) * width + static_cast<std::size_t>(j)] =
                    pixels[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(j)] > levels[j] ? lightLevel
                                                                                                       : darkLevel;
    }
}

namespace {

// Per pixel of the window's rows, 1 where a saturated pixel lies within glareReach along
// its row. A row's saturated pixels, padded with none on either side, are widened by
// doubling: any of 2, 4, 8 pixels from each on, then the 2 glareReach + 1 pixels round a
// pixel as two runs of 8 that overlap.
std::vector<std::uint8_t> nearGlareAlongRows(const Image::GrayView& frame, int left, int top, int w, int h) {
    constexpr int reach = LocalThresholds::glareReach;
    constexpr int span = 2 * reach + 1;
    static_assert(span >= 8 && span <= 16, "two runs of 8 cover the span");
    const std::size_t width = static_cast<std::size_t>(w);
    std::vector<std::uint8_t> near(width * static_cast<std::size_t>(h), 0);
    // Room for the padding and for the runs of 8 read past the last pixel.
    const std::size_t padded = width + static_cast<std::size_t>(2 * reach + 8);
    std::vector<std::uint8_t> runs(padded), wider(padded);
    for (int y = 0; y < h; ++y) {
        // What a pass leaves unwritten at the end counts as no saturated pixel.
        std::fill(runs.begin(), runs.end(), 0);
        std::fill(wider.begin(), wider.end(), 0);
        const std::uint8_t* row = frame.row(top + y) + left;
        std::uint8_t* saturatedAt = runs.data() + reach;
        for (std::size_t x = 0; x < width; ++x) saturatedAt[x] = row[x] >= LocalThresholds::saturated ? 1 : 0;
        // runs[i]: any saturated among padded pixels i .. i + length - 1.
        for (std::size_t length = 1; length < 8; length *= 2) {
            for (std::size_t i = 0; i + length < padded; ++i) wider[i] = runs[i] | runs[i + length];
            runs.swap(wider);
        }
        std::uint8_t* out = near.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) out[x] = runs[x] | runs[x + span - 8];
    }
    return near;
}

// Where the pixels' mirror images through the centre fall, along one axis of the window:
// per window position, the mirror's position in the window, or -1 outside it.
std::vector<long> mirroredPositions(double centre, int origin, int size) {
    std::vector<long> mirrored(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        // A centre far off (or not a number) mirrors nothing into the window.
        const double position = 2.0 * centre - (origin + i);
        if (!(position > -1e9 && position < 1e9)) {
            mirrored[static_cast<std::size_t>(i)] = -1;
            continue;
        }
        const long m = PixelCoordinates::roundHalfAway(position) - origin;
        mirrored[static_cast<std::size_t>(i)] = m >= 0 && m < size ? m : -1;
    }
    return mirrored;
}

}  // namespace

void LocalThresholds::mirrorOverGlare(const Image::GrayView& frame, double cx, double cy, std::uint8_t* mono) {
    if (!glare) return;
    const int w = right - left;
    const int h = bottom - top;
    const std::size_t width = static_cast<std::size_t>(w);
    // Saturated pixels, widened by glareReach along the rows, then along the columns: a
    // pixel is near when a row within reach of it is near along the row at its column,
    // counted over a window of rows that slides down.
    const std::vector<std::uint8_t> alongRows = nearGlareAlongRows(frame, left, top, w, h);
    nearGlare.assign(width * static_cast<std::size_t>(h), 0);
    std::vector<std::uint8_t> rowsNear(width, 0);
    // At most 2 * glareReach + 1 rows count: the bytes cannot wrap.
    auto add = [&](int y) {
        const std::uint8_t* from = alongRows.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) rowsNear[x] = static_cast<std::uint8_t>(rowsNear[x] + from[x]);
    };
    auto remove = [&](int y) {
        const std::uint8_t* from = alongRows.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) rowsNear[x] = static_cast<std::uint8_t>(rowsNear[x] - from[x]);
    };
    for (int y = 0; y < std::min(glareReach, h); ++y) add(y);
    for (int y = 0; y < h; ++y) {
        if (y + glareReach < h) add(y + glareReach);
        if (y - glareReach - 1 >= 0) remove(y - glareReach - 1);
        std::uint8_t* out = nearGlare.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) out[x] = rowsNear[x] != 0;
    }
    const std::vector<std::uint8_t>& mask = nearGlare;
    const std::vector<long> mirrorX = mirroredPositions(cx, left, w);
    const std::vector<long> mirrorY = mirroredPositions(cy, top, h);
    const std::size_t stride = static_cast<std::size_t>(frame.width());
    for (int y = 0; y < h; ++y) {
        const long my = mirrorY[static_cast<std::size_t>(y)];
        if (my < 0) continue;
        const std::uint8_t* near = mask.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = mono + static_cast<std::size_t>(top + y) * stride + static_cast<std::size_t>(left);
        const std::uint8_t* mirrorRow = mono + static_cast<std::size_t>(top + my) * stride + static_cast<std::size_t>(left);
        const std::uint8_t* mirrorNear = mask.data() + static_cast<std::size_t>(my) * width;
        for (int x = 0; x < w; ++x) {
            if (near[x] == 0) continue;
            const long mx = mirrorX[static_cast<std::size_t>(x)];
            if (mx < 0 || mirrorNear[mx] != 0) continue;
            out[x] = mirrorRow[mx];
        }
    }
}

}  // namespace Barcode
}  // namespace AztecCore
