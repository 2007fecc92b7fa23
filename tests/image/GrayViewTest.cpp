/*
 * Checks a view of grey bytes that stay with the caller: get tests coordinates against width and
 * height and finds a pixel at y * stride + x, while row hands out the address of a row. The
 * constructor refuses shapes that could not be read, and GrayView::of wraps an image without gaps
 * between its rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"

namespace {

using AztecCore::Image::GrayBuf;
using AztecCore::Image::GrayView;

TEST(GrayView, ReadsRowsThroughTheStride) {
    // 3 × 2 pixels, rows 5 bytes apart; the last row ends after its third pixel.
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 99, 99, 4, 5, 6};
    const GrayView view(bytes.data(), 3, 2, 5);
    ASSERT_TRUE(view.isValid());
    EXPECT_EQ(view.get(0, 0), 1u);
    EXPECT_EQ(view.get(2, 0), 3u);
    EXPECT_EQ(view.get(0, 1), 4u);
    EXPECT_EQ(view.get(2, 1), 6u);
    EXPECT_EQ(view.row(1), bytes.data() + 5);
    for (auto [x, y] : {std::pair{3, 0}, {-1, 0}, {0, 2}, {0, -1}}) EXPECT_EQ(view.get(x, y), 999999999u);
}

TEST(GrayView, RefusesImpossibleViews) {
    const std::uint8_t byte = 0;
    EXPECT_THROW(GrayView(&byte, -1, 1, 1), std::invalid_argument);
    EXPECT_THROW(GrayView(&byte, 1, -1, 1), std::invalid_argument);
    // A row of 4 pixels cannot fit into a stride of 3.
    EXPECT_THROW(GrayView(&byte, 4, 1, 3), std::invalid_argument);
    EXPECT_THROW(GrayView(nullptr, 2, 2, 2), std::invalid_argument);
    // Null is allowed as long as the width or the height leaves no pixels to read.
    EXPECT_FALSE(GrayView(nullptr, 0, 0, 0).isValid());
    EXPECT_FALSE(GrayView(nullptr, 5, 0, 5).isValid());
    EXPECT_FALSE(GrayView().isValid());
}

TEST(GrayView, OfAnImageIsPacked) {
    GrayBuf image(std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}, 3, 2);
    const GrayView view = GrayView::of(image);
    EXPECT_EQ(view.width(), 3);
    EXPECT_EQ(view.height(), 2);
    EXPECT_EQ(view.stride(), 3u);
    EXPECT_EQ(view.get(1, 1), 50u);
    const GrayView empty = GrayView::of(GrayBuf());
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.get(0, 0), 999999999u);
}

}  // namespace
