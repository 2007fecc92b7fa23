/*
 * Checks the 8-bit grey image: construction from bytes, bounded pixel access, contrast stretching,
 * brightness changes, filtered reads and copying. Unlike the plane behind it, which getChannel
 * exposes, the image tests x and y against its own width and height, answers reads outside with a
 * fixed value and drops writes outside. Filtered reads take their pixels from a separate source,
 * so setFilterSource has to be called on the reader before them.
 */
#include "core/image/GrayBuf.h"

#include <climits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace AztecCore {
namespace Image {
namespace {

// The answer to a read outside the image; no byte reaches it, so it cannot be mistaken for a
// pixel.
constexpr uint32_t outside = 999999999u;

GrayBuf imageOf(const std::vector<uint8_t>& bytes, int w, int h) {
    return GrayBuf(bytes, w, h);
}

std::vector<uint32_t> pixelsOf(const GrayBuf& image) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.push_back(image.get(x, y));
    return pixels;
}

TEST(GrayBuf, ReadsPixelsRowByRowAndLightOutside) {
    const GrayBuf image = imageOf({10, 20, 30, 40, 50, 60}, 3, 2);
    ASSERT_TRUE(image.isValid());
    struct Case {
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, 10}, {2, 0, 30}, {0, 1, 40}, {2, 1, 60},
        {3, 0, outside}, {0, 2, outside}, {-1, 0, outside}, {0, -1, outside},
        {INT_MIN, 0, outside}, {0, INT_MAX, outside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.get(c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
}

TEST(GrayBuf, WritesKeepTheLowByteAndOutsideWritesAreDropped) {
    GrayBuf image = imageOf({1, 2, 3, 4}, 2, 2);
    image.set(0, 0, 300);
    image.set(1, 0, 256);
    EXPECT_EQ(image.get(0, 0), 44u);
    EXPECT_EQ(image.get(1, 0), 0u);

    // Out of the image but inside the plane's array: must still be dropped.
    for (const auto& [x, y] : {std::pair{2, 0}, {-1, 1}, {0, 2}, {INT_MAX, INT_MAX}})
        image.set(x, y, 99);
    // Index arithmetic alone would send (2, 0) to index 2 and (-1, 1) to index 1, so a lost bounds
    // check would show here as 99 in place of the 3 or the 0.
    EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{44, 0, 3, 4}));
}

TEST(GrayBuf, DefaultImageIsInvalidUntilSized) {
    GrayBuf image;
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(image.get(0, 0), outside);
    image.setSize(4, 4);
    image.clear(7 + 256);
    EXPECT_TRUE(image.isValid());
    EXPECT_EQ(pixelsOf(image), std::vector<uint32_t>(16, 7));
}

TEST(GrayBuf, SetSizeKeepsBytesWhereTheyAre) {
    GrayBuf image = imageOf({1, 2, 3, 4, 5, 6}, 3, 2);
    image.setSize(3, 2);
    EXPECT_EQ(image.get(2, 1), 6u);
    image.setSize(2, 3);  // same bytes, new row length
    EXPECT_EQ(pixelsOf(image), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(image.getChannel()->getWidth(), 2);
    EXPECT_THROW(image.setSize(-1, 2), std::invalid_argument);
    EXPECT_EQ(image.getWidth(), 2);
}

TEST(GrayBuf, ChannelSeesTheSamePixels) {
    GrayBuf image = imageOf({1, 2, 3, 4, 5, 6}, 3, 2);
    Channel32* plane = image.getChannel();
    plane->selectRow(1);
    EXPECT_EQ(plane->rowGet(2), image.get(2, 1));
    plane->selectCol(1);
    plane->colPut(1, 77);
    EXPECT_EQ(image.get(1, 1), 77u);
}

TEST(GrayBuf, Normalize) {
    struct Case {
        std::vector<uint8_t> in;
        std::vector<uint32_t> out;
    };
    // The darkest pixel goes to 0 and the brightest to 255 by (p - min) * 255 / range, truncating:
    // 20 in 10 ... 30 gives 10 * 255 / 20 = 127. A flat image has range 0 and must become 0
    // without a division by zero.
    const Case cases[] = {
        {{50, 150, 150, 50}, {0, 255, 255, 0}},
        {{9, 9, 9, 9}, {0, 0, 0, 0}},
        {{10, 20, 30, 10}, {0, 127, 255, 0}},
        {{0, 1, 0, 0}, {0, 255, 0, 0}},
        {{200, 255, 0, 100}, {200, 255, 0, 100}},
    };
    for (const Case& c : cases) {
        GrayBuf image = imageOf(c.in, 2, 2);
        image.normalize();
        EXPECT_EQ(pixelsOf(image), c.out);
    }
    GrayBuf empty;
    EXPECT_NO_THROW(empty.normalize());
}

TEST(GrayBuf, ClipValueAndModulate) {
    const std::pair<int, int> clips[] = {{-1, 0}, {0, 0}, {255, 255}, {256, 255}, {INT_MIN, 0},
                                         {INT_MAX, 255}, {17, 17}};
    for (const auto& [v, expected] : clips)
        EXPECT_EQ(GrayBuf::clipValue(v), expected) << v;

    struct Case {
        uint32_t v;
        int amount;
        int expected;
    };
    // The expected values follow v * (1 + amount / 512), with amount held to -512 ... 512 and the
    // result to 0 ... 255: 256 adds half, so 100 gives 150, and 1024 gives the same 200 as 512.
    // The extreme inputs would overflow a plain 32-bit product.
    const Case cases[] = {
        {100, 512, 200},  {100, 1024, 200}, {200, 512, 255}, {100, -600, 0},
        {100, 0, 100},    {100, 256, 150},  {100, -256, 50}, {3, 85, 3},  // 3 * 1.166 = 3.49
        {0xFFFFFFFFu, 512, 255}, {0xFFFFFFFFu, -512, 0}, {255, INT_MIN, 0}, {1, INT_MAX, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrayBuf::modulate(c.v, c.amount), c.expected) << c.v << " " << c.amount;
}

TEST(GrayBuf, BilinearReadsWeighOverScaleMinusOneSteps) {
    GrayBuf source = imageOf({0, 70, 140, 0, 70, 140}, 3, 2);
    GrayBuf reader;
    reader.setFilterSource(&source);
    struct Case {
        int x, y;
        uint32_t expected;
    };
    // Within a block of 8 the right neighbour's weight is (x % 8) / 7: x = 4 gives 70 * 4 / 7 =
    // 40, x = 7 already reaches the neighbour and x = 8 starts from it with weight 0. In the last
    // block, x = 16 ... 23, the neighbour is clamped to the edge pixel.
    const Case eightfold[] = {
        {0, 0, 0}, {7, 0, 70}, {4, 0, 40}, {8, 0, 70}, {15, 0, 140}, {23, 0, 140}, {7, 7, 70},
    };
    for (const Case& c : eightfold)
        EXPECT_EQ(reader.getBilinearFilteredPixel8X(c.x, c.y), c.expected) << c.x << "," << c.y;

    GrayBuf source4 = imageOf({0, 90, 0, 90}, 2, 2);
    reader.setFilterSource(&source4);
    // The same rule with three steps: x = 1 gives 90 / 3 = 30.
    const Case fourfold[] = {{0, 0, 0}, {1, 0, 30}, {3, 0, 90}, {3, 3, 90}, {7, 0, 90}};
    for (const Case& c : fourfold)
        EXPECT_EQ(reader.GetBilinearFilteredPixel4X(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(GrayBuf, ClippedPixelClampsIntoTheFilterSource) {
    GrayBuf source = imageOf({1, 2, 3, 4, 5, 6}, 3, 2);
    GrayBuf reader;
    reader.setFilterSource(&source);
    EXPECT_EQ(reader.getClippedPixel(-5, -5), 1u);
    EXPECT_EQ(reader.getClippedPixel(100, 0), 3u);
    EXPECT_EQ(reader.getClippedPixel(INT_MIN, INT_MAX), 4u);
    EXPECT_EQ(reader.getClippedPixel(1, 1), 5u);
}

TEST(GrayBuf, FilteredReadsNeedAValidSource) {
    GrayBuf reader;
    EXPECT_THROW(reader.getClippedPixel(0, 0), std::logic_error);
    EXPECT_THROW(reader.getBilinearFilteredPixel8X(0, 0), std::logic_error);
    GrayBuf empty;
    reader.setFilterSource(&empty);
    EXPECT_THROW(reader.GetBilinearFilteredPixel4X(0, 0), std::logic_error);
}

TEST(GrayBuf, CopiesAreIndependent) {
    GrayBuf original = imageOf({1, 2, 3, 4, 5, 6}, 3, 2);
    GrayBuf copy(&original);
    GrayBuf assigned;
    assigned = original;
    original.set(0, 0, 100);
    for (const GrayBuf* image : {&copy, &assigned}) {
        EXPECT_EQ(image->getWidth(), 3);
        EXPECT_EQ(image->getHeight(), 2);
        EXPECT_EQ(pixelsOf(*image), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    }
    GrayBuf& self = assigned;
    // Self-assignment must keep the pixels; releasing the old ones before copying would lose them.
    assigned = self;
    EXPECT_EQ(assigned.get(2, 1), 6u);
    EXPECT_THROW(GrayBuf(static_cast<const GrayBuf*>(nullptr)), std::invalid_argument);
}

TEST(GrayBuf, ByteConstructorsIgnoreSurplusBytes) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    EXPECT_EQ(pixelsOf(GrayBuf(bytes, 2, 2)), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(pixelsOf(GrayBuf(bytes.data(), 2, 2)), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(GrayBuf, ByteConstructorsRefuseBadSizes) {
    const std::vector<uint8_t> six(6, 1);
    struct Case {
        int w, h;
    };
    // Negative sizes, a short vector, and products that overflow 32 bits.
    const Case refused[] = {{-1, 2}, {2, -1}, {-3, -2}, {4, 2}, {3, 3}, {7, 1},
                            {65536, 65536}, {INT_MAX, INT_MAX}, {INT_MAX, 2}};
    // The product of -3 and -2 is 6 and would match the vector, so the signs have to be tested
    // apart. In 32 bits 65536 * 65536 wraps to 0 and INT_MAX * INT_MAX to 1, either of which would
    // seem to fit into six bytes.
    for (const Case& c : refused)
        EXPECT_THROW(GrayBuf(six, c.w, c.h), std::invalid_argument) << c.w << "x" << c.h;

    // A bare pointer carries no length, so a short buffer cannot be detected here, only negative
    // sizes and a null pointer with pixels to read.
    EXPECT_THROW(GrayBuf(six.data(), -1, 2), std::invalid_argument);
    EXPECT_THROW(GrayBuf(six.data(), 2, -1), std::invalid_argument);
    EXPECT_THROW(GrayBuf(static_cast<const unsigned char*>(nullptr), 2, 2), std::invalid_argument);
}

TEST(GrayBuf, ZeroSizeGivesTheEmptyImage) {
    const std::vector<uint8_t> none;
    const GrayBuf fromVector(none, 0, 0);
    // Null is accepted here because zero pixels are read from it.
    const GrayBuf fromPointer(static_cast<const unsigned char*>(nullptr), 0, 0);
    const GrayBuf zeroRows(none, 5, 0);
    for (const GrayBuf* image : {&fromVector, &fromPointer, &zeroRows}) {
        EXPECT_FALSE(image->isValid());
        EXPECT_EQ(image->get(0, 0), outside);
    }
}

} // namespace
} // namespace Image
} // namespace AztecCore
