/*
 * Checks the colour image made of three byte planes: loading from several byte orders, drawing,
 * bounds and conversion to grey. The planes are there only once setSize or a loader has given the
 * image a size, and setSize starts from black rather than keeping old pixels. Drawing uses the
 * colour set by color and is tested by comparing the set of painted pixels, with the remaining
 * ones required to be black. The grey tests run GrayBuf::fromBuf on a loaded image and compare
 * with a weighted sum of the channels.
 */
#include "core/image/RGBBuf.h"

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/image/GrayBuf.h"

namespace AztecCore {
namespace Image {
namespace {

using Pixel = std::pair<int, int>;
using Rgb = std::array<int, 3>;

// The planes are null until the image has a size, so only pixels of a sized image may be asked
// for.
Rgb colourAt(const RGBBuf& image, int x, int y) {
    return {image.getRed()->get(x, y), image.getGreen()->get(x, y), image.getBlue()->get(x, y)};
}

// The pixels in the drawing colour (1, 2, 3); every other pixel must still be black.
std::set<Pixel> paintedPixels(const RGBBuf& image) {
    std::set<Pixel> painted;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const Rgb c = colourAt(image, x, y);
            if (c == Rgb{1, 2, 3})
                painted.insert({x, y});
            else
                EXPECT_EQ(c, (Rgb{0, 0, 0})) << x << "," << y;
        }
    return painted;
}

// A black w x h image whose drawing colour is (1, 2, 3).
std::unique_ptr<RGBBuf> canvas(int w, int h) {
    auto image = std::make_unique<RGBBuf>();
    image->setSize(w, h);
    image->color(1, 2, 3);
    return image;
}

std::set<Pixel> transposed(const std::set<Pixel>& pixels) {
    std::set<Pixel> result;
    for (const auto& [x, y] : pixels)
        result.insert({y, x});
    return result;
}

// Along 10 columns the error grows by 5 a column and y steps once it exceeds 10, then loses 10: 5
// at x = 1, 10 at x = 2, 15 at x = 3, hence the first step at 3; from there 10 at x = 4 and 15 at
// x = 5 give the next.
const std::set<Pixel> shallowLine = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2},
                                     {6, 2}, {7, 3}, {8, 3}, {9, 4}, {10, 4}};

TEST(RGBBuf, StartsEmptyAndIgnoresDrawing) {
    RGBBuf image;
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    EXPECT_EQ(image.getRed(), nullptr);
    image.plot(0, 0);
    image.draw(0, 0, 5, 5);
    image.box(0, 0, 2, 2);
    GrayBuf grey;
    EXPECT_FALSE(grey.fromBuf(&image).isValid());
}

TEST(RGBBuf, SetSizeGivesBlackPlanes) {
    const auto imageHolder = canvas(3, 2);
    RGBBuf& image = *imageHolder;
    image.plot(2, 1);
    image.setSize(4, 3);
    EXPECT_EQ(image.getWidth(), 4);
    EXPECT_EQ(image.getHeight(), 3);
    EXPECT_TRUE(paintedPixels(image).empty());
    EXPECT_THROW(image.setSize(-1, 1), std::invalid_argument);
}

TEST(RGBBuf, PlotPaintsInsideOnly) {
    const auto imageHolder = canvas(4, 3);
    RGBBuf& image = *imageHolder;
    for (const auto& [x, y] : {Pixel{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MAX}})
        image.plot(x, y);
    EXPECT_TRUE(paintedPixels(image).empty());
    image.plot(3, 2);
    EXPECT_EQ(paintedPixels(image), (std::set<Pixel>{{3, 2}}));
}

