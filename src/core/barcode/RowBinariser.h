#pragma once

#include <cstddef>
#include <cstdint>

namespace AztecCore {
namespace Barcode {

// The per-row steps of the bull's-eye scan that touch every pixel: grey statistics of each
// 16-pixel block, a hysteresis band per block from them, and the binarisation of the row
// against those bands; and the pixel searches around them: the frame's noise, a row hit's
// darkest and lightest runs and the steep steps at its edges. Each step has a plain kernel
// and, where the target has SSE2, a vector kernel that gives exactly the same results.
class RowBinariser {
public:
    static constexpr int blockSize = 16;
    // A window (a block and its two neighbours) whose grey range is below this makes no
    // runs: no bull's-eye of a contrast the reader can use lies there, and flat or gently
    // textured areas cost nothing further.
    static constexpr int minRange = 24;
    static constexpr int minBand = 4;

    enum class Kernel { Plain, Vector };
    // The vector kernel where this build has one, otherwise the plain one.
    static Kernel fastest();

    static int blockCount(int width) { return (width + blockSize - 1) / blockSize; }

    // The smallest band that the frame's noise does not cross every few pixels: about twice
    // its standard deviation, from the grey steps between neighbouring pixels (every fourth
    // pixel and its right neighbour, on every 24th row from row 12). A quarter of those
    // steps lie below 0.45 sigma wherever most pixels have a neighbour of their own colour
    // and brightness: on flat surfaces as inside symbols of modules of 2 px and more.
    static int noiseBand(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                         Kernel kernel);

    // Whether a step between neighbouring pixels, |row[x] - row[x - 1]| for some x with
    // from ≤ x ≤ to, is at least `least`; 1 ≤ from and to < width. Reads no pixel outside
    // the row's `width`.
    static bool hasStep(const std::uint8_t* row, int width, int from, int to, int least,
                        Kernel kernel);

    // The darkest and the lightest value of row[begin] … row[end - 1], 0 ≤ begin < end.
    // Reads no pixel before the row's first or from row[end] on.
    static std::uint8_t darkest(const std::uint8_t* row, int begin, int end, Kernel kernel);
    static std::uint8_t lightest(const std::uint8_t* row, int begin, int end, Kernel kernel);

    // Mean (rounded down), darkest and lightest value of every block of the row; the last
    // block holds the pixels left over and may be shorter. Each array holds
    // blockCount(width) entries.
    static void blockStatistics(const std::uint8_t* row, int width, std::uint8_t* mean,
                                std::uint8_t* low, std::uint8_t* high, Kernel kernel);

    // The band of each of `blocks` blocks from the statistics of the block and its two
    // neighbours (an edge block stands in for its missing neighbour): around the window's
    // mean, ((m0 + m1 + m2) * 85) >> 8, half a band of max(minBand, range / 8, noiseBand)
    // on either side, range being the window's lightest minus darkest value. A window of a
    // range below minRange, or not above twice the half band, gets the band 0 … 255, in
    // which nothing changes colour. Returns the number of blocks with a narrower band.
    static int blockBands(int blocks, const std::uint8_t* mean, const std::uint8_t* low,
                          const std::uint8_t* high, int noiseBand, std::uint8_t* bandLow,
                          std::uint8_t* bandHigh, Kernel kernel);

    // The positions where the binarised row changes colour, left to right: a pixel above
    // its block's bandHigh is light, one below bandLow dark, any other keeps the colour of
    // the pixel before it; before the first pixel the row is light. `out` holds room for
    // width entries; returns how many were written.
    static int colourChanges(const std::uint8_t* row, int width, const std::uint8_t* bandLow,
                             const std::uint8_t* bandHigh, std::int32_t* out, Kernel kernel);
};

}  // namespace Barcode
}  // namespace AztecCore
