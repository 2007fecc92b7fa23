#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/DefaultInitAllocator.h"
#include "core/image/GrayView.h"

namespace AztecCore {
namespace Barcode {

// Thresholds that follow the light across a symbol: the edge of a shadow, the halo of a
// glare. Each block of 8 x 8 pixels takes its threshold from the darkest and the lightest
// pixel of the 3 x 3 blocks around it, a quarter of the way up from the darkest: both
// levels lie within a few modules of any pixel of a symbol, and a quarter of the way up
// still tells dark from light where a shadow halves the light. Saturated pixels (a glare)
// count for the lightest only where nothing else is light. Blocks whose surroundings span
// too little contrast (a quiet zone, the inside of a glare) take the window's threshold.
class LocalThresholds {
public:
    static constexpr int blockSize = 8;
    // Pixels from this value on are saturated.
    static constexpr std::uint8_t saturated = 250;

    // Writes 0 (dark) or 255 (light) for columns [x0, x1) and rows [y0, y1) of the frame
    // into the packed image `mono` of the frame's width; inverted, the classes swap (the
    // thresholds stay the image's: a shadow darkens light modules whichever they are).
    // The window lies inside the frame. A window of less contrast than minimumContrast
    // holds no symbol: then nothing is written and the result is false.
    bool binarise(const Image::GrayView& frame, int x0, int y0, int x1, int y1, bool inverted, std::uint8_t* mono);
    static constexpr int minimumContrast = 24;
    // Whether the latest window held a patch of saturated pixels (three quarters of a
    // block).
    bool sawGlare() const { return glare; }

    // A bull's-eye's rings are symmetric about its centre: where a glare washed them out,
    // the binarised pixels mirrored through the centre stand in for them. Every pixel
    // within glareReach of a saturated one in the latest window takes the value of its
    // mirror image, when that lies in the window and away from the glare.
    static constexpr int glareReach = 6;
    void mirrorOverGlare(const Image::GrayView& frame, double cx, double cy, std::uint8_t* mono);

    // Sixteen blocks' levels from their columns': pairs holds eight runs of sixteen
    // bytes, the levels of blocks 2k and 2k + 1 (eight columns each) in run k; out[b] is
    // the lowest, highest or sum of block b's eight (sums of at most 255). Each twin
    // gives the same; the fastest the target has is chosen in foldColumns.
    enum class Fold { Lowest, Highest, Sum };
    static void foldColumns(const std::uint8_t* pairs, Fold fold, std::uint8_t* out);
    static void foldColumnsPortable(const std::uint8_t* pairs, Fold fold, std::uint8_t* out);
#if defined(__SSE2__)
    static void foldColumnsSse2(const std::uint8_t* pairs, Fold fold, std::uint8_t* out);
#endif

private:
    // Per block, its darkest pixel, its lightest unsaturated one (0 when none) and its
    // lightest, in rows of levelStride blocks: a row starts with a copy of its first block
    // and ends with copies of its last, so that sixteen neighbours at a time read no
    // block of another row and the edge blocks count once.
    // Scratch levels, written in full before they are read.
    using Scratch = std::vector<std::uint8_t, Common::DefaultInitAllocator<std::uint8_t>>;
    struct Levels {
        // The three levels one after the other, size() blocks each.
        Scratch bytes;
        void resize(std::size_t blocks) { bytes.resize(3 * blocks); }
        std::size_t size() const { return bytes.size() / 3; }
        std::uint8_t* low() { return bytes.data(); }
        std::uint8_t* high() { return bytes.data() + size(); }
        std::uint8_t* highSaturated() { return bytes.data() + 2 * size(); }
    };
    int levelStride = 0;
    Levels blocks;
    // Per block, the levels of the blocks left and right of it and its own.
    Levels across;
    Scratch thresholds;
    Scratch expanded;
    bool measureBlocks(const Image::GrayView& frame, int x0, int y0, int x1, int y1, int bh);
    void padBlockRows(int bw, int bh);
    void widenAcross(int bw, int bh);
    void thresholdBlocks(int bw, int bh, int blockContrast, int windowThreshold);
    void classify(const Image::GrayView& frame, int x0, int y0, int x1, int y1, bool inverted, std::uint8_t* mono);
    // The latest window and, per pixel of it, whether a glare is near.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool glare = false;
    std::vector<std::uint8_t> nearGlare;
};

}  // namespace Barcode
}  // namespace AztecCore
