// Camera frames whose glare leaves a mode message that the ring's check words alone
// cannot vouch for: solved around the glare with one check word over, such a message can
// name too many data codewords, and the data's check words then pass too. Either the data
// confirms the message or nothing is read; a wrong payload never is.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "barcodereader/GlareFrames.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

// A symbol with the given text under a saturated disc, at `distance` symbol sides from
// its centre towards `direction`.
struct GuardedFrame {
    const char* name;
    const char* text;
    int zintSize;
    double moduleSize;
    double rotation;
    double share;
    double direction;  // degrees
    double distance;
    std::uint32_t seed;
};

void PrintTo(const GuardedFrame& g, std::ostream* os) { *os << g.name; }

kavtest::Frame render(const GuardedFrame& g) {
    kavtest::AztecOptions options;
    options.size = g.zintSize;
    kavtest::FrameOptions o;
    o.moduleSize = g.moduleSize;
    o.rotation = g.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = g.seed;
    return kavtest::renderUnderGlare(kavtest::encodeAztec(g.text, options), o, g.share, g.direction, g.distance);
}

class GlareModeGuard : public ::testing::TestWithParam<GuardedFrame> {};

TEST_P(GlareModeGuard, NoWrongPayload) {
    const GuardedFrame& g = GetParam();
    const kavtest::CameraReading reading = kavtest::readCamera(render(g));
    SCOPED_TRACE(reading.status);
    if (reading.stage == 2) {
        EXPECT_EQ(reading.payload, g.text);
    }
}

// A compact symbol of two layers whose message, solved with two words erased and one
// repaired, named one layer and all its codewords data (no check word to refute them);
// and a full-range one of ten layers whose message, five words erased, named twenty data
// codewords too many, which the data's check words passed.
INSTANTIATE_TEST_SUITE_P(
    Frames, GlareModeGuard,
    ::testing::Values(GuardedFrame{"CompactNamedAllCodewordsData", "glare 2", 2, 4.0, 75.0, 0.10, 180.0, 0.1, 86},
                      GuardedFrame{"FullRangeNamedTooManyDataCodewords",
                                   "KAVGLARESAFEKAVGLARESAFEKAVGLARESAFEKAVGLARESAFEKAVGLARESAFEKAVGLARESAFE"
                                   "KAVGLARESAFE",
                                   14, 3.0, 0.0, 0.10, 90.0, 0.2, 1011}),
    [](const ::testing::TestParamInfo<GuardedFrame>& info) { return info.param.name; });

}  // namespace
