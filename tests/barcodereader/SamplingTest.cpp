/*
 * Checks how the reader turns a grey frame into ring bits, module samples and cut-out images, on
 * small synthetic canvases whose expected values can be worked out by hand. The sampling tests
 * first give the reader a frame with setGray and then a module-to-pixel mapping with setTransform,
 * since getPixel, getModule and getModuleCompact go through both. getSampling exposes the last
 * position sampled, which lets a test pin the order and reach of a walk and not just its result.
 * The ring and cut-out tests set no mapping and work from the corners or box of a BarCode record
 * instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "barcodereader/ReaderFixtures.h"
#include "core/barcode/LatestMapping.h"
#include "core/math/LinearAlgebra.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Common::BitCyclicArray;
using AztecCore::Math::PointF;
using kavtest::Canvas;

// Module (u, v) maps to pixel (offset + scale·u, offset + scale·v).
void setScale(BarCodeReader& reader, double scale, double offset) {
    // The first four points are module positions and the last four their pixels, in matching
    // order, so the unit square lands on a square of side scale.
    reader.setTransform(PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1), PointF(offset, offset),
                        PointF(offset + scale, offset), PointF(offset + scale, offset + scale),
                        PointF(offset, offset + scale));
}

// The threshold is min + fraction × (max − min), truncated: samples 10 and 250 with 0.5 give 130.
// The float 0.45f lies just under 0.45, so 10 + 0.45f × 240 falls just short of 118 and gives 117,
// while 0.55f lies just above and gives 142. Computing the product in float would round the first
// up to 118.
TEST(RingBits, ThresholdsBetweenTheExtremes) {
    const float fractions[] = {0.5f, 0.45f, 0.55f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f, 0.1f, 0.9f};
    const std::uint32_t thresholds[] = {130, 117, 142, 106, 154, 82, 177, 58, 202, 34, 225};
    BarCodeReader reader;
    for (int i = 0; i < 11; ++i) {
        // Probes just below and at the threshold leave the extremes unchanged.
        const std::vector<std::uint32_t> samples = {10, 250, thresholds[i] - 1, thresholds[i]};
        BitCyclicArray bits(4);
        BitCyclicArray* view = &bits;
        reader.grayData2RawData(&samples, view, fractions[i]);
        // A set bit means strictly darker than the threshold; a sample equal to it counts as
        // light.
        EXPECT_TRUE(bits.get(0)) << i;
        EXPECT_FALSE(bits.get(1)) << i;
        EXPECT_TRUE(bits.get(2)) << thresholds[i];
        EXPECT_FALSE(bits.get(3)) << thresholds[i];
    }
}

// With no spread the threshold equals the samples, 77, and none lies below it.
TEST(RingBits, EqualSamplesAreAllLight) {
    BarCodeReader reader;
    const std::vector<std::uint32_t> samples(40, 77);
    BitCyclicArray bits(40);
    // Preset to true, so the check below fails if the call leaves the bits untouched instead of
    // clearing them.
    for (int i = 0; i < 40; ++i) bits.set(i, true);
    BitCyclicArray* view = &bits;
    reader.grayData2RawData(&samples, view, 0.5f);
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(bits.get(i));
    const std::vector<std::uint32_t> none;
    reader.grayData2RawData(&none, view, 0.5f);  // nothing to do
    // Nothing is expected of a null output except that the call returns.
    BitCyclicArray* null = nullptr;
    reader.grayData2RawData(&samples, null, 0.5f);
}

// The latest mapping is kept for the same points, bit for bit; other points, a signed
// zero among them, get their own, and going back finds the first again.
TEST(Sampling, MappingKeptOnlyForTheSamePoints) {
    using AztecCore::Barcode::LatestMapping;
    using AztecCore::Math::LinearAlgebra;
    using AztecCore::Math::Transformation;
    const std::array<PointF, 4> square = {PointF(-3, -3), PointF(3, -3), PointF(3, 3), PointF(-3, 3)};
    // Sets 0 and 1 differ in one coordinate, 140.0 against 140.5; sets 2 and 3 differ only in the
    // signs of two zeros.
    const std::array<std::array<PointF, 4>, 4> corners = {{
        {PointF(100.5, 80.25), PointF(160.0, 90.0), PointF(150.0, 150.0), PointF(95.0, 140.0)},
        {PointF(100.5, 80.25), PointF(160.0, 90.0), PointF(150.0, 150.0), PointF(95.0, 140.5)},
        {PointF(0.0, 0.0), PointF(60.0, 0.0), PointF(60.0, 60.0), PointF(0.0, 60.0)},
        {PointF(-0.0, 0.0), PointF(60.0, 0.0), PointF(60.0, 60.0), PointF(0.0, -0.0)},
    }};
    // Compares bytes because == takes 0.0 and -0.0 as equal and would hide a mapping kept for the
    // wrong points.
    auto same = [](const Transformation& a, const Transformation& b) {
        const double x[8] = {a.c0, a.c1, a.c2, a.c3, a.c4, a.c5, a.c6, a.c7};
        const double y[8] = {b.c0, b.c1, b.c2, b.c3, b.c4, b.c5, b.c6, b.c7};
        return std::memcmp(x, y, sizeof(x)) == 0;
    };
    LatestMapping latest;
    // The order covers an immediate repeat (0, 0 and 3, 3), a change in one coordinate and back
    // (0, 1, 0), and the signed zeros in both directions (2, 3 and 3, 2).
    for (std::size_t k : {0, 0, 1, 0, 2, 3, 3, 2, 1}) {
        const std::array<PointF, 4>& q = corners[k];
        const Transformation fresh = LinearAlgebra::calc4PointsTransformation(square[0], square[1], square[2],
                                                                              square[3], q[0], q[1], q[2], q[3]);
        EXPECT_TRUE(same(latest.of(square[0], square[1], square[2], square[3], q[0], q[1], q[2], q[3]), fresh)) << k;
    }
}

TEST(Sampling, PixelTruncatesTowardZero) {
    Canvas canvas(10, 10, 50);
    canvas.set(0, 0, 77);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    setScale(reader, 1.0, 0.0);
    // Truncation takes (-0.5, -0.9) to pixel (0, 0); rounding down would give (-1, -1), outside
    // the frame.
    EXPECT_EQ(reader.getPixel(-0.5, -0.9), 77u);
    // Beyond the frame: the lightest pixel.
    EXPECT_EQ(reader.getPixel(-1.0, 0.0), 255u);
    EXPECT_EQ(reader.getPixel(9.99, 9.99), 50u);
    EXPECT_EQ(reader.getPixel(10.0, 3.0), 255u);
    // The image position is recorded even when it lies beyond the frame.
    EXPECT_DOUBLE_EQ(reader.getSampling().sampleImagePoint.x, 10.0);
}

TEST(Sampling, DegenerateMappingReadsOutside) {
    Canvas canvas(10, 10, 50);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    const PointF same(3, 3);
    reader.setTransform(same, same, same, same, PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1));
    // Four equal module points define no mapping, so either the canvas level or the outside level
    // is accepted. A position as large as 1e300 must be range-checked before it becomes an int, as
    // that conversion is undefined.
    for (double u : {0.0, 1.0, -7.5, 1e300}) {
        const std::uint32_t v = reader.getPixel(u, u);
        EXPECT_TRUE(v == 50u || v == 255u);
    }
    reader.setTransform(PointF(0, 0), PointF(1, 0), PointF(1, 1), PointF(0, 1), PointF(NAN, 0), PointF(1, 0),
                        PointF(1, 1), PointF(0, INFINITY));
    EXPECT_EQ(reader.getPixel(0.5, 0.5), 255u);
    EXPECT_EQ(reader.getModule(0.5, 0.5), 255u);
}

TEST(Sampling, ModuleIsTheMeanOfAFiveSampleCross) {
    Canvas canvas(40, 40, 200);
    canvas.set(16, 16, 10);
    canvas.set(14, 16, 20);
    canvas.set(18, 16, 30);
    canvas.set(16, 14, 40);
    canvas.set(16, 18, 50);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    setScale(reader, 8.0, 0.0);  // a quarter module is 2 pixels
    // The centre falls on pixel (16, 16) and the arms on the four pixels set 2 away: (10 + 20 + 30
    // + 40 + 50) / 5 = 30.
    EXPECT_EQ(reader.getModule(2.0, 2.0), 30u);
    EXPECT_DOUBLE_EQ(reader.getSampling().samplePoint.y, 2.25);  // the last sample of the cross
    setScale(reader, 20.0, 0.0);  // 0.1 module is 2 pixels
    // 0.8 × 20 is again 16, so the shorter arms of this variant meet the same five pixels.
    EXPECT_EQ(reader.getModuleCompact(0.8, 0.8), 30u);
    // A sample beyond the frame counts as the lightest pixel, so the mean stays a
    // grey level: (255 + 4 × 200) / 5.
    setScale(reader, 8.0, -15.0);  // the left sample falls outside
    EXPECT_EQ(reader.getModule(2.0, 3.75), 211u);
}

TEST(Sampling, RingIsReadClockwiseFromTheTopLeftCorner) {
    Canvas canvas(100, 100, 200);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    record.subtype = AztecCore::Barcode::Compact;
    record.corners = {PointF(20, 20), PointF(80, 20), PointF(80, 80), PointF(20, 80)};  // 10 px per module
    // A uniform canvas holds no mode message, so the read fails, but only after the whole ring has
    // been sampled.
    EXPECT_FALSE(reader.readBullsEyeData(&record, 1.1));
    // The last of the 40 samples is sample 39, module (-5, -4), stretched by 1.1.
    EXPECT_DOUBLE_EQ(reader.getSampling().samplePoint.x, -5.5);
    EXPECT_NEAR(reader.getSampling().samplePoint.y, -4.4, 1e-12);
    // The corners centre the symbol on (50, 50), and -5.5 modules of 10 px reach x = -5, left of
    // the frame.
    EXPECT_NEAR(reader.getSampling().sampleImagePoint.x, 50 - 55, 1e-9);

    record.subtype = AztecCore::Barcode::FullRange;
    EXPECT_FALSE(reader.readBullsEyeData(&record, 1.0));
    // The full-range ring lies 7 modules out instead of 5 and also ends one module below its
    // top-left corner.
    EXPECT_DOUBLE_EQ(reader.getSampling().samplePoint.x, -7.0);
    EXPECT_DOUBLE_EQ(reader.getSampling().samplePoint.y, -6.0);

    record.subtype = AztecCore::Barcode::None;
    EXPECT_FALSE(reader.readBullsEyeData(&record, 1.0));
}

TEST(CutOuts, SymbolImageIsAHundredModulesWide) {
    // The pattern stays below 200, so a 255 in the cut can only come from outside the frame.
    Canvas canvas(300, 300, 0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) canvas.set(x, y, static_cast<std::uint8_t>((x + 3 * y) % 200));
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    record.corners = {PointF(100, 100), PointF(200, 100), PointF(200, 200), PointF(100, 200)};
    record.center = PointF(150, 150);
    // The cut is 1000 pixels wide about (150, 150), so it starts at 150 − 500 = -350 on both axes.
    const auto cut = reader.getSymbolImage(&record);
    ASSERT_EQ(cut->getWidth(), 1000);
    ASSERT_EQ(cut->getHeight(), 1000);
    EXPECT_EQ(cut->get(0, 0), 255u);        // frame pixel (-350, -350)
    EXPECT_EQ(cut->get(350, 350), 0u);      // frame pixel (0, 0)
    EXPECT_EQ(cut->get(360, 351), 13u);     // frame pixel (10, 1)
    EXPECT_EQ(cut->get(649, 649), static_cast<std::uint32_t>((299 + 3 * 299) % 200));
    EXPECT_EQ(cut->get(650, 400), 255u);    // beyond the frame's right edge
}

TEST(CutOuts, WithoutCornersTheSymbolImageIsEmpty) {
    Canvas canvas(30, 30, 0);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    record.corners = {PointF(-1, -1), PointF(-1, -1), PointF(-1, -1), PointF(-1, -1)};
    EXPECT_FALSE(reader.getSymbolImage(&record)->isValid());
    // Corners that are not finite, or too far apart for any image size, must be refused before a
    // size is computed from them.
    record.corners = {PointF(NAN, 0), PointF(1e300, 0), PointF(1e300, 1e300), PointF(0, 1e300)};
    EXPECT_FALSE(reader.getSymbolImage(&record)->isValid());
}

TEST(CutOuts, BullsEyeImageCopiesTheBox) {
    Canvas canvas(50, 50, 0);
    canvas.set(10, 20, 99);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    record.bullsEyeBox = {-5, 10, 20, 24};  // left, right, top, bottom
    // Both ends of the box are inclusive: columns -5 to 10 make 16 and rows 20 to 24 make 5, which
    // puts frame pixel (10, 20) at (15, 0).
    const auto cut = reader.getBullsEyeImage(&record);
    ASSERT_EQ(cut->getWidth(), 16);
    ASSERT_EQ(cut->getHeight(), 5);
    EXPECT_EQ(cut->get(15, 0), 99u);
    EXPECT_EQ(cut->get(4, 0), 255u);  // frame column -1
    EXPECT_EQ(cut->get(5, 0), 0u);
    record.bullsEyeBox = {10, 5, 0, 3};
    EXPECT_FALSE(reader.getBullsEyeImage(&record)->isValid());
    // The width would be 4000000001, more than a signed 32-bit integer holds.
    record.bullsEyeBox = {-2000000000, 2000000000, -2000000000, 2000000000};
    EXPECT_FALSE(reader.getBullsEyeImage(&record)->isValid());
}

}  // namespace
