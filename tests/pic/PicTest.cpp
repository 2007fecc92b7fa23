/*
 * Checks how a picture sizes, keeps and replaces its pixel buffer as set is called with new
 * dimensions and formats, and then the bounds checks of the byte buffer itself. A kept buffer is
 * recognised by an unchanged address from getBuffer. Where a new one is expected its size is
 * checked instead, because an allocator may hand out the same address again.
 */
#include "core/image/Pic.h"

#include <climits>
#include <stdexcept>

#include <gtest/gtest.h>

using AztecCore::Common::MemoryBuffer;
using AztecCore::Image::Pic;
using AztecCore::Image::PicDataModes;

namespace {

// Lets the tests pass formats by number, including values such as -1 and 7 that dataModeSize
// counts as zero bytes.
PicDataModes modeNumber(int n) { return static_cast<PicDataModes>(n); }

} // namespace

TEST(Pic, NewPictureIsEmptyWithDefaultFormat) {
    const Pic pic;
    EXPECT_EQ(pic.getWidth(), 0);
    EXPECT_EQ(pic.getHeight(), 0);
    EXPECT_EQ(pic.getMode(), PicDataModes::Rgba8888);
    EXPECT_EQ(pic.getPixelSize(), 4);
    EXPECT_EQ(pic.getBuffer(), nullptr);
}

TEST(Pic, DataModeSizes) {
    // The index is the format number and the value its bytes per pixel: 1 (Gray8) takes 1, 6
    // (Bgra8888) takes 4.
    const int expected[] = {0, 1, 2, 3, 4, 2, 4, 0};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(Pic::dataModeSize(modeNumber(n)), expected[n]) << n;
    EXPECT_EQ(Pic::dataModeSize(modeNumber(-1)), 0);
    // Pins the enum numbers, since a reordered enum would no longer match the table above.
    EXPECT_EQ(static_cast<int>(PicDataModes::Gray8), 1);
    EXPECT_EQ(static_cast<int>(PicDataModes::Bgra8888), 6);
}

TEST(Pic, ScanlineSize) {
    Pic pic;
    pic.set(10, 3, PicDataModes::Rgb888);
    // 10 pixels x 3 bytes = 30 per row without padding, and 3 rows make 90.
    EXPECT_EQ(pic.getScanlineSize(), 30);
    EXPECT_EQ(pic.getBuffer()->size(), 90u);
}

TEST(Pic, BufferIsReusedOnlyWhileItsWeightedSizeSuffices) {
    Pic pic;
    pic.set(10, 10, PicDataModes::Rgba8888);
    const MemoryBuffer* first = pic.getBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 400u);

    // Needs only 100 of the 400 bytes held, so the buffer stays and just the format changes.
    pic.set(10, 10, PicDataModes::Gray8);
    EXPECT_EQ(pic.getBuffer(), first);
    EXPECT_EQ(pic.getMode(), PicDataModes::Gray8);

    // The kept buffer now weighs 10 x 10 x 1 = 100 bytes < 400: a new buffer.
    pic.set(10, 10, PicDataModes::Rgba8888);
    ASSERT_NE(pic.getBuffer(), nullptr);
    EXPECT_EQ(pic.getBuffer()->size(), 400u);
    const MemoryBuffer* second = pic.getBuffer();

    pic.set(5, 5, PicDataModes::Rgba8888);
    EXPECT_EQ(pic.getBuffer(), second);
    EXPECT_EQ(pic.getWidth(), 5);
    EXPECT_EQ(pic.getHeight(), 5);
}

TEST(Pic, KeptBufferAlwaysHoldsThePicture) {
    Pic pic;
    pic.set(10, 10, PicDataModes::Gray8);  // 100 bytes
    pic.set(5, 5, PicDataModes::Rgba8888);  // 100 bytes needed: kept
    EXPECT_EQ(pic.getBuffer()->size(), 100u);
    // Weighed with the current format the old buffer would count as 400 bytes, but it
    // holds only 100: a picture of 200 bytes needs a new one.
    pic.set(10, 10, PicDataModes::Rgb565);
    ASSERT_NE(pic.getBuffer(), nullptr);
    EXPECT_GE(pic.getBuffer()->size(), 200u);
}

TEST(Pic, UnknownFormatGivesEmptyBuffer) {
    Pic pic;
    pic.set(5, 5, modeNumber(7));
    // The buffer exists but has length 0, unlike in a fresh Pic, where the pointer is null.
    ASSERT_NE(pic.getBuffer(), nullptr);
    EXPECT_EQ(pic.getBuffer()->size(), 0u);
    EXPECT_EQ(pic.getScanlineSize(), 0);
}

TEST(Pic, NewBufferIsZeroFilled) {
    Pic pic;
    pic.set(3, 2, PicDataModes::Yuv422);
    const MemoryBuffer* buffer = pic.getBuffer();
    ASSERT_EQ(buffer->size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(buffer->getB(i), 0) << i;
}

TEST(Pic, RefusesBadSizesAndKeepsItsState) {
    Pic pic;
    pic.set(4, 4, PicDataModes::Gray8);
    const MemoryBuffer* buffer = pic.getBuffer();
    // 65536 x 65536 wraps to 0 in 32 bits, INT_MIN x INT_MIN is positive in wide arithmetic, and
    // 30000 x 30000 fits an int until the 4 bytes per pixel are counted.
    const struct { int w, h; PicDataModes mode; } bad[] = {
        {-1, 4, PicDataModes::Gray8},
        {4, -1, PicDataModes::Gray8},
        {INT_MIN, INT_MIN, PicDataModes::Gray8},
        {65536, 65536, PicDataModes::Gray8},
        {INT_MAX, INT_MAX, PicDataModes::Rgba8888},
        {30000, 30000, PicDataModes::Rgba8888},
    };
    for (const auto& c : bad) {
        EXPECT_THROW(pic.set(c.w, c.h, c.mode), std::invalid_argument) << c.w << " x " << c.h;
        // A refused set must check its arguments before it changes a field or drops the buffer.
        EXPECT_EQ(pic.getBuffer(), buffer);
        EXPECT_EQ(pic.getWidth(), 4);
        EXPECT_EQ(pic.getMode(), PicDataModes::Gray8);
    }
    // A huge size of a zero-byte format needs no memory at all.
    EXPECT_NO_THROW(pic.set(INT_MAX, INT_MAX, modeNumber(0)));
}

TEST(MemoryBuffer, SetAndBounds) {
    MemoryBuffer buffer(3);
    buffer.setB(0, 7);
    buffer.setB(2, 255);
    EXPECT_EQ(buffer.getB(0), 7);
    EXPECT_EQ(buffer.getB(1), 0);
    EXPECT_EQ(buffer.getB(2), 255);
    EXPECT_THROW(buffer.setB(3, 1), std::out_of_range);
    EXPECT_THROW(buffer.setB(-1, 1), std::out_of_range);
    EXPECT_THROW(buffer.getB(3), std::out_of_range);
    EXPECT_THROW(MemoryBuffer(-1), std::invalid_argument);
    EXPECT_EQ(MemoryBuffer(0).size(), 0u);
}
