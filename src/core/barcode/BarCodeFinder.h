#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/GrayBuf.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

// Proposes the places in a grey photo where an Aztec symbol is likely: areas that are
// dense in dark-light transitions and wide as well as tall. The photo is binarised against
// a threshold per 64 x 64 block, every pixel gets the number of transitions above and below
// it in its column (with the counts of neighbouring columns kept within one of each other,
// so that thin lines of text or single edges cannot build up high counts), and the
// strongest point of each cell of an 8 x 8 grid becomes a candidate.
//
// The finder keeps no state; one finder serves any number of photos. Every image it
// returns is new and owned by the caller.
class BarCodeFinder {
public:
    static constexpr int blockSize = 64;
    static constexpr int gridCells = 8;
    static constexpr std::size_t maxCandidates = 5;
    // The lowest map value (of 0 to 255) that makes a cell maximum a candidate.
    static constexpr uint32_t minCandidateValue = 128;

    // Candidate positions, best first, at most 5; empty when none qualifies or the image is
    // narrower or lower than one block. A null image throws std::invalid_argument.
    std::unique_ptr<std::vector<Math::PointI>> find(Image::GrayBuf* image) const;

    // Two images of one pixel per 64 x 64 block: the dark threshold (low) and the light
    // threshold (high) of each block. Partial blocks at the right and bottom take the
    // thresholds of their left and upper neighbours. A null image, or one narrower or lower
    // than one block, throws std::invalid_argument.
    static void average(Image::GrayBuf* image, std::unique_ptr<Image::GrayBuf>& low,
                        std::unique_ptr<Image::GrayBuf>& high);
    // The binary image: 0 where the pixel is darker than its block's low threshold, else
    // 255. A null or empty image, or a null low image, throws std::invalid_argument.
    std::unique_ptr<Image::GrayBuf> threshold(Image::GrayBuf* image, Image::GrayBuf* low) const;
    // The transition-density map of a binary image, stretched to 0 ... 255. A null or empty
    // image throws std::invalid_argument.
    std::unique_ptr<Image::GrayBuf> isolationMap(Image::GrayBuf* binary) const;
    // The maxima of at least 8 x 8 cells that reach minCandidateValue, best first, at most 5.
    // Empty for a map narrower or lower than 8 pixels. A null map throws
    // std::invalid_argument.
    std::unique_ptr<std::vector<Math::PointI>> findLocalSuppremum(Image::GrayBuf* map) const;
};

} // namespace Barcode
} // namespace AztecCore
