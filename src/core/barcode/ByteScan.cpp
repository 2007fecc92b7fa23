#include "core/barcode/ByteScan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AztecCore {
namespace Barcode {

namespace {

// Sixteen grey values at once, through the compiler's portable vector types (SSE2 on
// x86, NEON on ARM): a comparison yields all ones where it holds.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr int bytesPerVector = 16;

Bytes16 splat(std::uint8_t v) {
    Bytes16 b;
    for (int i = 0; i < bytesPerVector; ++i) b[i] = v;
    return b;
}

Bytes16 loadBytes(const std::uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The top bit of every byte: set where the pixel is light (value >= 128).
constexpr std::uint64_t topBits = 0x8080808080808080ull;

bool isLight(std::uint8_t v) { return v >= 128; }

std::size_t offsetOf(int x, int y, int width) {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

// Running minimum and maximum of blocks of sixteen pixels. A row's last block may
// overlap the one before it, which leaves a minimum and a maximum as they are.
class BlockRange {
public:
    explicit BlockRange(std::uint8_t first) : low(splat(first)), high(splat(first)) {}

    void addRow(const std::uint8_t* row, int count) {
        if (count < bytesPerVector) {
            for (int i = 0; i < count; ++i) add(splat(row[i]));
            return;
        }
        int i = 0;
        for (; i + bytesPerVector <= count; i += bytesPerVector) add(loadBytes(row + i));
        if (i < count) add(loadBytes(row + count - bytesPerVector));
    }

    std::uint8_t minimum() const {
        std::uint8_t m = low[0];
        for (int i = 1; i < bytesPerVector; ++i) m = std::min<std::uint8_t>(m, low[i]);
        return m;
    }

    std::uint8_t maximum() const {
        std::uint8_t m = high[0];
        for (int i = 1; i < bytesPerVector; ++i) m = std::max<std::uint8_t>(m, high[i]);
        return m;
    }

private:
    void add(Bytes16 v) {
        low = v < low ? v : low;
        high = v > high ? v : high;
    }

    Bytes16 low;
    Bytes16 high;
};

// The level of one grey value: the if-chain 255 / 170 / 85 / 0 on the three thresholds.
std::uint8_t levelOf(std::uint32_t v, const ByteScan::Thresholds& t) {
    if (t.inverted) v = 255 - v;
    if (v >= t.high) return 255;
    if (v >= t.mid) return 170;
    if (v >= t.low) return 85;
    return 0;
}

// A threshold as a byte comparison: v >= t for every byte v. Thresholds above 255
// are never reached, 0 always is.
struct ByteThreshold {
    std::uint8_t value;
    std::uint8_t reachable;  // 85 when some byte reaches it, else 0
};

ByteThreshold byteThreshold(std::uint32_t t) {
    if (t > 255) return {255, 0};
    return {static_cast<std::uint8_t>(t), 85};
}

// With ordered thresholds the level is 85 times the number of thresholds reached.
struct OrderedLevels {
    ByteThreshold low, mid, high;
    bool inverted;

    std::uint8_t operator()(std::uint8_t v) const {
        if (inverted) v = static_cast<std::uint8_t>(255 - v);
        return static_cast<std::uint8_t>((v >= low.value ? low.reachable : 0) + (v >= mid.value ? mid.reachable : 0) +
                                         (v >= high.value ? high.reachable : 0));
    }
};

struct OrderedBlockLevels {
    Bytes16 low, mid, high;
    Bytes16 lowStep, midStep, highStep;
    Bytes16 flip;

    explicit OrderedBlockLevels(const OrderedLevels& l)
        : low(splat(l.low.value)), mid(splat(l.mid.value)), high(splat(l.high.value)),
          lowStep(splat(l.low.reachable)), midStep(splat(l.mid.reachable)), highStep(splat(l.high.reachable)),
          flip(splat(l.inverted ? 255 : 0)) {}

    void quantise(const std::uint8_t* src, std::uint8_t* dst) const {
        const Bytes16 v = loadBytes(src) ^ flip;
        const Bytes16 level = (reinterpret_cast<Bytes16>(v >= low) & lowStep) +
                              (reinterpret_cast<Bytes16>(v >= mid) & midStep) +
                              (reinterpret_cast<Bytes16>(v >= high) & highStep);
        std::memcpy(dst, &level, sizeof level);
    }
};

// Whole blocks, then one block that ends at the row's end and overlaps the previous
// one: a pixel's level depends on its own value only, so quantising it twice gives
// the same byte, and the row's short tail costs one block.
void quantiseOrderedRow(const std::uint8_t* src, std::uint8_t* dst, int count, const OrderedLevels& levels,
                        const OrderedBlockLevels& blocks) {
    if (count < bytesPerVector) {
        for (int i = 0; i < count; ++i) dst[i] = levels(src[i]);
        return;
    }
    int i = 0;
    for (; i + bytesPerVector <= count; i += bytesPerVector) blocks.quantise(src + i, dst + i);
    if (i < count) blocks.quantise(src + count - bytesPerVector, dst + count - bytesPerVector);
}

void quantiseRowByTable(const std::uint8_t* src, std::uint8_t* dst, int count,
                        const std::array<std::uint8_t, 256>& table) {
    for (int i = 0; i < count; ++i) dst[i] = table[src[i]];
}

#if defined(__SSE2__)
// One bit per pixel of the sixteen at p, set where the pixel is light, flipped by flip.
unsigned lightMask16(const std::uint8_t* p, unsigned flip) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) ^ flip;
}
#endif

// Eight pixels of one class, the class given: all top bits clear (dark) or all set (light).
bool eightOfClass(const std::uint8_t* p, bool dark) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & topBits) == (dark ? 0 : topBits);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Grey range

ByteScan::GreyRange ByteScan::greyRangeScalar(const Image::GrayView& image, int x0, int y0, int x1, int y1) {
    std::uint8_t low = image.at(x0, y0);
    std::uint8_t high = low;
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = x0; x <= x1; ++x) {
            low = std::min(low, row[x]);
            high = std::max(high, row[x]);
        }
    }
    return {low, high};
}

