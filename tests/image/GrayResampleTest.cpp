/*
 * Checks the resampling of black and white images, which moves edges instead of mixing grey
 * levels: a line is turned into steps at fractional positions, and the output starts at the first
 * pixel and adds the steps it passes. Small hand-worked lines come first, then random images
 * compared with ReferenceResampler, a plain version of the same algorithm. A worker prepared by
 * initResample for a line length handles single rows and columns; resampleBinaryImage does the
 * whole image, rows first and then columns, and needs no preparation. Targets must be sized
 * beforehand, because that sets the output size.
 */
#include "core/image/GrayBuf.h"

#include <cstdint>
#include <functional>
#include <random>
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

// The fill of 123 is a level no test here expects, so a target pixel left unwritten shows up as a
// difference.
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
        // Counts the steps of the line that resampleRow has just left in the working arrays, so it
        // has to follow that call.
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
    // The edge before pixel 2 lies at (2 - 0.5) / 4 = 0.375, which is exactly 3 / 8, so pixel 3 is
    // the first light one.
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
    // At equal size the step before pixel i lies at (i - 0.5) / n, half a pixel ahead of i / n,
    // and so takes effect exactly at i. This holds because black and white steps alternate in sign
    // and are not merged into ramps.
    GrayBuf target = sized(w, h);
    target.resampleBinaryImage(&source);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(rowOf(target, y), rowOf(source, y)) << "row " << y;
}

// The resampling algorithm written out literally, pixel by pixel through get and set, as
// the yardstick for the optimised line and block passes.
class ReferenceResampler {
public:
    GrayBuf resample(const GrayBuf& source, int w, int h) {
        GrayBuf temp = sized(w, source.getHeight());
        for (int y = 0; y < source.getHeight(); ++y)
            line(source.getWidth(), [&](int i) { return source.get(i, y); }, w,
                 [&](int i, uint32_t v) { temp.set(i, y, v); });
        GrayBuf target = sized(w, h);
        for (int x = 0; x < w; ++x)
            line(temp.getHeight(), [&](int i) { return temp.get(x, i); }, h,
                 [&](int i, uint32_t v) { target.set(x, i, v); });
        return target;
    }

private:
    void line(int n, const std::function<uint32_t(int)>& pixel, int outLength,
              const std::function<void(int, uint32_t)>& put) {
        // d[i] is the step from pixel i - 1 to pixel i; d[0] has no predecessor and stays 0.
        d.assign(n, 0);
        for (int i = 1; i < n; ++i)
            d[i] = static_cast<int32_t>(pixel(i)) - static_cast<int32_t>(pixel(i - 1));
        const int count = edges(n);
        auto value = static_cast<int32_t>(pixel(0));
        int edge = 0;
        for (int i = 0; i < outLength; ++i) {
            const float fraction = static_cast<float>(i) / static_cast<float>(outLength);
            // A loop rather than a single test, since several steps may fall between two outputs
            // when the line shrinks. The index need not go back: run centres rise along the line,
            // as does the fraction.
            while (edge < count && positions[edge] <= fraction)
                value += steps[edge++];
            put(i, static_cast<uint32_t>(value));
        }
    }

    // Merges each run of differences with the same sign into one step, placed at the mean index
    // weighted by step size. For 0, 50, 100, 200 the sum is 1 * 50 + 2 * 50 + 3 * 100 = 450 and
    // the total 200, giving index 2.25. Returns the number of steps.
    int edges(int n) {
        positions.assign(n, 0.0f);
        steps.assign(n, 0);
        int count = 0;
        bool negative = d[0] < 0;
        int64_t sum = 0;
        int64_t total = d[0];
        for (int i = 1; i < n; ++i) {
            // Zero differences do not end a run, so a ramp with a flat stretch stays one step.
            if ((negative && d[i] > 0) || (!negative && d[i] < 0)) {
                // Nothing has been gathered if the line's first change is a fall; the test avoids
                // dividing by 0.
                if (total != 0) {
                    positions[count] = static_cast<float>(sum) / static_cast<float>(total);
                    steps[count++] = static_cast<int32_t>(total);
                }
                negative = d[i] < 0;
                sum = 0;
                total = 0;
            }
            sum += int64_t{i} * d[i];
            total += d[i];
        }
        if (total != 0) {
            positions[count] = static_cast<float>(sum) / static_cast<float>(total);
            steps[count++] = static_cast<int32_t>(total);
        }
        // Half a pixel goes off because difference i belongs to the border between pixels i - 1
        // and i. Multiplying by the reciprocal can round differently from dividing by n, and the
        // comparison is exact, so the form of this expression matters.
        for (int k = 0; k < count; ++k)
            positions[k] = (positions[k] - 0.5f) * (1.0f / static_cast<float>(n));
        return count;
    }

