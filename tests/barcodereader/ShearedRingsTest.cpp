// The corners of a steeply tilted bull's-eye seeded from its rings' changes along rays:
// the rings come out as sheared parallelograms that the ring fill's tests refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ShearedRings.h"
#include "core/image/GrayBuf.h"
#include "core/math/LinearAlgebra.h"
#include "core/math/Transformation.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ShearedRings;
using AztecCore::Math::PointF;

// The centres of the outer light ring's corner modules in the reader's pixel coordinates
// (pixel centres at whole numbers).
std::array<PointF, 4> trueCorners(const kavtest::ZintSymbol& symbol, const kavtest::Frame& frame) {
    const double s = symbol.size;
    const auto& c = frame.symbolCorners;
    const auto mapping = AztecCore::Math::LinearAlgebra::calc4PointsTransformation(
        PointF(0, 0), PointF(s, 0), PointF(s, s), PointF(0, s), PointF(c[0].x, c[0].y), PointF(c[1].x, c[1].y),
        PointF(c[2].x, c[2].y), PointF(c[3].x, c[3].y));
    const double k = symbol.compact ? 3.0 : 5.0;
    const PointF modules[4] = {PointF(s / 2 - k, s / 2 - k), PointF(s / 2 + k, s / 2 - k),
                               PointF(s / 2 + k, s / 2 + k), PointF(s / 2 - k, s / 2 + k)};
    std::array<PointF, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) {
        mapping.transform(&modules[i], &corners[i]);
        corners[i] = PointF(corners[i].x - 0.5, corners[i].y - 0.5);
    }
    return corners;
}

struct Tilt {
    const char* name;
    int zintSize;
    double rotation;
    double tiltX;
    double tiltY;
};

void PrintTo(const Tilt& t, std::ostream* os) { *os << t.name; }

kavtest::Frame render(const kavtest::ZintSymbol& symbol, const Tilt& t) {
    kavtest::FrameOptions o;
    o.moduleSize = 4.0;
    o.rotation = t.rotation;
    o.tiltX = t.tiltX;
    o.tiltY = t.tiltY;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 5;
    return kavtest::renderFrame(symbol, o);
}

// The seeds of the frame's centre search at its middle.
ShearedRings::Seeds seedsAtMiddle(BarCodeReader& reader, const kavtest::Frame& frame, BarCode& record) {
    auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
    reader.setGray(image);
    record.center = reader.findSymbolCenter(&record, AztecCore::Math::PointI(frame.width / 2, frame.height / 2));
    return reader.shearedSeeds(record);
}

// Each seeded corner lies near one true corner, each true corner near one seeded one: the
// rings do not tell their turn, so the order may start anywhere.
void expectNear(const std::array<PointF, 4>& seeded, const std::array<PointF, 4>& truth, double tolerance) {
    for (const PointF& t : truth) {
        double nearest = 1e9;
        for (const PointF& s : seeded) nearest = std::min(nearest, s.dist(t));
        EXPECT_LE(nearest, tolerance) << "true corner (" << t.x << ", " << t.y << ")";
    }
}

const Tilt kTilts[] = {
    {"fullrange_50deg", 7, 113.8, -19.5, 46.0},
    {"fullrange_60deg", 14, 41.4, -13.7, 58.4},
    {"compact_60deg", 4, 1.8, -18.8, -57.0},
    {"compact_upright", 2, 20.0, 0.0, 0.0},
};

class ShearedSeed : public ::testing::TestWithParam<Tilt> {};

// The seed of the symbol's own form lies within a module of the true corners: near
// enough for the fit to the rings, which reads the mode ring after it.
TEST_P(ShearedSeed, LiesNearTheTrueCorners) {
    const Tilt& t = GetParam();
    kavtest::AztecOptions options;
    options.size = t.zintSize;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec("tilt " + std::to_string(t.zintSize), options);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    const kavtest::Frame frame = render(symbol, t);
    BarCodeReader reader;
    BarCode record;
    const ShearedRings::Seeds seeds = seedsAtMiddle(reader, frame, record);
    const std::optional<ShearedRings::Seed>& seed = symbol.compact ? seeds.compact : seeds.fullRange;
    ASSERT_TRUE(seed.has_value());
    expectNear(seed->corners, trueCorners(symbol, frame), 4.0);

    ASSERT_TRUE(reader.readShearedBullsEye(record, *seed, symbol.compact ? AztecCore::Barcode::Compact
                                                                         : AztecCore::Barcode::FullRange));
    expectNear(record.corners, trueCorners(symbol, frame), 1.0);
    EXPECT_EQ(record.getL(), symbol.layers);
}

INSTANTIATE_TEST_SUITE_P(Symbols, ShearedSeed, ::testing::ValuesIn(kTilts),
                         [](const auto& info) { return std::string(info.param.name); });

// Without rings round the centre there is no seed: scenes without a symbol stay cheap.
TEST(ShearedSeed, NoneWithoutRings) {
    const kavtest::Frame scenes[] = {kavtest::uniformFrame(320, 240, 128), kavtest::noiseFrame(320, 240, 7),
                                     kavtest::blurredNoiseFrame(320, 240, 3.0, 7), kavtest::officeScene(320, 240, 3)};
    for (const kavtest::Frame& scene : scenes) {
        BarCodeReader reader;
        BarCode record;
        const ShearedRings::Seeds seeds = seedsAtMiddle(reader, scene, record);
        EXPECT_FALSE(seeds.fullRange.has_value());
        EXPECT_FALSE(seeds.compact.has_value());
    }
}

// At most two seeds per frame are fitted, however many the search brings.
TEST(ShearedSeed, FitsAreBoundedPerFrame) {
    const Tilt& t = kTilts[0];
    kavtest::AztecOptions options;
    options.size = t.zintSize;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec("tilt " + std::to_string(t.zintSize), options);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    const kavtest::Frame frame = render(symbol, t);
    BarCodeReader reader;
    BarCode record;
    const ShearedRings::Seeds seeds = seedsAtMiddle(reader, frame, record);
    ASSERT_TRUE(seeds.fullRange.has_value());
    ShearedRings::Seed off = *seeds.fullRange;
    for (PointF& c : off.corners) c = PointF(c.x + 40.0, c.y);  // no rings there
    EXPECT_FALSE(reader.readShearedBullsEye(record, off, AztecCore::Barcode::FullRange));
    EXPECT_FALSE(reader.readShearedBullsEye(record, off, AztecCore::Barcode::FullRange));
    EXPECT_FALSE(reader.readShearedBullsEye(record, *seeds.fullRange, AztecCore::Barcode::FullRange));
    // A new frame brings a new budget.
    BarCode again;
    const ShearedRings::Seeds fresh = seedsAtMiddle(reader, frame, again);
    ASSERT_TRUE(fresh.fullRange.has_value());
    EXPECT_TRUE(reader.readShearedBullsEye(again, *fresh.fullRange, AztecCore::Barcode::FullRange));
}

}  // namespace