ByteScan::GreyRange ByteScan::greyRangeBlocks(const Image::GrayView& image, int x0, int y0, int x1, int y1) {
    BlockRange range(image.at(x0, y0));
    for (int y = y0; y <= y1; ++y) range.addRow(image.row(y) + x0, x1 - x0 + 1);
    return {range.minimum(), range.maximum()};
}

ByteScan::GreyRange ByteScan::greyRange(const Image::GrayView& image, int x0, int y0, int x1, int y1) {
    return greyRangeBlocks(image, x0, y0, x1, y1);
}

// ---------------------------------------------------------------------------------------------
// Quantising

void ByteScan::quantiseScalar(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t,
                              std::uint8_t* target) {
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = source.row(y);
        std::uint8_t* dst = target + offsetOf(0, y, source.width());
        for (int x = x0; x < x1; ++x) dst[x] = levelOf(src[x], t);
    }
}

void ByteScan::quantiseBlocks(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t,
                              std::uint8_t* target) {
    const int count = x1 - x0;
    if (count <= 0) return;
    const bool ordered = t.low <= t.mid && t.mid <= t.high;
    const OrderedLevels levels{byteThreshold(t.low), byteThreshold(t.mid), byteThreshold(t.high), t.inverted};
    const OrderedBlockLevels blockLevels(levels);
    std::array<std::uint8_t, 256> table{};
    if (!ordered)
        for (std::uint32_t v = 0; v < 256; ++v) table[v] = levelOf(v, t);
    // In locals: the byte writes below might alias the view.
    const std::uint8_t* const pixels = source.row(0);
    const std::size_t stride = source.stride();
    const int width = source.width();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0);
        std::uint8_t* dst = target + offsetOf(x0, y, width);
        if (ordered)
            quantiseOrderedRow(src, dst, count, levels, blockLevels);
        else
            quantiseRowByTable(src, dst, count, table);
    }
}

void ByteScan::quantise(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t,
                        std::uint8_t* target) {
    quantiseBlocks(source, x0, y0, x1, y1, t, target);
}

// ---------------------------------------------------------------------------------------------
// Class scans

