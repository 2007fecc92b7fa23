#include "core/barcode/LocalThresholds.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

// The lightest of a range: the unsaturated one when it stands well above the darkest.
int lightest(int low, int high, int highSaturated, int minimumContrast) {
    return high - low >= minimumContrast ? high : highSaturated;
}

// A quarter of the way up from the darkest.
int quarterUp(int low, int high) { return low + (high - low) / 4; }

}  // namespace

bool LocalThresholds::binarise(const Image::GrayView& frame, int x0, int y0, int x1, int y1, bool inverted,
                               std::uint8_t* mono) {
    if (x1 <= x0 || y1 <= y0) return false;
    // The light falls on the pixels as they are: the thresholds are the image's, only
    // the classes swap for an inverted reading.
    const std::uint8_t lightLevel = inverted ? 0 : 255;
    const int bw = (x1 - x0 + blockSize - 1) / blockSize;
    const int bh = (y1 - y0 + blockSize - 1) / blockSize;
    blocks.assign(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), Range{255, 0, 0});
    const Bytes16 saturation = splat(saturated);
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
            for (int y = top; y < bottom; ++y) {
                const Bytes16 v = load(frame.row(y) + x);
                low = minimum(low, v);
                highSaturated = maximum(highSaturated, v);
                high = maximum(high, v & reinterpret_cast<Bytes16>(v < saturation));
            }
            for (int half = 0; half < 2; ++half) {
                Range r{255, 0, 0};
                for (int i = half * blockSize; i < (half + 1) * blockSize; ++i) {
                    r.low = std::min<std::uint8_t>(r.low, low[i]);
                    r.high = std::max<std::uint8_t>(r.high, high[i]);
                    r.highSaturated = std::max<std::uint8_t>(r.highSaturated, highSaturated[i]);
                }
                b[half] = r;
            }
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
                }
            }
        }
    }
    Range window{255, 0, 0};
    for (const Range& b : blocks) {
        window.low = std::min(window.low, b.low);
        window.high = std::max(window.high, b.high);
        window.highSaturated = std::max(window.highSaturated, b.highSaturated);
    }
    // A neighbourhood with less contrast than a quarter of the window's holds one level.
    const int windowLight = lightest(window.low, window.high, window.highSaturated, 16);
    if (windowLight - window.low < minimumContrast) return false;
    const int blockContrast = std::max(16, (windowLight - window.low) / 4);
    const int windowThreshold = quarterUp(window.low, windowLight);

    thresholds.assign(blocks.size(), 0);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            Range n{255, 0, 0};
            for (int ny = std::max(0, by - 1); ny <= std::min(bh - 1, by + 1); ++ny)
                for (int nx = std::max(0, bx - 1); nx <= std::min(bw - 1, bx + 1); ++nx) {
                    const Range& b = blocks[static_cast<std::size_t>(ny) * static_cast<std::size_t>(bw) +
                                            static_cast<std::size_t>(nx)];
                    n.low = std::min(n.low, b.low);
                    n.high = std::max(n.high, b.high);
                    n.highSaturated = std::max(n.highSaturated, b.highSaturated);
                }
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
            for (int i = 0; i < span; ++i) expanded[static_cast<std::size_t>(i)] = t[i / blockSize];
        }
        const std::uint8_t* row = frame.row(y) + x0;
        std::uint8_t* out = mono + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x0);
        const std::uint8_t* t = expanded.data();
        int i = 0;
        for (; i + 16 <= span; i += 16) {
            const Bytes16 level = (reinterpret_cast<Bytes16>(load(row + i) > load(t + i)) & light) ^ flip;
            std::memcpy(out + i, &level, sizeof level);
        }
        for (; i < span; ++i) out[i] = row[i] > t[i] ? lightLevel : static_cast<std::uint8_t>(255 - lightLevel);
    }
    return true;
}

}  // namespace Barcode
}  // namespace AztecCore