TEST(RGBBuf, DrawLines) {
    struct Case {
        int x0, y0, x1, y1;
        std::set<Pixel> expected;
    };
    // A line drawn backwards must paint the same pixels as forwards, so the end it starts from is
    // chosen by the coordinates and not by the argument order. On the diagonal the error is 3 at y
    // = 1, which does not exceed 3, and 6 at y = 2, so x follows one row late and (3, 3) stays
    // black.
    const Case cases[] = {
        // The minor step needs the error to exceed the whole major extent.
        {0, 0, 10, 5, shallowLine},
        {10, 5, 0, 0, shallowLine},
        {0, 0, 5, 10, transposed(shallowLine)},
        {5, 10, 0, 0, transposed(shallowLine)},
        {0, 5, 10, 0, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 4}, {5, 3},
                       {6, 3}, {7, 2}, {8, 2}, {9, 1}, {10, 1}}},
        {3, 3, 3, 3, {{3, 3}}},
        // A diagonal counts as mostly vertical and lags one column behind.
        {0, 0, 3, 3, {{0, 0}, {0, 1}, {1, 2}, {2, 3}}},
        {2, 7, 5, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}}},
        // Clipped: drawn between the clamped endpoints, along the border.
        {-5, 2, 20, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2},
                        {8, 2}, {9, 2}, {10, 2}, {11, 2}}},
        {2, -5, 6, -1, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
        {-10, -10, -3, -20, {{0, 0}}},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, {{11, 0}, {11, 1}, {11, 2}, {11, 3}, {11, 4},
                                              {11, 5}, {11, 6}, {11, 7}, {11, 8}, {11, 9},
                                              {11, 10}, {11, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        const auto imageHolder = canvas(12, 12);
    RGBBuf& image = *imageHolder;
        image.draw(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(paintedPixels(image), c.expected);
    }
}

TEST(RGBBuf, DrawTruncatesDoubleCoordinatesTowardZero) {
    const auto imageHolder = canvas(8, 6);
    RGBBuf& image = *imageHolder;
    // Becomes (1, 0) to (4, 0); rounding to the nearest integer would give (2, 1) to (5, -1).
    image.draw(1.9, 0.9, 4.99, -0.9);
    EXPECT_EQ(paintedPixels(image), (std::set<Pixel>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));

    const auto wildHolder = canvas(8, 6);
    RGBBuf& wild = *wildHolder;
    // Converting NaN or a double beyond the int range is undefined in C++, so such values have to
    // be caught first: NaN counts as 0, 1e300 ends at column 7 and minus infinity at row 0.
    wild.draw(std::nan(""), 0.0, 1e300, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(paintedPixels(wild).size(), 8u);  // row 0 from x = 0 to the right border
}

TEST(RGBBuf, BoxIsAClosedOutline) {
    const auto imageHolder = canvas(6, 6);
    RGBBuf& image = *imageHolder;
    image.box(0, 0, 4, 4);
    const std::set<Pixel> painted = paintedPixels(image);
    // A 5 x 5 outline has 4 * 4 pixels, the corners counted once.
    EXPECT_EQ(painted.size(), 16u);
    for (const auto& [x, y] : painted)
        EXPECT_TRUE(x == 0 || x == 4 || y == 0 || y == 4) << x << "," << y;

    const auto reversedHolder = canvas(6, 6);
    RGBBuf& reversed = *reversedHolder;
    reversed.box(4, 4, 0, 0);
    EXPECT_EQ(paintedPixels(reversed), painted);
}

TEST(RGBBuf, LoadersReadTheirByteOrders) {
    RGBBuf image;
    // Four pixels take 12 bytes; the 99 is surplus and ignored.
    image.fromWriteableBitmapRGB({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99}, 2, 2);
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getHeight(), 2);
    EXPECT_EQ(colourAt(image, 0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(colourAt(image, 1, 0), (Rgb{4, 5, 6}));
    EXPECT_EQ(colourAt(image, 0, 1), (Rgb{7, 8, 9}));
    EXPECT_EQ(colourAt(image, 1, 1), (Rgb{10, 11, 12}));

    const unsigned char bgra[] = {10, 20, 30, 255};
    // Blue comes first in memory here, and the fourth byte does not reach a plane.
    image.fromWriteableBitmapBGRA(bgra, 1, 1);
    EXPECT_EQ(image.getWidth(), 1);
    EXPECT_EQ(colourAt(image, 0, 0), (Rgb{30, 20, 10}));

    const unsigned char bgra2x1[] = {1, 2, 3, 0, 4, 5, 6, 0};
    image.fromWriteableBitmapBGRA(bgra2x1, 2, 1);
    EXPECT_EQ(colourAt(image, 1, 0), (Rgb{6, 5, 4}));

    const std::vector<uint8_t> bytes = {200, 7};
    // One byte per pixel goes to blue alone.
    image.fromWriteableBitmap(&bytes, 1, 2);
    EXPECT_EQ(colourAt(image, 0, 0), (Rgb{0, 0, 200}));
    EXPECT_EQ(colourAt(image, 0, 1), (Rgb{0, 0, 7}));

    const std::vector<uint32_t> words = {0xFF112233u};
    // The word reads from the top as an ignored byte, red, green and blue.
    image.fromWriteableBitmap(&words, 1, 1);
    EXPECT_EQ(colourAt(image, 0, 0), (Rgb{0x11, 0x22, 0x33}));
}

TEST(RGBBuf, LoadersRefuseBadInput) {
    RGBBuf image;
    const std::vector<uint8_t> eleven(11, 1);
    EXPECT_THROW(image.fromWriteableBitmapRGB(eleven, 2, 2), std::invalid_argument);
    EXPECT_THROW(image.fromWriteableBitmapRGB(eleven, -1, 2), std::invalid_argument);
    EXPECT_THROW(image.fromWriteableBitmapRGB(eleven, 2, -1), std::invalid_argument);
    // INT_MAX * INT_MAX * 3 wraps to 3 in 32 bits and 65536 * 65536 * 3 to 0, so either would seem
    // to fit into the 11 bytes.
    EXPECT_THROW(image.fromWriteableBitmapRGB(eleven, INT_MAX, INT_MAX), std::invalid_argument);
    EXPECT_THROW(image.fromWriteableBitmapRGB(eleven, 65536, 65536), std::invalid_argument);

    const unsigned char bgra[] = {1, 2, 3, 4};
    EXPECT_THROW(image.fromWriteableBitmapBGRA(bgra, -1, 1), std::invalid_argument);
    EXPECT_THROW(image.fromWriteableBitmapBGRA(nullptr, 1, 1), std::invalid_argument);

    const std::vector<uint8_t> three(3, 1);
    EXPECT_THROW(image.fromWriteableBitmap(&three, 2, 2), std::invalid_argument);
    EXPECT_THROW(image.fromWriteableBitmap(&three, 1, -3), std::invalid_argument);
    EXPECT_THROW(image.fromWriteableBitmap(static_cast<const std::vector<uint8_t>*>(nullptr), 1, 1),
                 std::invalid_argument);
    EXPECT_EQ(image.getWidth(), 0);  // refused loads change nothing

    // Null and an empty vector are enough when there is no pixel to load.
    EXPECT_NO_THROW(image.fromWriteableBitmapBGRA(nullptr, 0, 0));
    EXPECT_NO_THROW(image.fromWriteableBitmapRGB({}, 0, 5));
}

TEST(RGBBuf, PlanesRefuseAccessesPastTheirBytes) {
    const auto imageHolder = canvas(2, 2);
    RGBBuf& image = *imageHolder;
    Channel8* red = image.getRed();
    EXPECT_THROW(red->get(0, 2), std::out_of_range);
    EXPECT_THROW(red->set(-1, 0, 1), std::out_of_range);
    // selectRow itself does not throw; the bounds are tested at the read.
    red->selectRow(INT_MAX);
    EXPECT_THROW(red->rowGet(0), std::out_of_range);
    red->selectRow(1);
    red->rowPut(1, 9);
    EXPECT_EQ(red->get(1, 1), 9);
    EXPECT_THROW(Channel8(-1, 1), std::invalid_argument);
}

TEST(RGBBuf, GreyConversionWeighsTheChannels) {
    RGBBuf colour;
    colour.fromWriteableBitmapRGB({255, 0, 0, 0, 255, 0, 0, 0, 255,
                                   255, 255, 255, 0, 0, 0, 100, 150, 200}, 3, 2);
    GrayBuf grey;
    GrayBuf& result = grey.fromBuf(&colour);
    EXPECT_EQ(&result, &grey);
    EXPECT_EQ(grey.getWidth(), 3);
    EXPECT_EQ(grey.getHeight(), 2);
    // The weights 0.2125, 0.7154 and 0.0721 add up to 1, which keeps white at 255. The sum is
    // truncated: 255 * 0.2125 = 54.19 gives 54, and 100, 150, 200 gives 142.98 and so 142.
    const uint32_t expected[2][3] = {{54, 182, 18}, {255, 0, 142}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(grey.get(x, y), expected[y][x]) << x << "," << y;

    GrayBuf larger;
    // A grey image that already has another size takes on that of the colour image.
    larger.setSize(10, 10);
    larger.fromBuf(&colour);
    EXPECT_EQ(larger.getWidth(), 3);
    EXPECT_EQ(larger.get(0, 1), 255u);
    EXPECT_THROW(grey.fromBuf(nullptr), std::invalid_argument);
}

// Rows converted at once, as vector code does them: every pixel of rows longer than any
// vector, with a remainder, and every value of each channel.
TEST(RGBBuf, GreyConversionOfLongRowsWeighsEveryPixel) {
    // 259 is odd, so it leaves a remainder for any vector width that is a power of two above 1.
    const int w = 259;
    const int h = 5;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(w) * h * 3);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 24);
    }
    // Rows 0 to 2 run one channel through 0 ... 255 with the others at 0.
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < 256; ++x)
            for (int k = 0; k < 3; ++k) bytes[(static_cast<std::size_t>(c) * w + x) * 3 + k] = k == c ? x : 0;
    RGBBuf colour;
    colour.fromWriteableBitmapRGB(bytes, w, h);
    GrayBuf grey;
    grey.fromBuf(&colour);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colourAt(colour, x, y);
            // The largest sum is 255 * 10000 = 2550000, so the unsigned arithmetic cannot
            // overflow.
            const uint32_t expected = (2125u * c[0] + 7154u * c[1] + 721u * c[2]) / 10000u;
            ASSERT_EQ(grey.get(x, y), expected) << x << "," << y;
        }
}

TEST(RGBBuf, ARowReadAtOnceIsTestedAgainstThePlane) {
    const Channel8 plane(4, 3);
    // Row 2 is the last one and its 4 pixels end exactly at byte 12, so a fifth would lie past the
    // array. The other two calls start at bytes 12 and -4.
    EXPECT_NO_THROW(plane.rowPixels(2, 4));
    EXPECT_THROW(plane.rowPixels(2, 5), std::out_of_range);
    EXPECT_THROW(plane.rowPixels(3, 1), std::out_of_range);
    EXPECT_THROW(plane.rowPixels(-1, 1), std::out_of_range);
}

} // namespace
} // namespace Image
} // namespace AztecCore