template <bool Light>
std::int64_t ByteScan::findClassScalar(const std::uint8_t* row, std::int64_t from, std::int64_t to) {
    for (std::int64_t x = from; x < to; ++x)
        if (isLight(row[x]) == Light) return x;
    return to;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Long runs of one class are the rule: 32 pixels are skipped at a time while none of
// them is a hit, then the hit is found eight at a time.
template <bool Light>
std::int64_t ByteScan::findClassWords(const std::uint8_t* row, std::int64_t from, std::int64_t to) {
    constexpr std::uint64_t flip = Light ? 0 : ~std::uint64_t{0};  // top bits set where a pixel is a hit
    std::int64_t x = from;
    for (; x + 32 <= to; x += 32) {
        std::uint64_t words[4];
        std::memcpy(words, row + x, sizeof words);
        const std::uint64_t hits = (words[0] ^ flip) | (words[1] ^ flip) | (words[2] ^ flip) | (words[3] ^ flip);
        if ((hits & topBits) != 0) break;
    }
    for (; x + 8 <= to; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        const std::uint64_t hits = (word ^ flip) & topBits;
        if (hits != 0) return x + __builtin_ctzll(hits) / 8;
    }
    if (x < to && to - from >= 8) {
        // The last few pixels from the word that ends at to, less the bytes already seen.
        std::uint64_t word;
        std::memcpy(&word, row + to - 8, sizeof word);
        const std::uint64_t fresh = ((word ^ flip) & topBits) >> (8 * (x - (to - 8)));
        return fresh != 0 ? x + __builtin_ctzll(fresh) / 8 : to;
    }
    return findClassScalar<Light>(row, x, to);
}
#endif

#if defined(__SSE2__)
template <bool Light>
std::int64_t ByteScan::findClassSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to) {
    constexpr unsigned flip = Light ? 0u : 0xFFFFu;
    std::int64_t x = from;
    for (; x + 16 <= to; x += 16)
        if (const unsigned hits = lightMask16(row + x, flip)) return x + __builtin_ctz(hits);
    if (x < to && to - from >= 16) {
        // The last few pixels from the block that ends at to, less those already seen.
        const unsigned fresh = lightMask16(row + to - 16, flip) >> (x - (to - 16));
        return fresh != 0 ? x + __builtin_ctz(fresh) : to;
    }
    return findClassScalar<Light>(row, x, to);
}
#endif

template <bool Light>
std::int64_t ByteScan::findClass(const std::uint8_t* row, std::int64_t from, std::int64_t to) {
#if defined(__SSE2__)
    return findClassSse2<Light>(row, from, to);
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return findClassWords<Light>(row, from, to);
#else
    return findClassScalar<Light>(row, from, to);
#endif
}

std::int64_t ByteScan::findUnlikeScalar(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                        std::uint8_t value) {
    for (std::int64_t x = from; x < to; ++x)
        if (row[x] != value) return x;
    return to;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
std::int64_t ByteScan::findUnlikeWords(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                       std::uint8_t value) {
    const std::uint64_t same = 0x0101010101010101ull * value;  // zero bytes where a pixel is value
    std::int64_t x = from;
    for (; x + 8 <= to; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (const std::uint64_t other = word ^ same) return x + __builtin_ctzll(other) / 8;
    }
    if (x < to && to - from >= 8) {
        // The last few pixels from the word that ends at to, less the bytes already seen.
        std::uint64_t word;
        std::memcpy(&word, row + to - 8, sizeof word);
        const std::uint64_t fresh = (word ^ same) >> (8 * (x - (to - 8)));
        return fresh != 0 ? x + __builtin_ctzll(fresh) / 8 : to;
    }
    return findUnlikeScalar(row, x, to, value);
}
#endif

#if defined(__SSE2__)
namespace {

// One bit per pixel of the sixteen at p, set where the pixel is not value.
unsigned unlikeMask16(const std::uint8_t* p, __m128i value) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, value))) & 0xFFFFu;
}

}  // namespace

