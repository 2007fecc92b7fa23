#include "core/barcode/ModeRing.h"

#include <algorithm>
#include <limits>

#include "core/barcode/AztecDecoder.h"

namespace AztecCore {
namespace Barcode {

namespace {

// A mode message with more data codewords than its layers hold is no mode ring (the
// margin of a small compact symbol can pass for a full-range one, and check words can
// match by chance); the search goes on as if it had not been read.
bool dataFitsLayers(const BarCode& barcode) { return barcode.dataCodewords <= barcode.C_w(); }

}  // namespace

void ModeRing::bits(const std::vector<std::uint32_t>& samples, float fraction, Common::BitCyclicArray& bits) {
    if (samples.empty()) return;
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const double f = fraction;
    const double t = static_cast<double>(*lo) * (1.0 - f) + static_cast<double>(*hi) * f;
    // t lies between two unsigned samples, so it converts without overflow
    // (for fractions within 0 … 1; others are clamped).
    const std::uint32_t threshold =
        static_cast<std::uint32_t>(std::clamp(t, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
    for (std::size_t i = 0; i < samples.size(); ++i) bits.set(static_cast<int>(i), samples[i] < threshold);
}

bool ModeRing::read(BarCode& barcode, const std::vector<std::uint32_t>& samples) {
    Common::BitCyclicArray ring(static_cast<int>(samples.size()));
    for (std::size_t t = 0; t < thresholds.size(); ++t) {
        bits(samples, thresholds[t], ring);
        int corrections = 0;
        if (AztecDecoder::processBullsEyeData(&barcode, &ring, false, corrections) && dataFitsLayers(barcode) &&
            (t < firstOuterThreshold || corrections == 0)) {
            barcode.modeCorrections = corrections;
            return true;
        }
    }
    // No mode message: a compact ring may be a rune, whose ring is all there is.
    if (barcode.subtype == Compact)
        for (float fraction : thresholds) {
            bits(samples, fraction, ring);
            if (AztecDecoder::processRuneRing(&barcode, &ring)) {
                barcode.modeCorrections = 0;
                return true;
            }
        }
    return false;
}

}  // namespace Barcode
}  // namespace AztecCore