    std::vector<int32_t> d;
    std::vector<float> positions;
    std::vector<int32_t> steps;
};

// Blocks of a few grey levels with a sprinkle of single odd pixels, so that lines hold
// sharp steps, ramps of two levels and isolated spikes.
GrayBuf fewLevelImage(std::mt19937& rng, int w, int h) {
    static const uint8_t levels[] = {0, 0, 255, 255, 90, 170};
    const int blockW = 1 + static_cast<int>(rng() % 9);
    const int blockH = 1 + static_cast<int>(rng() % 9);
    const uint32_t salt = rng();
    GrayBuf image;
    image.setSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels of one block share both quotients and hence the hash, so they get one level;
            // the salt changes the pattern from image to image.
            uint32_t hash = (static_cast<uint32_t>(x / blockW) * 73856093u) ^
                            (static_cast<uint32_t>(y / blockH) * 19349663u) ^ salt;
            hash = hash * 2654435761u;
            image.set(x, y, levels[(hash >> 24) % 6]);
            if (rng() % 17 == 0)
                image.set(x, y, levels[rng() % 6]);
        }
    return image;
}

int randomSide(std::mt19937& rng) {
    static const int sides[] = {1, 2, 3, 7, 31, 32, 33, 64, 65, 100, 257};
    return rng() % 3 == 0 ? sides[rng() % 11] : 1 + static_cast<int>(rng() % 150);
}

TEST(GrayResample, MatchesTheLiteralAlgorithmBitForBit) {
    std::mt19937 rng(2024);
    ReferenceResampler reference;
    for (int round = 0; round < 300; ++round) {
        int w = randomSide(rng), h = randomSide(rng);
        int targetW = randomSide(rng), targetH = randomSide(rng);
        if (round < 8) {  // single rows and columns, scaled up and down
            const int n = 1 + static_cast<int>(rng() % 200);
            // Even rounds take a row and odd ones a column; the target is a column in rounds 0, 1,
            // 4 and 5 and a row in the others, so both are also turned into the opposite shape.
            w = round % 2 ? 1 : n;
            h = round % 2 ? n : 1;
            targetW = round % 4 < 2 ? 1 : 1 + static_cast<int>(rng() % 400);
            targetH = round % 4 < 2 ? 1 + static_cast<int>(rng() % 400) : 1;
        }
        const GrayBuf source = fewLevelImage(rng, w, h);
        GrayBuf target = sized(targetW, targetH);
        GrayBuf copy(source);
        target.resampleBinaryImage(&copy);
        const GrayBuf expected = reference.resample(source, targetW, targetH);
        for (int y = 0; y < targetH; ++y)
            ASSERT_EQ(rowOf(target, y), rowOf(expected, y))
                << w << "x" << h << " -> " << targetW << "x" << targetH << ", row " << y;
    }
}

TEST(GrayResample, SingleLinesMatchTheLiteralAlgorithm) {
    std::mt19937 rng(99);
    ReferenceResampler reference;
    for (int round = 0; round < 100; ++round) {
        const int n = randomSide(rng), outLength = randomSide(rng);
        const GrayBuf row = fewLevelImage(rng, n, 1);
        const GrayBuf column = fewLevelImage(rng, 1, n);
        GrayBuf worker;
        worker.initResample(n);
        GrayBuf rowTarget = sized(outLength, 1);
        GrayBuf columnTarget = sized(1, outLength);
        GrayBuf rowCopy(row), columnCopy(column);
        worker.resampleRow(&rowCopy, &rowTarget, 0);
        worker.resampleCol(&columnCopy, &columnTarget, 0);
        // With one row, the reference's column pass copies its one-pixel lines, so its result is
        // that of the row pass alone.
        EXPECT_EQ(rowOf(rowTarget, 0), rowOf(reference.resample(row, outLength, 1), 0));
        EXPECT_EQ(columnOf(columnTarget, 0),
                  columnOf(reference.resample(column, 1, outLength), 0));
    }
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