std::int64_t ByteScan::findUnlikeSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                      std::uint8_t value) {
    const __m128i splatted = _mm_set1_epi8(static_cast<char>(value));
    std::int64_t x = from;
    for (; x + 16 <= to; x += 16)
        if (const unsigned other = unlikeMask16(row + x, splatted)) return x + __builtin_ctz(other);
    if (x < to && to - from >= 16) {
        const unsigned fresh = unlikeMask16(row + to - 16, splatted) >> (x - (to - 16));
        return fresh != 0 ? x + __builtin_ctz(fresh) : to;
    }
    return findUnlikeScalar(row, x, to, value);
}
#endif

std::int64_t ByteScan::findUnlike(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint8_t value) {
#if defined(__SSE2__)
    return findUnlikeSse2(row, from, to, value);
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return findUnlikeWords(row, from, to, value);
#else
    return findUnlikeScalar(row, from, to, value);
#endif
}

namespace {

// Adds the pixel at x, in wrapping 64-bit arithmetic.
void addValuePixel(ByteScan::ValueSums& sums, std::int64_t x) {
    const auto ux = static_cast<std::uint64_t>(x);
    ++sums.count;
    sums.sumX += ux;
    sums.sumXX += ux * ux;
}

}  // namespace

ByteScan::ValueSums ByteScan::valueSumsScalar(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                              std::uint8_t value) {
    ValueSums sums;
    for (std::int64_t x = from; x < to; ++x)
        if (row[x] == value) addValuePixel(sums, x);
    return sums;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
ByteScan::ValueSums ByteScan::valueSumsWords(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                             std::uint8_t value) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t same = 0x0101010101010101ull * value;
    ValueSums sums;
    std::int64_t x = from;
    for (; x + 8 <= to; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        const std::uint64_t t = word ^ same;
        // The top bit of every byte that is zero, that is of every pixel of the value.
        for (std::uint64_t hits = ~(((t & low7) + low7) | t | low7); hits != 0; hits &= hits - 1)
            addValuePixel(sums, x + __builtin_ctzll(hits) / 8);
    }
    for (; x < to; ++x)
        if (row[x] == value) addValuePixel(sums, x);
    return sums;
}
#endif

#if defined(__SSE2__)
ByteScan::ValueSums ByteScan::valueSumsSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                            std::uint8_t value) {
    const __m128i splatted = _mm_set1_epi8(static_cast<char>(value));
    const __m128i offsets = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i squares = _mm_setr_epi8(0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, static_cast<char>(144),
                                          static_cast<char>(169), static_cast<char>(196), static_cast<char>(225));
    const __m128i zero = _mm_setzero_si128();
    auto byteSum = [&](__m128i v) {
        const __m128i halves = _mm_sad_epu8(v, zero);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(halves)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    };
    ValueSums sums;
    // Over a block's hits: n of them, their offsets k summing to sk, the squares to skk;
    // x + k sums to n·x + sk, (x + k)² to n·x² + 2·x·sk + skk.
    auto addBlock = [&](std::int64_t x, __m128i hits) {
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask == 0) return;
        const auto n = static_cast<std::uint64_t>(__builtin_popcount(mask));
        const std::uint64_t sk = byteSum(_mm_and_si128(hits, offsets));
        const std::uint64_t skk = byteSum(_mm_and_si128(hits, squares));
        const auto base = static_cast<std::uint64_t>(x);
        sums.count += n;
        sums.sumX += n * base + sk;
        sums.sumXX += n * base * base + 2 * base * sk + skk;
    };
    auto hitsAt = [&](std::int64_t x) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), splatted);
    };
    std::int64_t x = from;
    for (; x + 16 <= to; x += 16) addBlock(x, hitsAt(x));
    if (x < to && to >= 16) {
        // The block that ends at to, less the pixels before x (read, not counted): lanes
        // from 16 - (to - x) on are kept.
        alignas(16) static constexpr std::uint8_t lanes[32] = {0,    0,    0,    0,    0,    0,    0,    0,
                                                               0,    0,    0,    0,    0,    0,    0,    0,
                                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + (to - x)));
        addBlock(to - 16, _mm_and_si128(hitsAt(to - 16), keep));
        return sums;
    }
    for (; x < to; ++x)
        if (row[x] == value) addValuePixel(sums, x);
    return sums;
}
#endif

