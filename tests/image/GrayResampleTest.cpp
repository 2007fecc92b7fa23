#include "core/image/GrayBuf.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace AztecCore {
namespace Image {
namespace {

std::vector<uint32_t> rowOf(const GrayBuf& image, int y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < image.getWidth(); ++x)
        row.push_back(image.get(x, y));
    return row;
}

std::vector<uint32_t> columnOf(const GrayBuf& image, int x) {
    std::vector<uint32_t> column;
    for (int y = 0; y < image.getHeight(); ++y)
        column.push_back(image.get(x, y));
    return column;
}

GrayBuf sized(int w, int h) {
    GrayBuf image;
    image.setSize(w, h);
    image.clear(123);
    return image;
}

struct LineCase {
    std::vector<uint8_t> line;
    int outputLength;
    int edges;
    std::vector<uint32_t> expected;
};

const LineCase lineCases[] = {
    // One edge of 255 at (2 - 0.5) / 4 = 0.375: applies from i / 8 >= 0.375.
    {{0, 0, 255, 255}, 8, 1, {0, 0, 0, 255, 255, 255, 255, 255}},
    // Edges -255 at 0.5 / 3 and +255 at 1.5 / 3; i / 6 meets both exactly in single precision.
    {{255, 0, 255}, 6, 2, {255, 0, 0, 255, 255, 255}},
    {{9, 9, 9}, 5, 0, {9, 9, 9, 9, 9}},
    {{0, 0, 0, 0, 255, 255, 255, 255}, 4, 1, {0, 0, 255, 255}},
    // A ramp is one run: a single step of 200 at its weighted centre (2.25 - 0.5) / 4.
    {{0, 50, 100, 200}, 4, 1, {0, 0, 200, 200}},
    {{0, 255, 0, 255}, 4, 3, {0, 255, 0, 255}},
    {{7}, 3, 0, {7, 7, 7}},
};

TEST(GrayResample, RowsKeepTheirEdgesAtScaledPositions) {
    for (const LineCase& c : lineCases) {
        const int n = static_cast<int>(c.line.size());
        GrayBuf from(c.line, n, 1);
        GrayBuf to = sized(c.outputLength, 1);
        GrayBuf worker;
        EXPECT_EQ(worker.initResample(n), &worker);
        worker.resampleRow(&from, &to, 0);
        EXPECT_EQ(rowOf(to, 0), c.expected);
        EXPECT_EQ(worker.resampleProcessData(), c.edges);
    }
}

TEST(GrayResample, ColumnsBehaveLikeRows) {
    for (const LineCase& c : lineCases) {
        const int n = static_cast<int>(c.line.size());
        GrayBuf from(c.line, 1, n);
        GrayBuf to = sized(1, c.outputLength);
        GrayBuf worker;
        worker.initResample(n);
        worker.resampleCol(&from, &to, 0);
        EXPECT_EQ(columnOf(to, 0), c.expected);
    }
}

TEST(GrayResample, ImageIsResampledAlongRowsThenColumns) {
    // Dark 2 x 2 square at the top left of a light 4 x 4 image.
    GrayBuf source;
    source.setSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.set(x, y, (x >= 2 || y >= 2) ? 255 : 0);
    GrayBuf target = sized(8, 8);
    EXPECT_EQ(target.resampleBinaryImage(&source), &target);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.get(x, y), (x >= 3 || y >= 3) ? 255u : 0u) << x << "," << y;
}

TEST(GrayResample, SingleStepBlackAndWhiteImageSurvivesItsOwnSize) {
    const int w = 13, h = 9;
    GrayBuf source;
    source.setSize(w, h);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            source.set(x, y, (state >> 16) & 1u ? 255 : 0);
        }
    GrayBuf target = sized(w, h);
    target.resampleBinaryImage(&source);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(rowOf(target, y), rowOf(source, y)) << "row " << y;
}

TEST(GrayResample, SourceMayBeTheTargetItself) {
    GrayBuf image(std::vector<uint8_t>{0, 0, 255, 255}, 4, 1);
    image.resampleBinaryImage(&image);
    EXPECT_EQ(rowOf(image, 0), (std::vector<uint32_t>{0, 0, 255, 255}));
}

TEST(GrayResample, EmptyTargetStaysEmpty) {
    GrayBuf source(std::vector<uint8_t>{0, 255, 0, 255}, 2, 2);
    GrayBuf target;
    EXPECT_NO_THROW(target.resampleBinaryImage(&source));
    EXPECT_FALSE(target.isValid());
}

TEST(GrayResample, RefusesMissingSourcesAndUnpreparedLines) {
    GrayBuf target = sized(4, 4);
    GrayBuf empty;
    EXPECT_THROW(target.resampleBinaryImage(nullptr), std::invalid_argument);
    EXPECT_THROW(target.resampleBinaryImage(&empty), std::invalid_argument);

    GrayBuf from(std::vector<uint8_t>{1, 2, 3, 4, 5, 6}, 3, 2);
    GrayBuf worker;
    EXPECT_THROW(worker.resampleRow(&from, &target, 0), std::invalid_argument);  // no arrays
    worker.initResample(2);
    EXPECT_THROW(worker.resampleRow(&from, &target, 0), std::invalid_argument);  // row is 3
    EXPECT_NO_THROW(worker.resampleCol(&from, &target, 2));                      // column is 2
    EXPECT_THROW(worker.resampleCol(&from, &target, 3), std::invalid_argument);
    worker.initResample(3);
    EXPECT_THROW(worker.resampleRow(&from, &target, 2), std::invalid_argument);
    EXPECT_THROW(worker.resampleRow(&from, &target, -1), std::invalid_argument);
    EXPECT_THROW(worker.resampleRow(nullptr, &target, 0), std::invalid_argument);
    EXPECT_THROW(worker.initResample(-1), std::invalid_argument);

    // A finished run leaves no working arrays behind.
    target.resampleBinaryImage(&from);
    EXPECT_EQ(target.resampleProcessData(), 0);
    EXPECT_THROW(target.resampleRow(&from, &target, 0), std::invalid_argument);
}

} // namespace
} // namespace Image
} // namespace AztecCore
