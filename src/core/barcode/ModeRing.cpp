#include "core/barcode/ModeRing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/barcode/AztecDecoder.h"

namespace AztecCore {
namespace Barcode {

namespace {

// A mode message with more data codewords than its layers hold is no mode ring (the
// margin of a small compact symbol can pass for a full-range one, and check words can
// match by chance); the search goes on as if it had not been read.
bool dataFitsLayers(const BarCode& barcode) { return barcode.dataCodewords <= barcode.C_w(); }

// Notes in the record how its mode message was taken.
bool tookMode(BarCode& barcode, int corrections, bool withoutSpare, bool oneCheckOver) {
    barcode.modeCorrections = corrections;
    barcode.modeWithoutSpare = withoutSpare;
    barcode.modeOneCheckOver = oneCheckOver;
    return true;
}

bool taken(const BarCode& barcode, const ModeRing::Acceptance& acceptance) {
    return dataFitsLayers(barcode) && (acceptance.side == 0 || barcode.SS() == acceptance.side);
}

// Each repaired word takes two of the message's check words.
bool noCheckWordSpare(const BarCode& barcode, int corrections) {
    return 2 * corrections >= (barcode.subtype == Compact ? 5 : 6);
}

// A message repaired with no check word to spare is one the data's check words must
// confirm; so is any repaired one when readings are left to the data: tried on so many
// placings and sides, a repair can land on a chance message.
bool confirmedByDataOnly(const BarCode& barcode, int corrections, const ModeRing::Acceptance& acceptance) {
    return noCheckWordSpare(barcode, corrections) || (acceptance.leftToData && corrections > 0);
}

// A message solved around a glare with one check word over its erased and repaired words
// can be another than the one written, naming too many data codewords: the data's own
// check words then pass too (a block of the symbol's code is one of every code with fewer
// check words), so the data must confirm it.
bool solvedWithOneCheckOver(const BarCode& barcode, int erased, int wrong) {
    const int checks = barcode.subtype == Compact ? 5 : 6;
    return checks - erased - 2 * wrong <= 1;
}

// A sample beyond the frame is as light as a pixel can be: taken as it reads, it would
// pull every threshold far above the ring and turn every other sample dark.
std::uint32_t level(std::uint32_t sample) { return std::min<std::uint32_t>(sample, 255); }

std::uint32_t thresholdAt(std::uint32_t lo, std::uint32_t hi, float fraction) {
    const double f = fraction;
    const double t = static_cast<double>(lo) * (1.0 - f) + static_cast<double>(hi) * f;
    // t lies between two samples, so it converts without overflow (for fractions within
    // 0 … 1; others are clamped).
    return static_cast<std::uint32_t>(
        std::clamp(t, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

void thresholdBits(const std::vector<std::uint32_t>& samples, std::uint32_t threshold, Common::BitCyclicArray& bits) {
    if (static_cast<std::size_t>(bits.length()) == samples.size()) {
        bits.setEach([&](std::size_t i) { return level(samples[i]) < threshold; });
        return;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) bits.set(static_cast<int>(i), level(samples[i]) < threshold);
}

void thresholdBits(const std::vector<std::uint32_t>& samples, std::uint32_t lo, std::uint32_t hi, float fraction,
                   Common::BitCyclicArray& bits) {
    thresholdBits(samples, thresholdAt(lo, hi, fraction), bits);
}

// The levels of the samples at the ring's corner marks: the one before, at and after each
// side's start, as the decoder reads them (top-left, top-right, bottom-right, bottom-left).
// Empty for a ring too short to have sides.
struct CornerLevels {
    bool sided = false;
    std::array<std::array<std::uint32_t, 3>, 4> level{};
};

CornerLevels cornerLevels(const std::vector<std::uint32_t>& samples) {
    CornerLevels c;
    const std::size_t n = samples.size();
    if (n < 4) return c;
    c.sided = true;
    const std::size_t side = n / 4;
    for (std::size_t corner = 0; corner < 4; ++corner) {
        const std::size_t start = corner * side;
        c.level[corner] = {level(samples[start == 0 ? n - 1 : start - 1]), level(samples[start]),
                           level(samples[start + 1 < n ? start + 1 : 0])};
    }
    return c;
}

// Whether the ring's bits at the threshold would give an orientation: its corner marks
// alone. Most thresholds of a ring that holds no mode message fail here, and the decoder
// then sets nothing in the record (mode message and rune alike), so the whole ring need
// not be made.
bool cornersOrient(const CornerLevels& corners, std::uint32_t threshold) {
    if (!corners.sided) return false;
    std::array<int, 4> dark{};
    for (std::size_t c = 0; c < 4; ++c)
        for (std::uint32_t l : corners.level[c]) dark[c] += l < threshold ? 1 : 0;
    return AztecDecoder::cornerMarksOrient(dark);
}

struct Extremes {
    std::uint32_t lo = 255;
    std::uint32_t hi = 0;
};

Extremes extremesOf(const std::vector<std::uint32_t>& samples) {
    Extremes e;
    for (std::uint32_t s : samples) {
        e.lo = std::min(e.lo, level(s));
        e.hi = std::max(e.hi, level(s));
    }
    return e;
}

}  // namespace

void ModeRing::bits(const std::vector<std::uint32_t>& samples, float fraction, Common::BitCyclicArray& bits) {
    if (samples.empty()) return;
    const Extremes e = extremesOf(samples);
    thresholdBits(samples, e.lo, e.hi, fraction, bits);
}

// The extremes of the ring without its saturated samples (a glare, the frame's outside),
// which read light at any threshold; false unless most samples are unsaturated and differ.
// Left to the data to confirm, a ring half washed out still has its extremes in the other half.
bool ModeRing::unsaturatedExtremes(const std::vector<std::uint32_t>& samples, std::uint32_t& lo, std::uint32_t& hi,
                                   bool halfWillDo) {
    lo = 255;
    hi = 0;
    std::size_t unsaturated = 0;
    bool saturatedSeen = false;
    for (std::uint32_t s : samples) {
        if (level(s) >= saturated) {
            saturatedSeen = true;
            continue;
        }
        ++unsaturated;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    const bool enough = halfWillDo ? 2 * unsaturated >= samples.size() : 2 * unsaturated > samples.size();
    return saturatedSeen && enough && hi > lo;
}

bool ModeRing::read(BarCode& barcode, const std::vector<std::uint32_t>& samples) {
    return read(barcode, samples, Acceptance{});
}

bool ModeRing::read(BarCode& barcode, const std::vector<std::uint32_t>& samples, const Acceptance& acceptance) {
    Common::BitCyclicArray ring(static_cast<int>(samples.size()));
    // The extremes are the same at every threshold.
    const Extremes e = extremesOf(samples);
    // A ring that holds a mode message mostly reads at the first threshold: the corner
    // marks are looked at from the second on.
    CornerLevels corners;
    for (std::size_t t = 0; t < thresholds.size(); ++t) {
        const std::uint32_t threshold = thresholdAt(e.lo, e.hi, thresholds[t]);
        if (t == 1) corners = cornerLevels(samples);
        if (t > 0 && !cornersOrient(corners, threshold)) continue;
        thresholdBits(samples, threshold, ring);
        int corrections = 0;
        if (AztecDecoder::processBullsEyeData(&barcode, &ring, false, corrections) && taken(barcode, acceptance) &&
            (t < firstOuterThreshold || corrections == 0)) {
            return tookMode(barcode, corrections, confirmedByDataOnly(barcode, corrections, acceptance), false);
        }
    }
    // No mode message: a compact ring may be a rune, whose ring is all there is.
    if (barcode.subtype == Compact && acceptance.side == 0)
        for (float fraction : thresholds) {
            const std::uint32_t threshold = thresholdAt(e.lo, e.hi, fraction);
            if (!corners.sided) corners = cornerLevels(samples);
            if (!cornersOrient(corners, threshold)) continue;
            thresholdBits(samples, threshold, ring);
            if (AztecDecoder::processRuneRing(&barcode, &ring)) {
                return tookMode(barcode, 0, false, false);
            }
        }
    // A glare over part of the ring lifts its lightest sample above the light modules:
    // without the saturated samples a dim ring keeps its middle.
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    if (!unsaturatedExtremes(samples, lo, hi, acceptance.leftToData)) return false;
    for (std::size_t t = 0; t < firstOuterThreshold; ++t) {
        thresholdBits(samples, lo, hi, thresholds[t], ring);
        int corrections = 0;
        if (AztecDecoder::processBullsEyeData(&barcode, &ring, false, corrections) && taken(barcode, acceptance)) {
            return tookMode(barcode, corrections, confirmedByDataOnly(barcode, corrections, acceptance), false);
        }
    }
    return readAroundGlare(barcode, samples, lo, hi, acceptance);
}

// What a glare washed out is unknown, not light: the saturated samples, and failing
// that their neighbours on the ring too (the glare's rim lifts dark modules past the
// middle), are left to the mode message's check words to fill in.
bool ModeRing::readAroundGlare(BarCode& barcode, const std::vector<std::uint32_t>& samples, std::uint32_t lo,
                               std::uint32_t hi, const Acceptance& acceptance) {
    // Beyond the frame there is no glare: such samples stay light as they read.
    const int n = static_cast<int>(samples.size());
    Common::BitCyclicArray unknown(n);
    bool glare = false;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = samples[static_cast<std::size_t>(i)];
        unknown.set(i, s >= saturated && s <= 255);
        glare = glare || unknown.get(i);
    }
    if (!glare) return false;
    Common::BitCyclicArray wider(n);
    for (int i = 0; i < n; ++i) wider.set(i, unknown.get(i - 1) || unknown.get(i) || unknown.get(i + 1));
    // Erasures alone first, the saturated samples and then their neighbours; then the
    // same with known words read wrong too (a rim the widening missed or overshot).
    for (int wrongWords : {0, kGlareWrongWords})
        for (const Common::BitCyclicArray* open : {&unknown, &wider})
            if (solveAroundGlare(barcode, samples, lo, hi, *open, wrongWords, acceptance)) return true;
    if (!acceptance.leftToData) return false;
    // Last, samples that the glare's rim lifted to the middle of the extremes are unknown too.
    Common::BitCyclicArray doubtful(n);
    const std::uint32_t quarter = (hi - lo) / 4;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = level(samples[static_cast<std::size_t>(i)]);
        doubtful.set(i, unknown.get(i) || (s > lo + quarter && s < hi - quarter));
    }
    for (const Common::BitCyclicArray* open : {&unknown, &wider, &doubtful})
        if (solveLeavingDataToConfirm(barcode, samples, lo, hi, *open, acceptance)) return true;
    return false;
}

bool ModeRing::solveLeavingDataToConfirm(BarCode& barcode, const std::vector<std::uint32_t>& samples,
                                         std::uint32_t lo, std::uint32_t hi, const Common::BitCyclicArray& unknown,
                                         const Acceptance& acceptance) {
    Common::BitCyclicArray ring(unknown.length());
    for (std::size_t t = 0; t < glareThresholds; ++t) {
        thresholdBits(samples, lo, hi, thresholds[t], ring);
        int erased = 0;
        if (AztecDecoder::processBullsEyeDataLeftToData(&barcode, ring, unknown, erased) && taken(barcode, acceptance)) {
            return tookMode(barcode, erased, true, false);
        }
    }
    return false;
}

bool ModeRing::solveAroundGlare(BarCode& barcode, const std::vector<std::uint32_t>& samples, std::uint32_t lo,
                                std::uint32_t hi, const Common::BitCyclicArray& unknown, int wrongWords,
                                const Acceptance& acceptance) {
    Common::BitCyclicArray ring(unknown.length());
    for (std::size_t t = 0; t < glareThresholds; ++t) {
        thresholdBits(samples, lo, hi, thresholds[t], ring);
        int erased = 0;
        int wrong = 0;
        if (AztecDecoder::processBullsEyeDataWithUnknown(&barcode, ring, unknown, wrongWords, erased, wrong) &&
            taken(barcode, acceptance)) {
            // Tried on so many placings and sides, a message solved with a check word or two
            // to spare can be a chance one too.
            return tookMode(barcode, erased + wrong, acceptance.leftToData,
                            solvedWithOneCheckOver(barcode, erased, wrong));
        }
    }
    return false;
}

}  // namespace Barcode
}  // namespace AztecCore
