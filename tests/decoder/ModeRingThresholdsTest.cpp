// The mode ring's reading passes over the thresholds whose corner marks give no
// orientation without making their rings; the record it leaves must be the one that
// trying every threshold in turn leaves, read or not.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/ModeRing.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::Compact;
using AztecCore::Barcode::ModeRing;
using AztecCore::Common::BitCyclicArray;

// Every threshold in turn, each ring made in full: the reading as it is defined.
bool readAtEveryThreshold(BarCode& record, const std::vector<std::uint32_t>& samples) {
    BitCyclicArray ring(static_cast<int>(samples.size()));
    for (std::size_t t = 0; t < ModeRing::thresholds.size(); ++t) {
        ModeRing::bits(samples, ModeRing::thresholds[t], ring);
        int corrections = 0;
        if (AztecDecoder::processBullsEyeData(&record, &ring, false, corrections) &&
            record.dataCodewords <= record.C_w() && (t < ModeRing::firstOuterThreshold || corrections == 0))
            return true;
    }
    if (record.subtype == Compact)
        for (float fraction : ModeRing::thresholds) {
            ModeRing::bits(samples, fraction, ring);
            if (AztecDecoder::processRuneRing(&record, &ring)) return true;
        }
    return false;
}

// A small generator of its own, so that every platform draws the same rings.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// The symbol's ring in grey: dark modules about `dark`, light ones about `light`, each
// off by up to `spread` either way, so that the thresholds part the samples differently.
// None is saturated: a saturated ring gets readings beyond the thresholds'.
std::vector<std::uint32_t> greyRing(const BitCyclicArray& ring, std::uint32_t dark, std::uint32_t light,
                                    std::uint32_t spread, Lcg& random) {
    constexpr int unsaturated = static_cast<int>(ModeRing::saturated) - 1;
    std::vector<std::uint32_t> samples;
    for (int i = 0; i < ring.length(); ++i) {
        const int base = static_cast<int>(ring.get(i) ? dark : light);
        const int off = static_cast<int>(random.next(2 * spread + 1)) - static_cast<int>(spread);
        samples.push_back(static_cast<std::uint32_t>(std::clamp(base + off, 0, unsaturated)));
    }
    return samples;
}

void expectSameRecord(const BarCode& got, const BarCode& want) {
    EXPECT_EQ(got.rotation, want.rotation);
    EXPECT_EQ(got.mirrored, want.mirrored);
    EXPECT_EQ(got.getL(), want.getL());
    EXPECT_EQ(got.C_w(), want.C_w());
    EXPECT_EQ(got.dataCodewords, want.dataCodewords);
    EXPECT_EQ(got.readerInit, want.readerInit);
    EXPECT_EQ(got.rune, want.rune);
    EXPECT_EQ(got.runeValue, want.runeValue);
}

struct Case {
    std::string name;
    ZintSymbol symbol;
};

std::vector<Case> cases() {
    AztecOptions compact;
    compact.size = 2;
    AztecOptions fullRange;
    fullRange.size = 8;
    return {{"compact", mustEncode(bytes("KAV-0042-ticket"), compact)},
            {"full-range", mustEncode(bytes("A full-range symbol for the ring's thresholds"), fullRange)},
            {"rune", encodeAztecRune(173)}};
}

// Rings from clean to so spread that dark and light modules overlap (most readings then
// fail, with whatever orientation and counts their last tried threshold gave), in every
// orientation: read or refused, the record is the same as trying every threshold gives.
TEST(ModeRingThresholds, SameRecordAsTryingEveryThreshold) {
    int read = 0;
    int refused = 0;
    for (const Case& c : cases()) {
        ASSERT_TRUE(c.symbol.ok()) << c.name;
        for (const Orientation& orientation : allOrientations()) {
            const BitCyclicArray ring = sampleRing(c.symbol, orientation);
            Lcg random{static_cast<std::uint32_t>(ring.length()) * 7919u};
            for (std::uint32_t spread : {0u, 20u, 45u, 60u, 75u, 90u}) {
                for (int trial = 0; trial < 12; ++trial) {
                    SCOPED_TRACE(c.name + " " + describe(orientation) + " spread " + std::to_string(spread) +
                                 " trial " + std::to_string(trial));
                    const std::vector<std::uint32_t> samples = greyRing(ring, 60, 190, spread, random);
                    BarCode got = recordFor(c.symbol);
                    BarCode want = recordFor(c.symbol);
                    const bool wanted = readAtEveryThreshold(want, samples);
                    ASSERT_EQ(ModeRing::read(got, samples), wanted);
                    expectSameRecord(got, want);
                    (wanted ? read : refused) += 1;
                }
            }
        }
    }
    // Both outcomes were met often.
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 100);
}

// The corner marks orient a ring exactly where the decoder finds an orientation: the
// eight arrangements of three, two, one and no dark marks round the corners.
TEST(ModeRingThresholds, CornerMarksOrientTheEightArrangements) {
    int oriented = 0;
    for (int code = 0; code < 256; ++code) {
        const std::array<int, 4> dark = {code & 3, (code >> 2) & 3, (code >> 4) & 3, (code >> 6) & 3};
        BitCyclicArray ring(40);
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < dark[static_cast<std::size_t>(c)]; ++k) ring.set(10 * c - 1 + k, true);
        BarCode record;
        record.subtype = Compact;
        record.rotation = AztecCore::Barcode::Rot90;
        record.mirrored = true;
        AztecDecoder::processBullsEyeData(&record, &ring, false);
        // Without an orientation the decoder leaves the record as it was.
        const bool set = record.rotation != AztecCore::Barcode::Rot90 || !record.mirrored;
        const bool orients = AztecDecoder::cornerMarksOrient(dark);
        if (!orients) {
            EXPECT_FALSE(set) << code;
        }
        oriented += orients ? 1 : 0;
    }
    EXPECT_EQ(oriented, 8);
}

}  // namespace
