// The row test of the bull's-eye scan: which runs read a row hit, and that the vector
// kernel finds exactly the plain kernel's runs on any row.

#include "core/barcode/RowPatterns.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using AztecCore::Barcode::RowPatterns;
using Kernel = RowPatterns::Kernel;

namespace {

// Changes from run lengths, with the virtual change at the row's start.
std::vector<std::int32_t> changesOf(const std::vector<int>& runs) {
    std::vector<std::int32_t> t{0};
    for (int run : runs) t.push_back(t.back() + run);
    return t;
}

// The runs found among all of the row's changes, which are followed by the look-ahead.
std::vector<std::int32_t> found(std::vector<std::int32_t> t, Kernel kernel) {
    const int last = static_cast<int>(t.size()) - 5;
    t.insert(t.end(), RowPatterns::lookAhead, t.back());
    std::vector<std::int32_t> out(t.size());
    out.resize(static_cast<std::size_t>(RowPatterns::find(t.data(), 3, last, out.data(), kernel)));
    return out;
}

TEST(RowPatterns, RingsAroundACentreRunReadAHit) {
    struct Case {
        const char* name;
        std::vector<int> runs;  // run 4 is the centre run
        bool hit;
        double unit;
    };
    const Case cases[] = {
        {"through the centre module", {9, 4, 4, 4, 4, 4, 4, 4, 9}, true, 4.0},
        {"centre run a pixel wider", {9, 4, 4, 4, 5, 4, 4, 4, 9}, true, 4.0},
        {"blurred: dark runs wider", {9, 5, 5, 3, 5, 3, 5, 5, 9}, true, 4.0},
        {"chord of three modules", {9, 9, 4, 4, 12, 4, 4, 9, 9}, true, 4.0},
        {"centre too long for a chord", {9, 9, 4, 4, 16, 4, 4, 9, 9}, false, 0.0},
        {"unequal rings", {9, 4, 4, 7, 4, 4, 4, 4, 9}, false, 0.0},
        {"modules too long", {60, 25, 25, 25, 25, 25, 25, 25, 60}, false, 0.0},
        {"ring beyond too narrow", {9, 1, 4, 4, 4, 4, 4, 4, 9}, false, 0.0},
        {"ring beyond too wide", {9, 4, 4, 4, 4, 4, 4, 8, 9}, false, 0.0},
    };
    for (const Case& c : cases) {
        const std::vector<std::int32_t> t = changesOf(c.runs);
        double unit = 0.0;
        EXPECT_EQ(RowPatterns::isPattern(t.data(), 4, unit), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(unit, c.unit) << c.name;
            EXPECT_EQ(RowPatterns::unitAround(t.data(), 4), c.unit) << c.name;
        }
    }
}

// Runs a textured or printed row gives: mostly short and random, now and then near a
// bull's-eye's rhythm or far longer than any module (up to thousands of pixels, beyond
// what the vector kernel's lanes hold).
std::vector<int> randomRuns(std::mt19937& engine, int count) {
    std::vector<int> runs;
    int unit = 1 + static_cast<int>(engine() % 30);
    for (int i = 0; i < count; ++i) {
        const unsigned kind = engine() % 16;
        if (kind == 0) unit = 1 + static_cast<int>(engine() % 30);
        int run;
        if (kind < 9)
            run = std::max(0, unit + static_cast<int>(engine() % 5) - 2);
        else if (kind < 13)
            run = static_cast<int>(engine() % 40);
        else if (kind < 15)
            run = static_cast<int>(engine() % 4) * unit + static_cast<int>(engine() % 3);
        else
            run = 90 + static_cast<int>(engine() % (engine() % 2 != 0 ? 100 : 5000));
        runs.push_back(run);
    }
    return runs;
}

TEST(RowPatterns, VectorKernelFindsThePlainKernelsRuns) {
    if (RowPatterns::fastest() != Kernel::Vector) GTEST_SKIP() << "no vector kernel in this build";
    std::mt19937 engine(20261221);
    int hits = 0;
    // Rows of up to 700 runs: longer than the stretch the x86 kernel packs at once.
    for (int trial = 0; trial < 3000; ++trial) {
        const int count = 8 + static_cast<int>(engine() % 700);
        const std::vector<std::int32_t> t = changesOf(randomRuns(engine, count));
        const std::vector<std::int32_t> plain = found(t, Kernel::Plain);
        for (const std::int32_t c : plain) {
            double unit = 0.0;
            RowPatterns::isPattern(t.data(), c, unit);
            ASSERT_EQ(RowPatterns::unitAround(t.data(), c), unit) << "trial " << trial << ", run " << c;
        }
        ASSERT_EQ(plain, found(t, Kernel::Vector)) << "trial " << trial << ", " << count << " runs";
        hits += static_cast<int>(plain.size());
    }
    // The rows must exercise both outcomes.
    EXPECT_GT(hits, 3000);
}

// One bull's-eye's seven runs of 4 px among runs that never read the pattern (powers of two
// in turn), fenced by runs of 40 px, with its centre run at every place of the row in turn: at
// each lane of the eight tested at once and on either side of the seams between the stretches
// that the x86 kernel packs.
TEST(RowPatterns, ALoneBullsEyeIsFoundWhereverItsCentreRunFalls) {
    auto filler = [](std::vector<int>& runs, int count) {
        for (int i = 0; i < count; ++i) runs.push_back(1 << (i % 6));
    };
    for (const Kernel kernel : {Kernel::Plain, RowPatterns::fastest()})
        for (int centre = 3; centre < 600;
             centre += centre < 20 || (centre > 240 && centre < 280) ? 1 : 37) {
            std::vector<int> runs;
            if (centre > 3) {
                filler(runs, centre - 4);
                runs.push_back(40);
            }
            runs.insert(runs.end(), 7, 4);  // runs centre - 3 … centre + 3
            runs.push_back(40);
            filler(runs, 40);
            ASSERT_EQ(found(changesOf(runs), kernel), std::vector<std::int32_t>{centre})
                << "centre run " << centre;
        }
}

}  // namespace