ByteScan::ValueSums ByteScan::valueSums(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                        std::uint8_t value) {
#if defined(__SSE2__)
    return valueSumsSse2(row, from, to, value);
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return valueSumsWords(row, from, to, value);
#else
    return valueSumsScalar(row, from, to, value);
#endif
}

template <bool Light>
void ByteScan::runStarts(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::vector<std::int32_t>& out) {
#if defined(__SSE2__)
    runStartsSse2<Light>(row, from, to, out);
#else
    runStartsByFinds<Light>(row, from, to, out);
#endif
}

#if defined(__SSE2__)
namespace {

// The positions x + k of the set bits k of starts, in ascending order.
void addStarts(unsigned starts, std::int64_t x, std::vector<std::int32_t>& out) {
    for (; starts != 0; starts &= starts - 1) out.push_back(static_cast<std::int32_t>(x + __builtin_ctz(starts)));
}

}  // namespace

// The class of sixteen pixels as a bit mask; a run begins where a bit is set and the
// bit before it (the previous block's last) is not. Short spans are the rule in
// textured scenes: their pixels come from the block that ends at the span's end.
template <bool Light>
void ByteScan::runStartsSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                             std::vector<std::int32_t>& out) {
    out.clear();
    constexpr unsigned flip = Light ? 0u : 0xFFFFu;
    unsigned carry = 0;  // 1 when the pixel before the block is of the class
    std::int64_t x = from;
    for (; x + 16 <= to; x += 16) {
        const unsigned mask = lightMask16(row + x, flip);
        addStarts(mask & ~((mask << 1) | carry), x, out);
        carry = mask >> 15;
    }
    if (x >= to) return;
    const auto n = static_cast<unsigned>(to - x);
    unsigned mask = 0;
    if (to >= 16) {
        // The block that ends at to, less the pixels before x (read, not taken).
        mask = lightMask16(row + to - 16, flip) >> (16 - n);
    } else {
        for (unsigned k = 0; k < n; ++k) mask |= static_cast<unsigned>(isLight(row[x + k]) == Light) << k;
    }
    addStarts(mask & ~((mask << 1) | carry), x, out);
}
#endif

template <bool Light>
void ByteScan::runStartsByFinds(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                std::vector<std::int32_t>& out) {
    out.clear();
    std::int64_t x = from;
    while (x < to) {
        x = findClass<Light>(row, x, to);
        if (x >= to) break;
        out.push_back(static_cast<std::int32_t>(x));
        x = findClass<!Light>(row, x, to);
    }
}

template std::int64_t ByteScan::findClass<false>(const std::uint8_t*, std::int64_t, std::int64_t);
template std::int64_t ByteScan::findClass<true>(const std::uint8_t*, std::int64_t, std::int64_t);
template std::int64_t ByteScan::findClassScalar<false>(const std::uint8_t*, std::int64_t, std::int64_t);
template std::int64_t ByteScan::findClassScalar<true>(const std::uint8_t*, std::int64_t, std::int64_t);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
template std::int64_t ByteScan::findClassWords<false>(const std::uint8_t*, std::int64_t, std::int64_t);
template std::int64_t ByteScan::findClassWords<true>(const std::uint8_t*, std::int64_t, std::int64_t);
#endif
#if defined(__SSE2__)
template std::int64_t ByteScan::findClassSse2<false>(const std::uint8_t*, std::int64_t, std::int64_t);
template std::int64_t ByteScan::findClassSse2<true>(const std::uint8_t*, std::int64_t, std::int64_t);
#endif
template void ByteScan::runStarts<false>(const std::uint8_t*, std::int64_t, std::int64_t, std::vector<std::int32_t>&);
template void ByteScan::runStarts<true>(const std::uint8_t*, std::int64_t, std::int64_t, std::vector<std::int32_t>&);
template void ByteScan::runStartsByFinds<false>(const std::uint8_t*, std::int64_t, std::int64_t,
                                                std::vector<std::int32_t>&);
template void ByteScan::runStartsByFinds<true>(const std::uint8_t*, std::int64_t, std::int64_t,
                                               std::vector<std::int32_t>&);
#if defined(__SSE2__)
template void ByteScan::runStartsSse2<false>(const std::uint8_t*, std::int64_t, std::int64_t,
                                             std::vector<std::int32_t>&);
