#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/barcode/BullsEyeCandidate.h"
#include "core/barcode/RowBinariser.h"
#include "core/barcode/RowPatterns.h"
#include "core/image/GrayView.h"

namespace AztecCore {
namespace Barcode {

// Finds bull's-eye candidates anywhere in an 8-bit grey frame, cheaply enough to run on
// every camera frame.
//
// A line through the centre of a bull's-eye, at any angle, crosses a row of dark and light
// runs of about equal length: one module each (or √2 modules' worth at 45°), the centre run
// included; perspective and blur change the ratios only a little. A row a little above or
// below the centre shows the same runs around a shorter or longer centre run (the central
// module cut off its centre, or the first ring cut as a chord of three modules).
//
// 1. Every third row is binarised with hysteresis: around the mean of each 16-pixel block
//    and its two neighbours, with a band of an eighth of their grey range (and no less than
//    the frame's noise, estimated from its flattest blocks). Lighting gradients and glare
//    move the mean along; stretches of too little contrast make no runs at all.
// 2. Runs that read "outer, two equal, centre, two equal, outer" around a centre run of up
//    to three and a half times their length, with steep edges, are a row hit.
// 3. A hit is confirmed along the column through its centre, then along the row and the
//    column through the improved centre (twice, as a chord of a turned square has its
//    middle off the centre) and finally along both diagonals: each must show the centre run
//    between at least three equal runs on either side (or, where blur has filled a small
//    centre module in, a run of three in the first ring's colour between two equal runs on
//    either side), with edges placed to a fraction of a pixel at the midpoint of the
//    pattern's own dark and light levels. The centre is the least-squares point of the four
//    lines' estimates.
// 4. What is not square enough (the module widths along the four lines further apart than
//    a tilt of 50° makes them), finer than 1.5 px per module, or whose lines disagree on
//    the centre's colour, is dropped.
// Hits are confirmed nearest to the frame's centre first, at most maxConfirmations of them;
// hits at a bull's-eye already confirmed are not confirmed again.
//
// The scan keeps no state from one frame to the next; its row buffers are reused, so that
// nothing is allocated per row. One scanner serves one thread at a time.
class BullsEyeScanner {
public:
    static constexpr std::size_t defaultMaxCandidates = 16;
    // Frames wider or higher than this are refused.
    static constexpr int maxSide = 16384;
    // Modules of 2 to about 16 pixels are found: the scan lines are this many rows apart,
    // less than the three modules' height of the rows that see a row hit.
    static constexpr int rowStep = 3;
    // At most this many row hits are confirmed in one frame, so that a frame full of
    // small print costs a bounded time.
    static constexpr int maxConfirmations = 256;

    // The row kernels are the fastest this build has (the row binariser's and the row
    // test's vector kernels where there are); the plain ones give the same candidates and
    // serve as their reference.
    explicit BullsEyeScanner(std::size_t maxCandidates = defaultMaxCandidates,
                             RowBinariser::Kernel kernel = RowPatterns::fastest());

    // Bull's-eye candidates in the frame of `width` x `height` pixels whose rows start
    // `stride` bytes apart, at most maxCandidates: when more were confirmed, those of the
    // highest score are kept. They come nearest to the frame centre first; no two lie at the
    // same bull's-eye. A null frame, a size below 1 or above maxSide, or a stride below the
    // width gives no candidate. Only the `width` pixels of each row are read, never more
    // than width + stride * (height - 1) bytes. The view's form scans the frame it shows.
    std::vector<BullsEyeCandidate> scan(const std::uint8_t* pixels, int width, int height,
                                        std::size_t stride);
    std::vector<BullsEyeCandidate> scan(const Image::GrayView& frame);

private:
    // Duplicates merged, cut to maxCandidates by score, nearest to the frame centre first.
    std::vector<BullsEyeCandidate> ranked(std::vector<BullsEyeCandidate> found, int width,
                                          int height) const;

    std::size_t maxCandidates_;
    RowBinariser::Kernel kernel_;
    // Per row: grey statistics of each 16-pixel block, the blocks' binarisation bands and
    // the positions where the binarised row changes colour, and the runs that read a row hit.
    std::vector<std::uint8_t> blockMean_;
    std::vector<std::uint8_t> blockMin_;
    std::vector<std::uint8_t> blockMax_;
    std::vector<std::uint8_t> bandLow_;
    std::vector<std::uint8_t> bandHigh_;
    std::vector<std::int32_t> changes_;
    std::vector<std::int32_t> patterns_;
};

}  // namespace Barcode
}  // namespace AztecCore
