// Frames without a symbol, tiny and garbage frames, absurd starting points and
// records: a refusal, never a crash or a hang.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "barcodereader/ReaderFixtures.h"
#include "core/barcode/RegionFill.h"

namespace {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Math::PointF;
using AztecCore::Math::PointI;
using kavtest::Canvas;

// Runs the reader's whole chain on one frame and is true only if both stages succeed: the
// bull's-eye of the first listed record, then the modules read from it. The image is declared
// before the reader, so it is destroyed after it and the raw pointer given to setGray stays valid
// throughout.
bool readsSomething(const Canvas& canvas) {
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    auto list = reader.findBarcodeSimple();
    BarCode* record = (*list)[0].get();
    if (!reader.readBullsEye(record)) return false;
    return reader.readModules(record) != nullptr;
}

TEST(Robustness, NoiseAndUniformFramesGiveNothing) {
    // Seeded once outside the loop: the five frames differ because the generator runs on, yet they
    // are the same on each run.
    std::mt19937 random(7);
    for (int seed = 0; seed < 5; ++seed) {
        Canvas noise(640, 480, 0);
        for (auto& p : noise.pixels) p = static_cast<std::uint8_t>(random());
        EXPECT_FALSE(readsSomething(noise));
    }
    for (std::uint8_t level : {0, 1, 127, 128, 255}) EXPECT_FALSE(readsSomething(Canvas(640, 480, level)));
}

TEST(Robustness, TinyFrames) {
    std::mt19937 random(3);
    for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {1, 7}, {7, 7}, {13, 2}, {40, 3}, {60, 60}}) {
        Canvas canvas(w, h, 0);
        for (auto& p : canvas.pixels) p = static_cast<std::uint8_t>(random());
        EXPECT_FALSE(readsSomething(canvas)) << w << "x" << h;
    }
}

TEST(Robustness, StartingPointsFarOutside) {
    Canvas canvas(120, 90, 200);
    canvas.fill(50, 40, 60, 50, 20);
    auto image = canvas.image();
    // At these limits even a step of one pixel overflows a signed int, so a start has to be
    // bounded before any arithmetic on it.
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    for (PointI start : {PointI(-500, 45), PointI(5000, 45), PointI(55, -300), PointI(55, 4000), PointI(small, small),
                         PointI(big, big), PointI(small, 45), PointI(big, 45), PointI(55, small)}) {
        // A fresh reader and record for each start, so no state of an earlier refusal reaches the
        // next one.
        BarCodeReader reader;
        reader.setGray(image.get());
        BarCode record;
        EXPECT_FALSE(reader.readBullsEye(&record, start)) << start.toString();
    }
}

TEST(Robustness, AbsurdRecords) {
    Canvas canvas(100, 100, 200);
    auto image = canvas.image();
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    record.center = PointF(NAN, INFINITY);
    record.corners = {PointF(NAN, NAN), PointF(1e308, -1e308), PointF(0, 0), PointF(0, 0)};
    EXPECT_FALSE(reader.findBullsEyeCorners(&record, true));
    // The call above had the record by pointer and may have changed the corners, so the absurd
    // values are set again for the next steps.
    record.corners = {PointF(NAN, NAN), PointF(1e308, -1e308), PointF(0, 0), PointF(0, 0)};
    // These two calls have no result to check; the test is that they return.
    reader.finetuneBullsEyeCorners(&record);
    reader.calcBullsEyeBB(&record);
    record.subtype = AztecCore::Barcode::Compact;
    EXPECT_FALSE(reader.readBullsEyeData(&record, 1.0));
    record.setL(2);
    EXPECT_EQ(reader.readModules(&record), nullptr);
    record.subtype = AztecCore::Barcode::FullRange;
    record.setL(32);
    EXPECT_EQ(reader.readModules(&record), nullptr);
    // The refused read still leaves its module image behind, 151 modules wide: the side of a
    // full-range symbol with 32 layers.
    ASSERT_NE(reader.getModuleImage(), nullptr);
    EXPECT_EQ(reader.getModuleImage()->getWidth(), 151);
    EXPECT_EQ(reader.readModules(nullptr), nullptr);
    EXPECT_FALSE(reader.readBullsEye(nullptr));
}

TEST(Robustness, FillsBeforeAnyBinarisation) {
    using AztecCore::Barcode::RegionFill;
    RegionFill fill;
    AztecCore::Image::GrayBuf mono;  // no image: every pixel reads light, nothing sticks
    RegionFill::Area area;
    area.left = -10;
    area.top = -10;
    area.right = 10;
    area.bottom = 10;
    RegionFill::Tally tally;
    fill.fillFrom(RegionFill::Kind::Light, mono, area, {0, 0}, tally);
    // A finished fill leaves no seeds queued that a later fill would pick up.
    EXPECT_EQ(fill.pendingSeeds(), 0u);
    fill.fillFrom(RegionFill::Kind::Dark, mono, area, {0, 0}, tally);
    area.limit = 5;
    fill.fillFrom(RegionFill::Kind::Ring, mono, area, {0, 0}, tally);
    // The limit is not exact: a fill may run past it by up to 19 pixels, so 5 allows 24.
    EXPECT_LE(tally.count, 5 + 19);
}

}  // namespace