template void ByteScan::runStartsSse2<true>(const std::uint8_t*, std::int64_t, std::int64_t,
                                            std::vector<std::int32_t>&);
#endif

// ---------------------------------------------------------------------------------------------
// Run starts on the rows beside a span

namespace {

// The starts of one block of both rows, bit k for x + k, in the merged order.
void addMergedStarts(unsigned above, unsigned below, std::int64_t x, std::vector<std::uint32_t>& out) {
    for (unsigned any = above | below; any != 0; any &= any - 1) {
        const int k = __builtin_ctz(any);
        const auto at = static_cast<std::uint32_t>(2 * (x + k));
        if ((above >> k) & 1u) out.push_back(at);
        if ((below >> k) & 1u) out.push_back(at + 1);
    }
}

// The classes of one row, Bits pixels a time: maskAt(p) gives bit k set where the pixel
// p[k] is of the class. A run begins where a bit is set and the one before it is not;
// the pixel before from does not count.
template <int Bits, bool Light, typename MaskAt>
class RowStarts {
public:
    RowStarts(const std::uint8_t* row, MaskAt maskAt) : row(row), maskAt(maskAt) {}

    unsigned block(std::int64_t x) {
        if (row == nullptr) return 0;
        const unsigned mask = maskAt(row + x);
        const unsigned starts = mask & ~((mask << 1) | carry);
        carry = mask >> (Bits - 1);
        return starts;
    }

    // The n < Bits pixels from x on, the last of the row's pixels looked at.
    unsigned tail(std::int64_t x, std::int64_t n) {
        if (row == nullptr) return 0;
        unsigned mask = 0;
        if (x + n >= Bits) {
            // The block that ends at x + n, less the pixels before x (read, not taken).
            mask = maskAt(row + x + n - Bits) >> (Bits - n);
        } else {
            for (std::int64_t k = 0; k < n; ++k) mask |= static_cast<unsigned>(isLight(row[x + k]) == Light) << k;
        }
        return mask & ~((mask << 1) | carry);
    }

private:
    const std::uint8_t* row;
    MaskAt maskAt;
    unsigned carry = 0;
};

template <int Bits, bool Light, typename MaskAt>
void mergedRunStarts(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from, std::int64_t to,
                     MaskAt maskAt, std::vector<std::uint32_t>& out) {
    out.clear();
    if (above == nullptr || below == nullptr) {
        // One row only, as beside a span that lies within the one that queued it.
        const std::uint8_t* row = above != nullptr ? above : below;
        if (row == nullptr) return;
        const std::uint32_t onBelow = above != nullptr ? 0u : 1u;
        RowStarts<Bits, Light, MaskAt> r(row, maskAt);
        auto add = [&](unsigned starts, std::int64_t x) {
            for (; starts != 0; starts &= starts - 1)
                out.push_back(static_cast<std::uint32_t>(2 * (x + __builtin_ctz(starts))) + onBelow);
        };
        std::int64_t x = from;
        for (; x + Bits <= to; x += Bits) add(r.block(x), x);
        if (x < to) add(r.tail(x, to - x), x);
        return;
    }
    RowStarts<Bits, Light, MaskAt> a(above, maskAt);
    RowStarts<Bits, Light, MaskAt> b(below, maskAt);
    std::int64_t x = from;
    for (; x + Bits <= to; x += Bits) {
        const unsigned sa = a.block(x);
        const unsigned sb = b.block(x);
        if ((sa | sb) != 0) addMergedStarts(sa, sb, x, out);
    }
    if (x >= to) return;
    const unsigned sa = a.tail(x, to - x);
    const unsigned sb = b.tail(x, to - x);
    if ((sa | sb) != 0) addMergedStarts(sa, sb, x, out);
}

}  // namespace

