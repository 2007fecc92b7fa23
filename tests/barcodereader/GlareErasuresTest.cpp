// Symbols read through a glare's washed-out modules as erasures, and through their own
// outline where the glare over the bull's-eye left its corners off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "barcodereader/GlareFrames.h"
#include "core/barcode/GlareErasures.h"
#include "core/image/GrayBuf.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::GlareErasures;
using AztecCore::Barcode::ModuleGrid;

using kavtest::GlareFrame;

class GlareOverSymbol : public ::testing::TestWithParam<GlareFrame> {};

// Each of these frames failed before: the disc saturates more data codewords than the
// check words repair as errors, or it lies over the bull's-eye, whose corners it pulled a
// module or two off the symbol, so that the grid sampled beside the modules.
TEST_P(GlareOverSymbol, CameraFrameReads) {
    EXPECT_TRUE(kavtest::readsItsPayload(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Discs, GlareOverSymbol,
    ::testing::Values(GlareFrame{"CompactOneLayerDataErased", 1, 20.0, 0.20, 45.0, 0.3},
                      GlareFrame{"FullRangeThreeLayersDataErased", 7, 20.0, 0.15, 0.0, 0.2},
                      GlareFrame{"CompactFourLayersTurnedOutline", 4, 110.0, 0.10, 270.0, 0.1},
                      GlareFrame{"CompactThreeLayersOutline", 3, 20.0, 0.15, 90.0, 0.3},
                      GlareFrame{"CompactFourLayersOutline", 4, 20.0, 0.15, 315.0, 0.2}),
    [](const ::testing::TestParamInfo<GlareFrame>& info) { return info.param.name; });

GlareErasures::GreyGrid greyGrid(std::size_t side, std::uint32_t value) {
    return GlareErasures::GreyGrid(side, std::vector<std::uint32_t>(side, value));
}

// Only saturated modules of the symbol count, and their reach widens them by rows,
// columns and diagonals; in even light nothing is washed out.
TEST(WashedOut, SaturatedModulesAndTheirRims) {
    GlareErasures::GreyGrid grey = greyGrid(12, 200);
    EXPECT_FALSE(GlareErasures::anySaturated(grey, 1, 9));
    grey[0][0] = 255;  // outside the symbol at o = 1
    EXPECT_FALSE(GlareErasures::anySaturated(grey, 1, 9));
    grey[5][6] = 250;
    EXPECT_TRUE(GlareErasures::anySaturated(grey, 1, 9));
    const ModuleGrid exact = GlareErasures::washedOut(grey, 1, 9, 0);
    const ModuleGrid wide = GlareErasures::washedOut(grey, 1, 9, 1);
    ASSERT_EQ(exact.size(), 9u);
    ASSERT_EQ(wide.size(), 9u);
    int exactCount = 0;
    int wideCount = 0;
    for (std::size_t x = 0; x < 9; ++x)
        for (std::size_t y = 0; y < 9; ++y) {
            exactCount += exact[x][y] ? 1 : 0;
            wideCount += wide[x][y] ? 1 : 0;
        }
    EXPECT_EQ(exactCount, 1);
    EXPECT_TRUE(exact[4][5]);
    EXPECT_EQ(wideCount, 9);
    EXPECT_TRUE(wide[3][4] && wide[5][6] && wide[3][6] && wide[5][4]);
    // A grid that does not hold the symbol gives nothing.
    EXPECT_FALSE(GlareErasures::anySaturated(grey, 4, 9));
    EXPECT_TRUE(GlareErasures::washedOut(grey, 4, 9, 1).empty());
    EXPECT_FALSE(GlareErasures::anySaturated(GlareErasures::GreyGrid{}, 0, 1));
}

}  // namespace
