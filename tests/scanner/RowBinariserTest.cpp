// The row kernels of the bull's-eye scan: what the plain kernel computes, and that the
// vector kernel computes exactly the same on any row.

#include "core/barcode/RowBinariser.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/ScannerFrames.h"

using AztecCore::Barcode::RowBinariser;
using Kernel = RowBinariser::Kernel;
using kavtest::Frame;

namespace {

struct Statistics {
    std::vector<std::uint8_t> mean, low, high;
};

Statistics statisticsOf(const std::vector<std::uint8_t>& row, Kernel kernel) {
    const int width = static_cast<int>(row.size());
    const auto blocks = static_cast<std::size_t>(RowBinariser::blockCount(width));
    Statistics s{std::vector<std::uint8_t>(blocks), std::vector<std::uint8_t>(blocks),
                 std::vector<std::uint8_t>(blocks)};
    RowBinariser::blockStatistics(row.data(), width, s.mean.data(), s.low.data(), s.high.data(),
                                  kernel);
    return s;
}

struct Bands {
    std::vector<std::uint8_t> low, high;
    int active;
};

Bands bandsOf(const Statistics& s, int noiseBand, Kernel kernel) {
    const int blocks = static_cast<int>(s.mean.size());
    Bands b{std::vector<std::uint8_t>(s.mean.size()), std::vector<std::uint8_t>(s.mean.size()), 0};
    b.active = RowBinariser::blockBands(blocks, s.mean.data(), s.low.data(), s.high.data(),
                                        noiseBand, b.low.data(), b.high.data(), kernel);
    return b;
}

std::vector<std::int32_t> changesOf(const std::vector<std::uint8_t>& row, const Bands& bands,
                                    Kernel kernel) {
    std::vector<std::int32_t> out(row.size());
    const int n =
        RowBinariser::colourChanges(row.data(), static_cast<int>(row.size()), bands.low.data(),
                                    bands.high.data(), out.data(), kernel);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Rows a camera might give: flat stretches, edges of every width, noise, full-range jumps.
std::vector<std::uint8_t> randomRow(std::mt19937& engine, int width) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    int level = static_cast<int>(engine() % 256);
    int x = 0;
    while (x < width) {
        const int run = 1 + static_cast<int>(engine() % (engine() % 2 != 0 ? 4 : 40));
        const int noise = static_cast<int>(engine() % 3) * 12;
        level = static_cast<int>(engine() % 256);
        for (int i = 0; i < run && x < width; ++i, ++x) {
            const int v =
                level + (noise > 0 ? static_cast<int>(engine() % (noise + 1)) - noise / 2 : 0);
            row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
    return row;
}

TEST(RowBinariser, PlainStatisticsAreMeanMinimumAndMaximumPerBlock) {
    std::vector<std::uint8_t> row(40, 100);
    row[3] = 10;
    row[17] = 250;
    row[39] = 7;  // the last block holds pixels 32 to 39
    const Statistics s = statisticsOf(row, Kernel::Plain);
    ASSERT_EQ(s.mean.size(), 3u);
    EXPECT_EQ(s.low[0], 10);
    EXPECT_EQ(s.high[0], 100);
    EXPECT_EQ(s.mean[0], (15 * 100 + 10) / 16);
    EXPECT_EQ(s.high[1], 250);
    EXPECT_EQ(s.low[2], 7);
    EXPECT_EQ(s.mean[2], (7 * 100 + 7) / 8);
}

TEST(RowBinariser, BandsAroundTheWindowMeanOnlyWhereThereIsContrast) {
    // Three blocks of range 100 around a mean of 100, then a flat stretch.
    const Statistics s{{100, 100, 100, 120, 120, 120},
                       {50, 60, 70, 118, 119, 119},
                       {150, 140, 130, 121, 122, 121}};
    const Bands b = bandsOf(s, 0, Kernel::Plain);
    // Block 1: window 0–2, range 150 - 50, band 100 / 8 = 12 either side of 99 ((300 * 85) >> 8).
    EXPECT_EQ(b.low[1], 99 - 12);
    EXPECT_EQ(b.high[1], 99 + 12);
    // Block 4: range 4, below the contrast that makes runs.
    EXPECT_EQ(b.low[4], 0);
    EXPECT_EQ(b.high[4], 255);
    // Block 3's window reaches block 2: range 130 - 70 = 60.
    EXPECT_LT(b.low[3], b.high[3]);
    EXPECT_EQ(b.active, 4);
    // A noise band of half the range or more switches a window off.
    EXPECT_EQ(bandsOf(s, 50, Kernel::Plain).active, 0);
}

TEST(RowBinariser, ChangesFollowTheBandsWithHysteresis) {
    // One block, band 100 … 150: 120 keeps the colour before it.
    const std::vector<std::uint8_t> row = {200, 120, 90,  120, 140, 160, 120, 60,
                                           30,  200, 200, 200, 200, 200, 200, 200};
    const Bands bands{{100}, {150}, 1};
    const std::vector<std::int32_t> expected = {2, 5, 7, 9};
    EXPECT_EQ(changesOf(row, bands, Kernel::Plain), expected);
    // The row starts light: a dark first pixel is a change at 0.
    const std::vector<std::uint8_t> dark(16, 20);
    EXPECT_EQ(changesOf(dark, bands, Kernel::Plain), std::vector<std::int32_t>{0});
    // A block without a band changes nothing.
    EXPECT_TRUE(changesOf(row, Bands{{0}, {255}, 0}, Kernel::Plain).empty());
}

TEST(RowBinariser, VectorKernelGivesThePlainKernelsResults) {
    if (RowBinariser::fastest() != Kernel::Vector) GTEST_SKIP() << "no vector kernel in this build";
    std::mt19937 engine(20240613);
    for (int trial = 0; trial < 600; ++trial) {
        const int width = 1 + static_cast<int>(engine() % 700);
        const std::vector<std::uint8_t> row = randomRow(engine, width);
        const Statistics plain = statisticsOf(row, Kernel::Plain);
        const Statistics vector = statisticsOf(row, Kernel::Vector);
        ASSERT_EQ(plain.mean, vector.mean) << "width " << width;
        ASSERT_EQ(plain.low, vector.low) << "width " << width;
        ASSERT_EQ(plain.high, vector.high) << "width " << width;

        const int noise = static_cast<int>(engine() % 3) * static_cast<int>(engine() % 40);
        const Bands plainBands = bandsOf(plain, noise, Kernel::Plain);
        const Bands vectorBands = bandsOf(plain, noise, Kernel::Vector);
        ASSERT_EQ(plainBands.low, vectorBands.low) << "width " << width;
        ASSERT_EQ(plainBands.high, vectorBands.high) << "width " << width;
        ASSERT_EQ(plainBands.active, vectorBands.active) << "width " << width;

        ASSERT_EQ(changesOf(row, plainBands, Kernel::Plain),
                  changesOf(row, plainBands, Kernel::Vector))
            << "width " << width;
    }
}

// The noise band of a frame held in a larger buffer, rows `stride` bytes apart, with bytes
// of 255 between the rows that no count may see.
int noiseBandOf(const Frame& frame, std::size_t stride, Kernel kernel) {
    std::vector<std::uint8_t> buffer(stride * static_cast<std::size_t>(frame.height - 1) +
                                         static_cast<std::size_t>(frame.width),
                                     255);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width,
                    frame.width, buffer.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    return RowBinariser::noiseBand(buffer.data(), frame.width, frame.height, stride, kernel);
}

Frame frameOf(int width, int height, const std::vector<std::uint8_t>& values) {
    Frame f;
    f.width = width;
    f.height = height;
    f.pixels = values;
    return f;
}

TEST(RowBinariser, NoiseBandIsFourAndAHalfTimesTheQuarterStep) {
    // Rows 12, 36, … are counted, each with its pairs (x, x + 1) at x = 0, 4, 8, …: the
    // band is 0 while a quarter of those pairs are flat, else 9 / 2 of their step of 10.
    struct Case {
        const char* name;
        int width, height;
        int everyNth;  // pairs x = 0, 4, … whose step is 10, the others flat; 0: none
        int expected;
    };
    const Case cases[] = {
        {"flat", 64, 48, 0, 0},
        {"three of four pairs steep", 64, 48, 4, 0},    // one in four flat: a quarter
        {"every pair steep", 64, 48, 1, 45},            // 10 * 9 / 2
        {"one row counted", 64, 13, 1, 45},
        {"no row counted", 64, 12, 1, 0},
        {"single column", 1, 48, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width * c.height), 100);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0, pair = 0; x + 1 < c.width; x += 4, ++pair) {
                const bool steep = c.everyNth == 1 || (c.everyNth > 1 && pair % c.everyNth != 0);
                if (steep) pixels[static_cast<std::size_t>(y * c.width + x + 1)] = 110;
            }
        const Frame f = frameOf(c.width, c.height, pixels);
        EXPECT_EQ(noiseBandOf(f, static_cast<std::size_t>(c.width), Kernel::Plain), c.expected)
            << c.name;
    }
}

TEST(RowBinariser, VectorNoiseBandIsThePlainOne) {
    if (RowBinariser::fastest() != Kernel::Vector) GTEST_SKIP() << "no vector kernel in this build";
    struct Case {
        std::string name;
        Frame frame;
    };
    std::vector<Case> cases = {
        {"blurred noise VGA", kavtest::blurredNoiseFrame(640, 480, 3.0, 7)},
        {"blurred noise odd width", kavtest::blurredNoiseFrame(333, 211, 1.5, 3)},
        {"office scene", kavtest::officeScene(1280, 720, 4)},
        {"text", kavtest::textFrame(700, 300, 9, 5)},
        {"symbol", kavtest::renderFrame(kavtest::filledSymbol(3, "noise"), kavtest::FrameOptions())},
    };
    // Random rows of every width around the vector's 64-pixel steps and beyond.
    std::mt19937 engine(20270105);
    for (int width : {1, 2, 5, 63, 64, 65, 66, 69, 128, 129, 130, 200, 701}) {
        std::vector<std::uint8_t> pixels;
        const int height = 13 + static_cast<int>(engine() % 60);
        for (int y = 0; y < height; ++y) {
            const std::vector<std::uint8_t> row = randomRow(engine, width);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        cases.push_back({"random, width " + std::to_string(width), frameOf(width, height, pixels)});
    }
    for (const Case& c : cases) {
        const Frame& f = c.frame;
        for (const std::size_t padding : {0, 3, 64}) {
            const std::size_t stride = static_cast<std::size_t>(f.width) + padding;
            EXPECT_EQ(noiseBandOf(f, stride, Kernel::Vector), noiseBandOf(f, stride, Kernel::Plain))
                << c.name << ", stride " << stride;
        }
    }
}

TEST(RowBinariser, StepSearchSeesOnlyItsWindow) {
    // Steps: 40 between pixels 4 and 5, 10 between 20 and 21.
    std::vector<std::uint8_t> row(40, 100);
    for (int x = 5; x <= 20; ++x) row[static_cast<std::size_t>(x)] = 140;
    row[21] = 130;
    struct Case {
        int from, to, least;
        bool expected;
    };
    const Case cases[] = {
        {1, 39, 40, true},  {5, 5, 40, true},   {6, 39, 40, false}, {1, 4, 40, false},
        {6, 39, 10, true},  {6, 20, 10, false}, {1, 39, 41, false}, {6, 20, 0, true},
        {6, 5, 0, false},   {1, 39, 256, false},
    };
    for (const Kernel kernel : {Kernel::Plain, RowBinariser::fastest()})
        for (const Case& c : cases)
            EXPECT_EQ(RowBinariser::hasStep(row.data(), 40, c.from, c.to, c.least, kernel),
                      c.expected)
                << "from " << c.from << " to " << c.to << " least " << c.least;
}

TEST(RowBinariser, VectorStepSearchIsThePlainOne) {
    if (RowBinariser::fastest() != Kernel::Vector) GTEST_SKIP() << "no vector kernel in this build";
    std::mt19937 engine(20270106);
    int found = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const int width = 2 + static_cast<int>(engine() % 80);
        // The row alone in its buffer, so that a read past its end is one a sanitiser sees.
        const std::vector<std::uint8_t> row = randomRow(engine, width);
        const int from = 1 + static_cast<int>(engine() % static_cast<unsigned>(width - 1));
        const int to = std::min(width - 1, from - 1 + static_cast<int>(engine() % 40));
        const int least = static_cast<int>(engine() % 270) - 5;
        const bool plain = RowBinariser::hasStep(row.data(), width, from, to, least, Kernel::Plain);
        ASSERT_EQ(RowBinariser::hasStep(row.data(), width, from, to, least, Kernel::Vector), plain)
            << "width " << width << " from " << from << " to " << to << " least " << least;
        found += plain ? 1 : 0;
    }
    // Both outcomes, often.
    EXPECT_GT(found, 2000);
    EXPECT_LT(found, 18000);
}

TEST(RowBinariser, RunExtremesSeeOnlyTheRun) {
    // 10 and 250 lie just outside the run [20, 37) on either side; 40 and 200 inside it.
    std::vector<std::uint8_t> row(60, 120);
    row[19] = 10;
    row[37] = 250;
    row[20] = 40;
    row[36] = 200;
    struct Case {
        int begin, end;
        int darkest, lightest;
    };
    const Case cases[] = {
        {20, 37, 40, 200}, {21, 36, 120, 120}, {19, 38, 10, 250}, {20, 21, 40, 40},
        {36, 37, 200, 200}, {0, 20, 10, 120},  {0, 60, 10, 250},  {38, 60, 120, 120},
    };
    for (const Kernel kernel : {Kernel::Plain, RowBinariser::fastest()})
        for (const Case& c : cases) {
            EXPECT_EQ(RowBinariser::darkest(row.data(), c.begin, c.end, kernel), c.darkest)
                << "begin " << c.begin << " end " << c.end;
            EXPECT_EQ(RowBinariser::lightest(row.data(), c.begin, c.end, kernel), c.lightest)
                << "begin " << c.begin << " end " << c.end;
        }
}

TEST(RowBinariser, VectorRunExtremesAreThePlainOnes) {
    if (RowBinariser::fastest() != Kernel::Vector) GTEST_SKIP() << "no vector kernel in this build";
    std::mt19937 engine(20270107);
    for (int trial = 0; trial < 20000; ++trial) {
        const int width = 1 + static_cast<int>(engine() % 90);
        // The row alone in its buffer, so that a read past its end is one a sanitiser sees.
        const std::vector<std::uint8_t> row = randomRow(engine, width);
        const int begin = static_cast<int>(engine() % static_cast<unsigned>(width));
        const int end = std::min(width, begin + 1 + static_cast<int>(engine() % 40));
        ASSERT_EQ(RowBinariser::darkest(row.data(), begin, end, Kernel::Vector),
                  RowBinariser::darkest(row.data(), begin, end, Kernel::Plain))
            << "width " << width << " run " << begin << " to " << end;
        ASSERT_EQ(RowBinariser::lightest(row.data(), begin, end, Kernel::Vector),
                  RowBinariser::lightest(row.data(), begin, end, Kernel::Plain))
            << "width " << width << " run " << begin << " to " << end;
    }
}

}  // namespace
