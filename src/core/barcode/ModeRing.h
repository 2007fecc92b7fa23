#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/common/BitCyclicArray.h"

namespace AztecCore {
namespace Barcode {

// The mode-message ring read from its samples (one per ring module, clockwise from the
// top-left corner): bits at thresholds between the samples' extremes, handed to the
// mode-message decoder until it accepts one, and failing that, for a compact ring, read
// as a rune.
class ModeRing {
public:
    // Tried in this order.
    static constexpr std::array<float, 11> thresholds = {0.5f, 0.45f, 0.55f, 0.4f, 0.6f, 0.3f,
                                                         0.7f, 0.2f,  0.8f,  0.1f, 0.9f};
    // From 0.2 on, a ring reads dark or light far from the middle of its extremes: a mode
    // message read there is taken only when it needs no repair. (At 0.3 and 0.7 repaired
    // messages are still right more often than not.)
    static constexpr std::size_t firstOuterThreshold = 7;

    // Samples from this level on are saturated (a glare, or beyond the frame).
    static constexpr std::uint32_t saturated = 250;

    // One bit per sample: dark when below min + (max - min) * fraction. A sample beyond
    // the frame counts as 255, the lightest a pixel can be.
    static void bits(const std::vector<std::uint32_t>& samples, float fraction, Common::BitCyclicArray& bits);
    // What a reading takes besides the messages its own check words vouch for. Under a
    // glare over most of the bull's-eye its ring's words can take every check word to
    // solve (leftToData): then only the data's check words can confirm the message, and
    // every message such a reading solves around the glare is marked for them to confirm
    // (modeWithoutSpare), as is one repaired with no check word to spare.
    // A ring placed by a symbol's outline of `side` modules (side > 0) gives only a
    // message of that side: placed for another side, it is sampled beside its modules.
    struct Acceptance {
        bool leftToData = false;
        int side = 0;
    };

    // Fills the record from the first accepted reading (orientation, layers, data
    // codewords, the words repaired); false when none is accepted. Last come the inner
    // thresholds between the extremes of the unsaturated samples, when some are saturated.
    static bool read(BarCode& barcode, const std::vector<std::uint32_t>& samples);
    static bool read(BarCode& barcode, const std::vector<std::uint32_t>& samples, const Acceptance& acceptance);
    // Under a glare the inner thresholds between the unsaturated extremes, with the
    // saturated samples (and then their neighbours) as unknown bits.
    static constexpr std::size_t glareThresholds = 5;
    static bool readAroundGlare(BarCode& barcode, const std::vector<std::uint32_t>& samples, std::uint32_t lo,
                                std::uint32_t hi, const Acceptance& acceptance);
    // Known words a glare's ring may have read wrong besides its unknown ones.
    static constexpr int kGlareWrongWords = 2;
    // One pass of readAroundGlare: the given bits unknown, up to wrongWords known ones wrong.
    // A message solved with one check word over its erased and repaired words is marked for
    // the data to confirm too (modeOneCheckOver).
    static bool solveAroundGlare(BarCode& barcode, const std::vector<std::uint32_t>& samples, std::uint32_t lo,
                                 std::uint32_t hi, const Common::BitCyclicArray& unknown, int wrongWords,
                                 const Acceptance& acceptance);
    // The last pass with leftToData: the unknown bits' words solved by as many check words,
    // none left over (AztecDecoder::processBullsEyeDataLeftToData); the record is marked
    // modeWithoutSpare.
    static bool solveLeavingDataToConfirm(BarCode& barcode, const std::vector<std::uint32_t>& samples,
                                          std::uint32_t lo, std::uint32_t hi, const Common::BitCyclicArray& unknown,
                                          const Acceptance& acceptance);
    static bool unsaturatedExtremes(const std::vector<std::uint32_t>& samples, std::uint32_t& lo, std::uint32_t& hi,
                                    bool halfWillDo);
};

}  // namespace Barcode
}  // namespace AztecCore
