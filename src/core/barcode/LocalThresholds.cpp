#include "core/barcode/LocalThresholds.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/barcode/PixelCoordinates.h"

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

Bytes16 load(const std::uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Bytes16 minimum(Bytes16 a, Bytes16 b) { return a < b ? a : b; }
Bytes16 maximum(Bytes16 a, Bytes16 b) { return a > b ? a : b; }

// The same sixteen bytes as two 64-bit words: one word per block of eight columns.
using Words2 = std::uint64_t __attribute__((vector_size(16)));

Bytes16 shiftedDown(Bytes16 v, int bits) { return reinterpret_cast<Bytes16>(reinterpret_cast<Words2>(v) >> bits); }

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
    return high - low >= minimumContrast ? high : highSaturated;
}

// A quarter of the way up from the darkest.
int quarterUp(int low, int high) { return low + (high - low) / 4; }

// The levels of a block's neighbourhood take in those of b.
template <typename Levels>
void widen(Levels& n, const Levels& b) {
    n.low = std::min(n.low, b.low);
    n.high = std::max(n.high, b.high);
    n.highSaturated = std::max(n.highSaturated, b.highSaturated);
}

template <typename Levels>
const Levels& blockAt(const std::vector<Levels>& blocks, int bw, int bx, int by) {
    return blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(bw) + static_cast<std::size_t>(bx)];
}

}  // namespace

