// The busy scenes and inverted labels that the photo axes of the benchmarks
// read: deterministic, distinct, and the label as it says.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "photo/PhotoScenes.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::Photo;
using kavtest::PhotoOptions;
using kavtest::PhotoScene;

// The first test runs over this list twice to compare each kind with the others, so a kind added
// to PhotoScene is covered only once it is listed here too.
const PhotoScene kBusy[] = {PhotoScene::Clutter, PhotoScene::Document, PhotoScene::Desk, PhotoScene::Barcodes};

// Noise stays at its default of 2.0, and rotation and blur at 0, unless the caller changes them.
PhotoOptions busy(PhotoScene kind, std::uint32_t seed) {
    PhotoOptions o;
    o.width = 320;
    o.height = 240;
    o.scene = kind;
    o.seed = seed;
    return o;
}

TEST(PhotoScenes, BusyScenesAreDeterministicBySeedAndDistinctByKind) {
    for (PhotoScene kind : kBusy) {
        const Photo a = kavtest::renderPhoto(nullptr, busy(kind, 3));
        EXPECT_EQ(a.rgb, kavtest::renderPhoto(nullptr, busy(kind, 3)).rgb) << static_cast<int>(kind);
        EXPECT_NE(a.rgb, kavtest::renderPhoto(nullptr, busy(kind, 4)).rgb) << static_cast<int>(kind);
        for (PhotoScene other : kBusy) {
            if (other != kind) {
                EXPECT_NE(a.rgb, kavtest::renderPhoto(nullptr, busy(other, 3)).rgb) << static_cast<int>(kind);
            }
        }
    }
}

// Mean of the three channels at the pixel that holds the point. Photo::channel checks no bounds,
// so the point must lie inside the photo.
int grey(const Photo& p, double x, double y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    return (p.channel(ix, iy, 0) + p.channel(ix, iy, 1) + p.channel(ix, iy, 2)) / 3;
}

TEST(PhotoScenes, InvertedLabelIsDarkWithLightModules) {
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(std::string("inverted label"));
    ASSERT_TRUE(symbol.ok());
    PhotoOptions o = busy(PhotoScene::Desk, 5);
    o.centreX = 160.0;
    o.centreY = 120.0;
    // Without noise a module's grey value depends on the label alone, so one pixel per module is
    // enough.
    o.noise = 0.0;
    const Photo plain = kavtest::renderPhoto(&symbol, o);
    o.inverted = true;
    const Photo inverted = kavtest::renderPhoto(&symbol, o);
    // Index of the central module, as Aztec symbols have an odd number of modules a side: with 19,
    // h is 9 and column 0 is sampled at 160 - 9 * 4 = 124.
    const int h = symbol.size / 2;
    for (int row = 0; row < symbol.size; ++row) {
        for (int col = 0; col < symbol.size; ++col) {
            // Holds only while rotation is 0, since rows and columns are taken along the photo's
            // axes.
            const double x = o.centreX + (col - h) * o.moduleSize, y = o.centreY + (row - h) * o.moduleSize;
            const bool dark = symbol.dark(col, row);
            ASSERT_EQ(grey(plain, x, y) < 128, dark) << col << "," << row;
            ASSERT_EQ(grey(inverted, x, y) < 128, !dark) << col << "," << row;
        }
    }
    // The quiet zone is dark on the inverted label.
    EXPECT_LT(grey(inverted, o.centreX + (h + 2) * o.moduleSize, o.centreY), 60);
    // Column offset h is the symbol's last one, so h + 2 samples two modules (8 px) further out.
    EXPECT_GT(grey(plain, o.centreX + (h + 2) * o.moduleSize, o.centreY), 180);
}

TEST(PhotoScenes, GreyFrameBecomesAGreyPhoto) {
    // Unequal sides make a mix-up of width and height show.
    const kavtest::Frame frame = kavtest::noiseFrame(7, 5, 2);
    const Photo photo = kavtest::photoOfFrame(frame);
    // The sizes must match before the loops below index the pixels.
    ASSERT_EQ(photo.width, 7);
    ASSERT_EQ(photo.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(photo.channel(x, y, c), frame.at(x, y));
}

}  // namespace
