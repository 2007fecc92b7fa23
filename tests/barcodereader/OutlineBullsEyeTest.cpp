// A bull's-eye that a glare washed out nearly whole, placed by the symbol's outline, its
// mode message solved from every check word and left to the data to confirm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "barcodereader/GlareFrames.h"
#include "core/barcode/OutlineBullsEye.h"
#include "core/image/GrayView.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::GlareBullsEye;
using AztecCore::Barcode::OutlineBullsEye;
using AztecCore::Image::GrayView;
using AztecCore::Math::PointF;
using kavtest::GlareFrame;

constexpr double kPi = 3.14159265358979323846;

GrayView viewOf(const kavtest::Frame& f) {
    return GrayView(f.pixels.data(), f.width, f.height, static_cast<std::size_t>(f.width));
}

// The central module's centre as the outline puts it (pixel x covers x … x + 1).
PointF trueCentre(const kavtest::Frame& f) {
    const auto& c = f.symbolCorners;
    return PointF((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0);
}

int sideOf(const GlareFrame& g) {
    kavtest::AztecOptions options;
    options.size = g.zintSize;
    return kavtest::encodeAztec(kavtest::payloadOf(g), options).size;
}

class GlareOverBullsEye : public ::testing::TestWithParam<GlareFrame> {};

// Each of these frames read nothing before: the glare over the bull's-eye left too little
// of its rings for their fit to hold the mode ring within a module, and too few of the
// ring's words for its own check words to vouch for the rest. The two-layer symbol's
// block is also a codeword with one check word more (once in 64 blocks): its message,
// read through the outline with check words to spare, is not left to the data, which
// would refuse it.
TEST_P(GlareOverBullsEye, CameraFrameReads) {
    EXPECT_TRUE(kavtest::readsItsPayload(GetParam()));
}

// A place off by more than a module, with its module size a sixth too small and its turn
// a few degrees off, as the glare search leaves them: among its outline's fits is the
// symbol's own side and form, with the central module where the frame has it.
TEST_P(GlareOverBullsEye, OutlineFitsTheSymbolsOwnSide) {
    const GlareFrame& g = GetParam();
    const kavtest::Frame frame = kavtest::render(g);
    const PointF centre = trueCentre(frame);
    const GlareBullsEye::Place place{PointF(centre.x + 5.0, centre.y - 3.0), (g.rotation + 4.0) * kPi / 180.0,
                                     4.0 * 0.85, 0.0};
    const int side = sideOf(g);
    const AztecSubtype form = g.zintSize <= 4 ? AztecSubtype::Compact : AztecSubtype::FullRange;
    std::optional<OutlineBullsEye::Fit> own;
    for (const OutlineBullsEye::Fit& fit : OutlineBullsEye::fits(viewOf(frame), place))
        if (fit.side == side && fit.form == form) own = fit;
    ASSERT_TRUE(own.has_value());
    EXPECT_NEAR(own->centre.x, centre.x, 0.5);
    EXPECT_NEAR(own->centre.y, centre.y, 0.5);
    // The bull's-eye's corners lie k modules of 4 px along both axes from the centre.
    const double k = form == AztecSubtype::Compact ? 3.0 : 5.0;
    for (const PointF& corner : own->corners) EXPECT_NEAR(corner.dist(own->centre), k * 4.0 * std::sqrt(2.0), 0.8);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, GlareOverBullsEye,
    ::testing::Values(GlareFrame{"CompactOneLayer", 1, 20.0, 0.20, 90.0, 0.1},
                      GlareFrame{"CompactTwoLayersBlockAlsoLonger", 2, 5.0, 0.10, 10.0, 0.0},
                      GlareFrame{"CompactThreeLayers", 3, 20.0, 0.15, 0.0, 0.1},
                      GlareFrame{"CompactFourLayers", 4, 20.0, 0.20, 135.0, 0.2},
                      GlareFrame{"FullRangeFiveLayers", 9, 20.0, 0.15, 45.0, 0.15},
                      GlareFrame{"FullRangeSevenLayers", 11, 20.0, 0.15, 45.0, 0.2}),
    [](const ::testing::TestParamInfo<GlareFrame>& info) { return info.param.name; });

// Under these glares an outline's ring gives a message, repaired in its known words, that
// names more data codewords than were written: the symbol's own block then passes as a
// codeword with its first check words read as data. A message read through an outline is
// left to the data's check words to confirm, which refuse such a block: no wrong payload.
TEST(GlareOverBullsEyeGuard, AMessageTheDataRefutesGivesNoPayload) {
    for (const GlareFrame& g : {GlareFrame{"Turned20", 3, 20.0, 0.20, 225.0, 0.1},
                                GlareFrame{"Turned110", 3, 110.0, 0.20, 225.0, 0.1}}) {
        SCOPED_TRACE(g.name);
        const kavtest::CameraReading reading = kavtest::readCamera(kavtest::render(g));
        EXPECT_TRUE(reading.stage != 2 || reading.payload == kavtest::payloadOf(g)) << reading.status;
    }
}

// Without a symbol round it, or off the frame, a place gives no outline.
TEST(OutlineBullsEyeRefusal, NothingWithoutASymbol) {
    const kavtest::Frame blank = kavtest::uniformFrame(320, 240, 200);
    const GlareBullsEye::Place middle{PointF(160.0, 120.0), 0.0, 4.0, 0.0};
    EXPECT_FALSE(OutlineBullsEye::extent(viewOf(blank), middle).has_value());
    EXPECT_TRUE(OutlineBullsEye::fits(viewOf(blank), middle).empty());
    const kavtest::Frame frame = kavtest::render(GlareFrame{"Edge", 3, 20.0, 0.15, 0.0, 0.1});
    for (const GlareBullsEye::Place& p :
         {GlareBullsEye::Place{PointF(-50.0, 10.0), 0.0, 4.0, 0.0}, GlareBullsEye::Place{PointF(320.0, 240.0), 0.0, 0.5, 0.0},
          GlareBullsEye::Place{PointF(std::nan(""), 240.0), 0.0, 4.0, 0.0},
          GlareBullsEye::Place{PointF(320.0, 240.0), std::nan(""), 4.0, 0.0}}) {
        EXPECT_FALSE(OutlineBullsEye::extent(viewOf(frame), p).has_value());
        EXPECT_TRUE(OutlineBullsEye::fits(viewOf(frame), p).empty());
    }
    EXPECT_TRUE(OutlineBullsEye::sidesAbout(AztecSubtype::Compact, 0.0).empty());
    EXPECT_EQ(OutlineBullsEye::sidesAbout(AztecSubtype::Compact, 20.0), (std::vector<int>{19, 23}));
}

}  // namespace