template <bool Light>
void ByteScan::neighbourRunStartsScalar(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                        std::int64_t to, std::vector<std::uint32_t>& out) {
    out.clear();
    bool aboveBefore = false;
    bool belowBefore = false;
    for (std::int64_t x = from; x < to; ++x) {
        const bool aboveHere = above != nullptr && isLight(above[x]) == Light;
        const bool belowHere = below != nullptr && isLight(below[x]) == Light;
        if (aboveHere && !aboveBefore) out.push_back(static_cast<std::uint32_t>(2 * x));
        if (belowHere && !belowBefore) out.push_back(static_cast<std::uint32_t>(2 * x + 1));
        aboveBefore = aboveHere;
        belowBefore = belowHere;
    }
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
template <bool Light>
void ByteScan::neighbourRunStartsWords(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                       std::int64_t to, std::vector<std::uint32_t>& out) {
    // The top bits of the eight bytes gathered into one byte by a multiply.
    auto maskAt = [](const std::uint8_t* p) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const auto light = static_cast<unsigned>(((word & topBits) * 0x0002040810204081ull) >> 56);
        return Light ? light : ~light & 0xFFu;
    };
    mergedRunStarts<8, Light>(above, below, from, to, maskAt, out);
}
#endif

#if defined(__SSE2__)
template <bool Light>
void ByteScan::neighbourRunStartsSse2(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                      std::int64_t to, std::vector<std::uint32_t>& out) {
    auto maskAt = [](const std::uint8_t* p) { return lightMask16(p, Light ? 0u : 0xFFFFu); };
    mergedRunStarts<16, Light>(above, below, from, to, maskAt, out);
}
#endif

template <bool Light>
void ByteScan::neighbourRunStarts(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                  std::int64_t to, std::vector<std::uint32_t>& out) {
#if defined(__SSE2__)
    neighbourRunStartsSse2<Light>(above, below, from, to, out);
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    neighbourRunStartsWords<Light>(above, below, from, to, out);
#else
    neighbourRunStartsScalar<Light>(above, below, from, to, out);
#endif
}

template void ByteScan::neighbourRunStarts<false>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
template void ByteScan::neighbourRunStarts<true>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
template void ByteScan::neighbourRunStartsScalar<false>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
template void ByteScan::neighbourRunStartsScalar<true>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
template void ByteScan::neighbourRunStartsWords<false>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
template void ByteScan::neighbourRunStartsWords<true>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
#endif
#if defined(__SSE2__)
template void ByteScan::neighbourRunStartsSse2<false>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
template void ByteScan::neighbourRunStartsSse2<true>(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                         std::vector<std::uint32_t>&);
#endif

// ---------------------------------------------------------------------------------------------
// Class changes

void ByteScan::recordChangesScalar(const std::uint8_t* line, std::int64_t n, std::ptrdiff_t stride,
                                   std::int64_t first, std::int64_t last, int step, Changes& found) {
    const std::int64_t before = first - step;
    bool previousDark = before >= 0 && before < n && line[before * stride] < 128;
    std::size_t count = 0;
    for (std::int64_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        const bool dark = line[i * stride] < 128;
        if (dark != previousDark) {
            found[count++] = i;
            if (count == found.size()) return;
        }
        previousDark = dark;
    }
}

void ByteScan::recordChangesWords(const std::uint8_t* line, std::int64_t n, std::ptrdiff_t stride,
                                  std::int64_t first, std::int64_t last, int step, Changes& found) {
    const std::int64_t before = first - step;
    bool previousDark = before >= 0 && before < n && line[before * stride] < 128;
    std::size_t count = 0;
    for (std::int64_t i = first; step > 0 ? i <= last : i >= last; i += step) {
        if (stride == 1) {
            const std::int64_t low = step > 0 ? i : i - 7;
            const bool blockInRange = step > 0 ? i + 7 <= last : low >= last;
            if (blockInRange && eightOfClass(line + low, previousDark)) {
                i += 7 * step;
                continue;
            }
        }
        const bool dark = line[i * stride] < 128;
        if (dark != previousDark) {
            found[count++] = i;
            if (count == found.size()) return;
        }
        previousDark = dark;
    }
}

void ByteScan::recordChanges(const std::uint8_t* line, std::int64_t n, std::ptrdiff_t stride, std::int64_t first,
                             std::int64_t last, int step, Changes& found) {
    recordChangesWords(line, n, stride, first, last, step, found);
}

}  // namespace Barcode
}  // namespace AztecCore
