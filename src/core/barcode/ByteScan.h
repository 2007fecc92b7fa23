#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image/GrayView.h"

namespace AztecCore {
namespace Barcode {

// The byte-level scans of the reader: the grey range of a window, quantising it into
// the four-level image, and the scans of the binarised image for pixels of a class
// (light is a value of 128 or more, dark below) and for class changes.
//
// Each scan has a plain scalar twin that defines it and faster twins of the same
// signature that give the same results; the unsuffixed operation is the fastest twin
// this build has, chosen in one place. Tests call every twin.
class ByteScan {
public:
    struct GreyRange {
        std::uint8_t minimum;
        std::uint8_t maximum;
    };
    // With inverted set the levels are those of 255 - v: light symbols on dark read as
    // dark ones on light.
    struct Thresholds {
        std::uint32_t low;
        std::uint32_t mid;
        std::uint32_t high;
        bool inverted = false;
    };
    // Positions of class changes along a line.
    using Changes = std::array<std::int64_t, 6>;

    // Darkest and lightest pixel of columns x0 … x1 of rows y0 … y1 (inclusive), a
    // non-empty window inside the image.
    static GreyRange greyRange(const Image::GrayView& image, int x0, int y0, int x1, int y1);
    static GreyRange greyRangeScalar(const Image::GrayView& image, int x0, int y0, int x1, int y1);
    // Sixteen pixels at a time.
    static GreyRange greyRangeBlocks(const Image::GrayView& image, int x0, int y0, int x1, int y1);

    // Level 255, 170, 85 or 0 of columns [x0, x1) of rows [y0, y1) of the source, the
    // first threshold the pixel reaches of high, mid, low, written to the same pixels of
    // the target (a packed image of the source's width). The window lies inside both.
    static void quantise(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t,
                         std::uint8_t* target);
    static void quantiseScalar(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t,
                               std::uint8_t* target);
    // Sixteen pixels at a time for ordered thresholds, through a table otherwise.
    static void quantiseBlocks(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t,
                               std::uint8_t* target);

    // The first x in [from, to) whose pixel is light (Light) or dark (!Light), or to.
    template <bool Light>
    static std::int64_t findClass(const std::uint8_t* row, std::int64_t from, std::int64_t to);
    template <bool Light>
    static std::int64_t findClassScalar(const std::uint8_t* row, std::int64_t from, std::int64_t to);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight pixels at a time.
    template <bool Light>
    static std::int64_t findClassWords(const std::uint8_t* row, std::int64_t from, std::int64_t to);
#endif
#if defined(__SSE2__)
    // Sixteen pixels at a time.
    template <bool Light>
    static std::int64_t findClassSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to);
#endif

    // The first x in [from, to) whose pixel is not value, or to: the end of a run of
    // one mark.
    static std::int64_t findUnlike(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint8_t value);
    static std::int64_t findUnlikeScalar(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                         std::uint8_t value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight pixels at a time.
    static std::int64_t findUnlikeWords(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                        std::uint8_t value);
#endif
#if defined(__SSE2__)
    // Sixteen pixels at a time.
    static std::int64_t findUnlikeSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                       std::uint8_t value);
#endif

    // The number of pixels in [from, to) whose value is value, and the sums of their x
    // and x²; the sums wrap modulo 2^64 as running sums of 64-bit terms do.
    struct ValueSums {
        std::uint64_t count = 0;
        std::uint64_t sumX = 0;
        std::uint64_t sumXX = 0;
    };
    static ValueSums valueSums(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint8_t value);
    static ValueSums valueSumsScalar(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint8_t value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight pixels at a time, skipping words without the value.
    static ValueSums valueSumsWords(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint8_t value);
#endif
#if defined(__SSE2__)
    // Sixteen pixels at a time, the offsets and their squares summed by byte sums.
    static ValueSums valueSumsSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint8_t value);
#endif

    // The positions in [from, to) where a run of pixels of the class (light: Light)
    // begins (from counts when its pixel is of the class), in ascending order. row is
    // a row's first pixel: the pixels before from may be read too.
    template <bool Light>
    static void runStarts(const std::uint8_t* row, std::int64_t from, std::int64_t to, std::vector<std::int32_t>& out);
    // Run by run, through findClass.
    template <bool Light>
    static void runStartsByFinds(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                                 std::vector<std::int32_t>& out);
#if defined(__SSE2__)
    // Sixteen pixels' classes at a time as a bit mask.
    template <bool Light>
    static void runStartsSse2(const std::uint8_t* row, std::int64_t from, std::int64_t to,
                              std::vector<std::int32_t>& out);
#endif

    // The run starts of runStarts on two rows at once, one list in ascending x with the
    // row above before the row below at equal x: 2·x for a start above, 2·x + 1 below
    // (x below 2^31).
    // above and below are the rows' first pixels, null for a row not looked at.
    template <bool Light>
    static void neighbourRunStarts(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                   std::int64_t to, std::vector<std::uint32_t>& out);
    template <bool Light>
    static void neighbourRunStartsScalar(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                         std::int64_t to, std::vector<std::uint32_t>& out);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight pixels' classes at a time as a bit mask.
    template <bool Light>
    static void neighbourRunStartsWords(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                        std::int64_t to, std::vector<std::uint32_t>& out);
#endif
#if defined(__SSE2__)
    // Sixteen pixels' classes at a time as a bit mask.
    template <bool Light>
    static void neighbourRunStartsSse2(const std::uint8_t* above, const std::uint8_t* below, std::int64_t from,
                                       std::int64_t to, std::vector<std::uint32_t>& out);
#endif

    // Walks the pixels first, first + step, … up to last (inclusive; step ±1) of a line
    // of n pixels spaced stride bytes apart, and writes to found[0], found[1], … (up to
    // six, the rest left as they are) the positions whose class differs from the pixel's
    // before it; the pixel before the first is first - step, light beyond the line.
    // Both ends lie inside the line.
    static void recordChanges(const std::uint8_t* line, std::int64_t n, std::ptrdiff_t stride, std::int64_t first,
                              std::int64_t last, int step, Changes& found);
    static void recordChangesScalar(const std::uint8_t* line, std::int64_t n, std::ptrdiff_t stride,
                                    std::int64_t first, std::int64_t last, int step, Changes& found);
    // Rows (stride 1) skip eight equal pixels at once.
    static void recordChangesWords(const std::uint8_t* line, std::int64_t n, std::ptrdiff_t stride,
                                   std::int64_t first, std::int64_t last, int step, Changes& found);
};

}  // namespace Barcode
}  // namespace AztecCore
