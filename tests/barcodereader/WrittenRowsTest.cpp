// WrittenRows: what zero() sets back to 0 is every byte noted, under whichever layout
// it was noted, and nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/WrittenRows.h"

namespace {

using AztecCore::Barcode::WrittenRows;

struct Box {
    int w;
    int h;
    std::int64_t x0;
    std::int64_t y0;
    std::int64_t x1;
    std::int64_t y1;
};

struct NoteCase {
    const char* name;
    std::vector<Box> boxes;
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kPlaneBytes = 64 * 64;

// Marks the bytes a box covers in a plane of its layout, as a writer would.
void markBox(std::vector<std::uint8_t>& plane, const Box& b) {
    for (std::int64_t y = b.y0; y < b.y1; ++y)
        for (std::int64_t x = b.x0; x < b.x1; ++x)
            if (x >= 0 && y >= 0 && x < b.w && y < b.h) plane[static_cast<std::size_t>(y * b.w + x)] = 1;
}

class WrittenRowsZero : public testing::TestWithParam<NoteCase> {};

TEST_P(WrittenRowsZero, SetsBackExactlyTheNotedBytes) {
    std::vector<std::uint8_t> expected(kPlaneBytes, 0);
    WrittenRows rows;
    for (const Box& b : GetParam().boxes) {
        rows.note(b.w, b.h, b.x0, b.y0, b.x1, b.y1);
        markBox(expected, b);
    }
    // Every byte written where it was noted; the rest keeps a value of its own.
    std::vector<std::uint8_t> plane(kPlaneBytes, 7);
    for (std::size_t i = 0; i < kPlaneBytes; ++i)
        if (expected[i] == 0) plane[i] = 9;
    rows.zero(plane.data());
    for (std::size_t i = 0; i < kPlaneBytes; ++i)
        ASSERT_EQ(plane[i], expected[i] == 1 ? 0 : 9) << "byte " << i;
    EXPECT_TRUE(rows.empty());
    // Forgotten: a second zero() touches nothing.
    plane.assign(kPlaneBytes, 5);
    rows.zero(plane.data());
    EXPECT_EQ(plane, std::vector<std::uint8_t>(kPlaneBytes, 5));
}

const NoteCase kCases[] = {
    {"nothing", {}},
    {"one_box", {{20, 10, 3, 2, 8, 5}}},
    {"clipped_at_every_side", {{20, 10, -5, -3, 30, 40}}},
    {"empty_and_reversed_boxes", {{20, 10, 4, 4, 4, 9}, {20, 10, 9, 2, 3, 8}, {20, 10, 2, 6, 5, 6}}},
    {"overlapping_boxes", {{32, 32, 2, 2, 10, 10}, {32, 32, 6, 6, 14, 12}, {32, 32, 8, 1, 12, 3}}},
    {"box_on_the_last_row_and_column", {{16, 16, 15, 15, 16, 16}}},
    {"width_changes_between_boxes", {{40, 20, 5, 5, 30, 9}, {16, 40, 2, 30, 14, 39}, {64, 10, 50, 0, 64, 2}}},
    {"same_layout_again_after_another", {{20, 20, 1, 1, 5, 5}, {10, 10, 6, 6, 9, 9}, {20, 20, 10, 10, 15, 12}}},
    {"negative_sizes_note_nothing", {{-4, 10, 0, 0, 4, 4}, {10, -1, 0, 0, 4, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Boxes, WrittenRowsZero, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Spans noted apart on one row join into one: the bytes between them are set to 0 as
// well, which costs nothing they held (each was 0 or written).
TEST(WrittenRows, NotingSpansJoinsThemWithinARow) {
    WrittenRows rows;
    rows.note(30, 4, 2, 1, 5, 2);
    rows.note(30, 4, 20, 1, 24, 2);
    std::vector<std::uint8_t> plane(120, 3);
    rows.zero(plane.data());
    for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_EQ(plane[i], i >= 32 && i < 54 ? 0 : 3) << "byte " << i;
}

}  // namespace
