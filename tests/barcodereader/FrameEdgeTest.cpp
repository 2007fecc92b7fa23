// Symbols that end at the frame's edge. A symbol needs no quiet zone, and cut-outs,
// tight crops and generated pictures often have none: beyond the frame must read as
// light to every sampler, or the modules and reference lines near the edge go wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "barcodereader/LocatedReading.h"
#include "barcodereader/ReaderFixtures.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::BarCodeReader;
using AztecCore::Math::PointF;

struct Crop {
    int zintSize;  // 1–4 compact layers, 5–36 full-range 1–32 layers
    int margin;    // modules of quiet zone left in the frame
    double rotation;
    bool mirrored;
};

std::string nameOf(const Crop& c) {
    return "size" + std::to_string(c.zintSize) + "_margin" + std::to_string(c.margin) + "_turn" +
           std::to_string(static_cast<int>(c.rotation)) + (c.mirrored ? "_mirrored" : "");
}

void PrintTo(const Crop& c, std::ostream* os) { *os << nameOf(c); }

// Every compact size and full-range symbols with one and with three reference lines,
// in every quarter turn across the table, some mirrored, one at a slant.
std::vector<Crop> crops() {
    std::vector<Crop> all;
    const int sizes[] = {1, 2, 3, 4, 5, 8, 9, 14};
    int k = 0;
    for (int margin : {0, 1, 2})
        for (int size : sizes) {
            all.push_back({size, margin, 90.0 * (k % 4), k % 3 == 0});
            ++k;
        }
    all.push_back({3, 0, 30.0, false});
    all.push_back({9, 1, 20.0, true});
    return all;
}

class FlushCrop : public ::testing::TestWithParam<Crop> {};

// The bull's-eye is located on the crop padded with light pixels, where the search
// has room; the data are then read from the crop itself.
TEST_P(FlushCrop, ReadsUpToTheFramesEdgeWithoutCorrections) {
    const Crop& c = GetParam();
    kavtest::AztecOptions zint;
    zint.size = c.zintSize;
    const std::string payload = "EDGE " + std::to_string(c.zintSize);
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    kavtest::FrameOptions o;
    o.rotation = c.rotation;
    o.mirrored = c.mirrored;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = static_cast<std::uint32_t>(c.zintSize * 10 + c.margin);
    const kavtest::Frame crop = kavtest::renderFrame(symbol, kavtest::flushCrop(symbol, o, c.margin));
    constexpr int border = 40;
    const kavtest::LocatedReading r =
        kavtest::readFromTwin(kavtest::padded(crop, border, 220), crop, border, border);
    ASSERT_TRUE(r.located);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.payload, payload);
    EXPECT_EQ(r.corrections, 0);
}

INSTANTIATE_TEST_SUITE_P(Margins, FlushCrop, ::testing::ValuesIn(crops()),
                         [](const ::testing::TestParamInfo<Crop>& info) { return nameOf(info.param); });

// A vertical reference line (module column 0, alternating along v) whose filter lines
// run past the frame's top edge: the samples beyond it are light, so the pixels inside
// keep their own contrast and the line is found. 10 pixels per module, the line's
// first module at the frame's top.
TEST(FrameEdge, ReferenceLineFoundWhereTheFilterLeavesTheFrame) {
    kavtest::Canvas canvas(200, 200, 220);
    std::uint32_t state = 777;
    for (int row = 0; row < 20; ++row)
        for (int u = -3; u <= 3; ++u) {
            state = state * 1103515245u + 12345u;
            const bool dark = u == 0 ? row % 2 == 0 : ((state >> 16) & 1) != 0;
            if (dark) canvas.fill(95 + 10 * u, 10 * row, 104 + 10 * u, 10 * row + 9, 20);
        }
    const auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    // Module (u, v) is centred at pixel (100 + 10 u, 5 + 10 v).
    reader.setTransform(PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1), PointF(100, 5), PointF(110, 5),
                        PointF(110, 15), PointF(100, 15));
    for (int v : {0, 2, 5}) {
        EXPECT_NEAR(reader.calcVPhaseFilter(1, v), 0.0, 0.21) << v;
        EXPECT_NEAR(reader.calcVPhaseFilter(-1, v), 0.0, 0.21) << v;
    }
}

}  // namespace