bool LocalThresholds::binarise(const Image::GrayView& frame, int x0, int y0, int x1, int y1, bool inverted,
                               std::uint8_t* mono) {
    left = x0;
    top = y0;
    right = x1;
    bottom = y1;
    glare = false;
    if (x1 <= x0 || y1 <= y0) return false;
    // The light falls on the pixels as they are: the thresholds are the image's, only
    // the classes swap for an inverted reading.
    const std::uint8_t lightLevel = inverted ? 0 : 255;
    const int bw = (x1 - x0 + blockSize - 1) / blockSize;
    const int bh = (y1 - y0 + blockSize - 1) / blockSize;
    blocks.assign(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), Range{255, 0, 0, 0});
    const Bytes16 saturation = splat(saturated);
    const Bytes16 one = splat(1);
    for (int by = 0; by < bh; ++by) {
        const int top = y0 + by * blockSize;
        const int bottom = std::min(top + blockSize, y1);
        Range* b = blocks.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(bw);
        int x = x0;
        // Two whole blocks at a time, down the block's rows.
        for (; x + 2 * blockSize <= x1; x += 2 * blockSize, b += 2) {
            Bytes16 low = splat(255);
            Bytes16 high = splat(0);
            Bytes16 highSaturated = splat(0);
            Bytes16 saturatedCount = splat(0);
            for (int y = top; y < bottom; ++y) {
                const Bytes16 v = load(frame.row(y) + x);
                low = minimum(low, v);
                highSaturated = maximum(highSaturated, v);
                const Bytes16 unsaturated = reinterpret_cast<Bytes16>(v < saturation);
                high = maximum(high, v & unsaturated);
                saturatedCount += ~unsaturated & one;
            }
            // A block's count is at most 64 (8 x 8 pixels): the byte sums cannot wrap.
            low = foldWords(low, minimum);
            high = foldWords(high, maximum);
            highSaturated = foldWords(highSaturated, maximum);
            saturatedCount = foldWords(saturatedCount, [](Bytes16 a, Bytes16 c) { return a + c; });
            for (int half = 0; half < 2; ++half)
                b[half] = Range{lowByteOf(low, half), lowByteOf(high, half), lowByteOf(highSaturated, half),
                                lowByteOf(saturatedCount, half)};
        }
        for (; x < x1; x += blockSize, ++b) {
            const int end = std::min(x + blockSize, x1);
            for (int y = top; y < bottom; ++y) {
                const std::uint8_t* row = frame.row(y);
                for (int i = x; i < end; ++i) {
                    const std::uint8_t v = row[i];
                    b->low = std::min(b->low, v);
                    b->highSaturated = std::max(b->highSaturated, v);
                    if (v < saturated) b->high = std::max(b->high, v);
                    else ++b->saturatedCount;
                }
            }
        }
    }
    Range window{255, 0, 0, 0};
    for (const Range& b : blocks) {
        window.low = std::min(window.low, b.low);
        window.high = std::max(window.high, b.high);
        window.highSaturated = std::max(window.highSaturated, b.highSaturated);
    }
    // A neighbourhood with less contrast than a quarter of the window's holds one level.
    // A glare is a patch of saturated pixels, not the odd one of noise or texture.
    glare = std::any_of(blocks.begin(), blocks.end(), [](const Range& b) { return b.saturatedCount >= 48; });
    const int windowLight = lightest(window.low, window.high, window.highSaturated, 16);
    if (windowLight - window.low < minimumContrast) return false;
    const int blockContrast = std::max(16, (windowLight - window.low) / 4);
    const int windowThreshold = quarterUp(window.low, windowLight);

    // The 3 x 3 blocks' levels, across the row of three, then down the column of three.
    across.resize(blocks.size());
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            Range n{255, 0, 0, 0};
            for (int nx = std::max(0, bx - 1); nx <= std::min(bw - 1, bx + 1); ++nx) widen(n, blockAt(blocks, bw, nx, by));
            across[static_cast<std::size_t>(by) * static_cast<std::size_t>(bw) + static_cast<std::size_t>(bx)] = n;
        }
    thresholds.assign(blocks.size(), 0);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            Range n{255, 0, 0, 0};
            for (int ny = std::max(0, by - 1); ny <= std::min(bh - 1, by + 1); ++ny) widen(n, blockAt(across, bw, bx, ny));
            const int light = lightest(n.low, n.high, n.highSaturated, blockContrast);
            const int t = light - n.low >= blockContrast ? quarterUp(n.low, light) : windowThreshold;
            thresholds[static_cast<std::size_t>(by) * static_cast<std::size_t>(bw) + static_cast<std::size_t>(bx)] =
                static_cast<std::uint8_t>(std::clamp(t, 0, 255));
        }
    }

    // Each block's threshold once per pixel of its row, for the rows of a block row.
    const std::size_t width = static_cast<std::size_t>(frame.width());
    const int span = x1 - x0;
    expanded.resize(static_cast<std::size_t>(span));
    const Bytes16 light = splat(255);
    const Bytes16 flip = splat(static_cast<std::uint8_t>(255 - lightLevel));
    for (int y = y0; y < y1; ++y) {
        const std::size_t blockRow = static_cast<std::size_t>((y - y0) / blockSize);
        if ((y - y0) % blockSize == 0) {
            const std::uint8_t* t = thresholds.data() + blockRow * static_cast<std::size_t>(bw);
            for (int bx = 0; bx < bw; ++bx) {
                const int from = bx * blockSize;
                std::memset(expanded.data() + from, t[bx], static_cast<std::size_t>(std::min(blockSize, span - from)));
            }
        }
        const std::uint8_t* row = frame.row(y) + x0;
        std::uint8_t* out = mono + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x0);
        const std::uint8_t* t = expanded.data();
        auto classify16 = [&](int i) {
            const Bytes16 level = (reinterpret_cast<Bytes16>(load(row + i) > load(t + i)) & light) ^ flip;
            std::memcpy(out + i, &level, sizeof level);
        };
        int i = 0;
        for (; i + 16 <= span; i += 16) classify16(i);
        // The last sixteen pixels again, over some done already: they come out the same.
        if (i < span && span >= 16) {
            classify16(span - 16);
            i = span;
        }
        for (; i < span; ++i) out[i] = row[i] > t[i] ? lightLevel : static_cast<std::uint8_t>(255 - lightLevel);
    }
    return true;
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
        const long m = PixelCoordinates::roundHalfAway(2.0 * centre - (origin + i)) - origin;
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
