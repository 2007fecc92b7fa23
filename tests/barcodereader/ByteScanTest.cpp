// Every twin of the byte scans against the scalar one, on random rows and windows
// that favour the edges of the fast twins' blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/barcode/ByteScan.h"
#include "core/image/GrayView.h"

namespace {

using AztecCore::Barcode::ByteScan;
using AztecCore::Image::GrayView;

using FindClass = std::int64_t (*)(const std::uint8_t*, std::int64_t, std::int64_t);

// Pairs the light and dark instantiations of one twin as plain function pointers, so a single loop
// can run all of them; the name goes into the failure message to tell which twin disagreed.
struct FindTwin {
    const char* name;
    FindClass light;
    FindClass dark;
};

std::vector<FindTwin> findTwins() {
    // The unsuffixed functions are listed unconditionally, while the suffixed ones join only where
    // the preprocessor conditions hold. Naming one outside its condition could break the build on
    // other platforms.
    std::vector<FindTwin> twins = {{"chosen", ByteScan::findClass<true>, ByteScan::findClass<false>}};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The defined() test in the condition above matters: with neither macro defined, both sides of
    // the comparison would read as 0, be equal and let this line through.
    twins.push_back({"words", ByteScan::findClassWords<true>, ByteScan::findClassWords<false>});
#endif
#if defined(__SSE2__)
    twins.push_back({"sse2", ByteScan::findClassSse2<true>, ByteScan::findClassSse2<false>});
#endif
    return twins;
}

// Runs of one class with lengths from 1 to maxRun, values of every level and mark.
std::vector<std::uint8_t> runsOfClasses(std::mt19937& random, std::size_t n, int maxRun) {
    // All of these are below 128 and all of the light values are at or above it. The neighbours
    // 127 and 128 are both present, so a comparison that is off by one at the class boundary gives
    // a different answer.
    const std::uint8_t darkValues[] = {0, 85, 120, 127};
    const std::uint8_t lightValues[] = {128, 140, 150, 170, 255};
    std::vector<std::uint8_t> row(n);
    bool light = random() % 2 != 0;
    // The header has no increment because the inner loop advances i. Each run is at least 1 long,
    // so the loop ends, and the last run is cut off at n.
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = 1 + random() % static_cast<unsigned>(maxRun);
        for (std::size_t k = 0; k < run && i < n; ++k, ++i)
            row[i] = light ? lightValues[random() % 5] : darkValues[random() % 4];
        // Switching class after every run keeps two runs from joining, so the drawn length is the
        // real one. With maxRun 1 the classes alternate at every pixel.
        light = !light;
    }
    return row;
}

TEST(ByteScan, EveryFindTwinMatchesTheScalarScan) {
    // The seed is a constant and the sequence of mt19937 is fixed by the standard, so the trial
    // number in a failure message identifies the same row and window on the next run.
    std::mt19937 random(17);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t n = 1 + random() % 120;
        const std::vector<std::uint8_t> row = runsOfClasses(random, n, 1 + static_cast<int>(random() % 40));
        // The window is half open: from lies in 0…n-1 and to in from…n. With n = 10 and from = 7
        // the remainder is taken by 4, so to is 7, 8, 9 or 10; the 7 gives an empty window.
        const std::int64_t from = random() % n;
        const std::int64_t to = from + static_cast<std::int64_t>(random() % (n - from + 1));
        // The scalar answers are worked out once per trial and serve as the reference. Windows
        // that lack the class are compared too, so a twin must also return the scalar scan's value
        // when nothing is found.
        const std::int64_t light = ByteScan::findClassScalar<true>(row.data(), from, to);
        const std::int64_t dark = ByteScan::findClassScalar<false>(row.data(), from, to);
        for (const FindTwin& twin : findTwins()) {
            ASSERT_EQ(twin.light(row.data(), from, to), light) << twin.name << " trial " << trial;
            ASSERT_EQ(twin.dark(row.data(), from, to), dark) << twin.name << " trial " << trial;
        }
    }
}

TEST(ByteScan, EveryUnlikeFindTwinMatchesTheScalarScan) {
    using FindUnlike = std::int64_t (*)(const std::uint8_t*, std::int64_t, std::int64_t, std::uint8_t);
    // Unlike findClass, this scan takes the byte to compare with at run time, so one function
    // pointer per twin is enough and no light and dark pair is needed.
    std::vector<std::pair<const char*, FindUnlike>> twins = {{"chosen", ByteScan::findUnlike}};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    twins.push_back({"words", ByteScan::findUnlikeWords});
#endif
#if defined(__SSE2__)
    twins.push_back({"sse2", ByteScan::findUnlikeSse2});
#endif
    std::mt19937 random(23);
    for (int trial = 0; trial < 3000; ++trial) {
        // Runs of the mark between other values, a top bit apart or a single bit.
        const std::uint8_t mark = trial % 3 == 0 ? 150 : static_cast<std::uint8_t>(random());
        // For a mark of 150 the first two are 22 and 151. The third is any byte and may equal the
        // mark; that does no harm, because the expected value comes from scanning the finished row
        // and not from the run lengths.
        const std::uint8_t others[] = {static_cast<std::uint8_t>(mark ^ 0x80), static_cast<std::uint8_t>(mark ^ 1),
                                       static_cast<std::uint8_t>(random())};
        const std::size_t n = 1 + random() % 120;
        const int maxRun = 1 + static_cast<int>(random() % 40);
        std::vector<std::uint8_t> row(n);
        bool marked = random() % 2 != 0;
        for (std::size_t i = 0; i < n;) {
            const std::size_t run = 1 + random() % static_cast<unsigned>(maxRun);
            // A marked run repeats one byte, while each pixel of the other runs draws its own
            // value, so near misses of both kinds can stand side by side within a single block.
            for (std::size_t k = 0; k < run && i < n; ++k, ++i) row[i] = marked ? mark : others[random() % 3];
            marked = !marked;
        }
        const std::int64_t from = random() % n;
        const std::int64_t to = from + static_cast<std::int64_t>(random() % (n - from + 1));
        // The reference gets the same mark and window as the twins, so an empty window or one
        // filled with the mark has to give the same result from all of them.
        const std::int64_t expected = ByteScan::findUnlikeScalar(row.data(), from, to, mark);
        for (const auto& [name, twin] : twins) ASSERT_EQ(twin(row.data(), from, to, mark), expected) << name << " trial " << trial;
    }
}

TEST(ByteScan, EveryValueSumTwinMatchesTheScalarSums) {
    using ValueSums = ByteScan::ValueSums (*)(const std::uint8_t*, std::int64_t, std::int64_t, std::uint8_t);
    // Each twin returns three totals in one struct: a count and the two sums named sumX and sumXX.
    // They are compared one by one below, so that a failure tells which of them went wrong.
    std::vector<std::pair<const char*, ValueSums>> twins = {{"chosen", ByteScan::valueSums}};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    twins.push_back({"words", ByteScan::valueSumsWords});
#endif
#if defined(__SSE2__)
    twins.push_back({"sse2", ByteScan::valueSumsSse2});
#endif
    std::mt19937 random(37);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t n = 1 + random() % 150;
        const std::vector<std::uint8_t> row = runsOfClasses(random, n, 1 + static_cast<int>(random() % 30));
        // Three trials in four look for 150, which runsOfClasses puts into its light runs. The
        // others take any byte, and since the rows hold only nine different values, that byte is
        // mostly absent and the sums of no match are compared.
        const std::uint8_t value = trial % 4 == 0 ? static_cast<std::uint8_t>(random()) : 150;
        const std::int64_t from = random() % n;
        const std::int64_t to = from + static_cast<std::int64_t>(random() % (n - from + 1));
        const ByteScan::ValueSums expected = ByteScan::valueSumsScalar(row.data(), from, to, value);
        for (const auto& [name, twin] : twins) {
            const ByteScan::ValueSums sums = twin(row.data(), from, to, value);
            ASSERT_EQ(sums.count, expected.count) << name << " trial " << trial;
            ASSERT_EQ(sums.sumX, expected.sumX) << name << " trial " << trial;
            ASSERT_EQ(sums.sumXX, expected.sumXX) << name << " trial " << trial;
        }
    }
}

TEST(ByteScan, RunStartsAreWhereTheClassBegins) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 1000; ++trial) {
        const std::size_t n = 1 + random() % 100;
        const std::vector<std::uint8_t> row = runsOfClasses(random, n, 1 + static_cast<int>(random() % 20));
        const std::int64_t from = random() % n;
        const std::int64_t to = from + static_cast<std::int64_t>(random() % (n - from + 1));
        for (bool light : {false, true}) {
            // The expected starts are built here from the pixels themselves rather than by a
            // scalar twin, so this test checks the definition of a run start and not just
            // agreement between implementations.
            std::vector<std::int32_t> expected;
            for (std::int64_t x = from; x < to; ++x) {
                const bool here = (row[x] >= 128) == light;
                // A run already under way at from counts as starting there, as the pixel before
                // the window is not consulted. For dark, dark, light, light, dark with the window
                // 1…5 (5 excluded) the dark starts are 1 and 4 and the light start is 2.
                const bool before = x > from && (row[x - 1] >= 128) == light;
                if (here && !before) expected.push_back(static_cast<std::int32_t>(x));
            }
            using RunStarts = void (*)(const std::uint8_t*, std::int64_t, std::int64_t, std::vector<std::int32_t>&);
            std::vector<std::pair<const char*, RunStarts>> twins = {
                {"chosen", light ? ByteScan::runStarts<true> : ByteScan::runStarts<false>},
                {"finds", light ? ByteScan::runStartsByFinds<true> : ByteScan::runStartsByFinds<false>}};
#if defined(__SSE2__)
            twins.push_back({"sse2", light ? ByteScan::runStartsSse2<true> : ByteScan::runStartsSse2<false>});
#endif
            for (const auto& [name, twin] : twins) {
                std::vector<std::int32_t> starts = {99};  // replaced, not added to
                twin(row.data(), from, to, starts);
                ASSERT_EQ(starts, expected) << name << " trial " << trial;
            }
        }
    }
}

// The merged starts of two rows: those of runStarts on each, above before below at equal x.
TEST(ByteScan, NeighbourRunStartsMergeBothRowsRunStarts) {
    using NeighbourStarts = void (*)(const std::uint8_t*, const std::uint8_t*, std::int64_t, std::int64_t,
                                     std::vector<std::uint32_t>&);
    std::mt19937 random(31);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t n = 1 + random() % 100;
        const std::vector<std::uint8_t> above = runsOfClasses(random, n, 1 + static_cast<int>(random() % 20));
        const std::vector<std::uint8_t> below = runsOfClasses(random, n, 1 + static_cast<int>(random() % 20));
        const std::int64_t from = random() % n;
        const std::int64_t to = from + static_cast<std::int64_t>(random() % (n - from + 1));
        // Bit 0 selects the row above and bit 1 the row below; the other row is passed as null.
        // The value 0 passes two nulls, for which the expected list is empty.
        const unsigned rows = random() % 4;  // which rows are looked at
        const std::uint8_t* a = (rows & 1u) != 0 ? above.data() : nullptr;
        const std::uint8_t* b = (rows & 2u) != 0 ? below.data() : nullptr;
        for (bool light : {false, true}) {
            std::vector<std::int32_t> startsAbove;
            std::vector<std::int32_t> startsBelow;
            // The per-row starts come from runStarts, which RunStartsAreWhereTheClassBegins checks
            // against the definition. A null row is not scanned, and its list stays empty for the
            // merge below.
            if (a != nullptr) (light ? ByteScan::runStarts<true> : ByteScan::runStarts<false>)(a, from, to, startsAbove);
            if (b != nullptr) (light ? ByteScan::runStarts<true> : ByteScan::runStarts<false>)(b, from, to, startsBelow);
            std::vector<std::uint32_t> expected;
            // An ordinary merge of two sorted lists. Each start x becomes 2x for the row above and
            // 2x + 1 for the row below, so the result ascends. Starts 3, 8 above and 3, 5 below
            // give 6, 7, 11, 16.
            for (std::size_t i = 0, j = 0; i < startsAbove.size() || j < startsBelow.size();) {
                // The end of the below list is tested first, so its element is read only while one
                // is left. The <= sends a tie to the row above, which keeps 2x in front of 2x + 1.
                if (j == startsBelow.size() || (i < startsAbove.size() && startsAbove[i] <= startsBelow[j]))
                    expected.push_back(2u * static_cast<std::uint32_t>(startsAbove[i++]));
                else
                    expected.push_back(2u * static_cast<std::uint32_t>(startsBelow[j++]) + 1u);
            }
            // The scalar twin is itself under test here, because the expected list was merged from
            // runStarts and does not come from it.
            std::vector<std::pair<const char*, NeighbourStarts>> twins = {
                {"chosen", light ? ByteScan::neighbourRunStarts<true> : ByteScan::neighbourRunStarts<false>},
                {"scalar", light ? ByteScan::neighbourRunStartsScalar<true> : ByteScan::neighbourRunStartsScalar<false>}};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            twins.push_back(
                {"words", light ? ByteScan::neighbourRunStartsWords<true> : ByteScan::neighbourRunStartsWords<false>});
#endif
#if defined(__SSE2__)
            twins.push_back(
                {"sse2", light ? ByteScan::neighbourRunStartsSse2<true> : ByteScan::neighbourRunStartsSse2<false>});
#endif
            for (const auto& [name, twin] : twins) {
                std::vector<std::uint32_t> starts = {99};  // replaced, not added to
                twin(a, b, from, to, starts);
                ASSERT_EQ(starts, expected) << name << " trial " << trial << " light " << light;
            }
        }
    }
}

TEST(ByteScan, ChangeRecordingTwinsAgree) {
    std::mt19937 random(29);
    for (int trial = 0; trial < 3000; ++trial) {
        // A w × h image walked along a row (stride 1) or a column (stride w).
        const int w = 1 + static_cast<int>(random() % 70);
        const int h = 1 + static_cast<int>(random() % 70);
        const std::vector<std::uint8_t> image =
            runsOfClasses(random, static_cast<std::size_t>(w) * h, 1 + static_cast<int>(random() % 30));
        // Both directions go through the same interface: n counts the pixels on the line and
        // stride is the distance between neighbours. With w = 10 and h = 4, row 2 starts at byte
        // 20 with stride 1, and column 3 starts at byte 3 with stride 10 and ends at 33.
        const bool alongRow = random() % 2 != 0;
        const std::int64_t n = alongRow ? w : h;
        const std::ptrdiff_t stride = alongRow ? 1 : w;
        const std::uint8_t* line = alongRow ? image.data() + static_cast<std::size_t>(random() % h) * w
                                            : image.data() + random() % w;
        // Both ends are positions on the line, in 0…n-1 and in either order. The step has to point
        // from a to b, so it is derived from them; equal ends take 1.
        const std::int64_t a = random() % n;
        const std::int64_t b = random() % n;
        const int step = a <= b ? 1 : -1;
        ByteScan::Changes scalar;
        ByteScan::Changes words;
        ByteScan::Changes chosen;
        // All three records start from the same value, so a slot that no twin writes compares
        // equal, while a slot written by only one of them shows up as a difference.
        scalar.fill(-1);
        words.fill(-1);
        chosen.fill(-1);
        ByteScan::recordChangesScalar(line, n, stride, a, b, step, scalar);
        ByteScan::recordChangesWords(line, n, stride, a, b, step, words);
        ByteScan::recordChanges(line, n, stride, a, b, step, chosen);
        ASSERT_EQ(words, scalar) << "trial " << trial;
        ASSERT_EQ(chosen, scalar) << "trial " << trial;
    }
}

// A w × h view with the given row stride over random bytes, junk in the padding.
struct Picture {
    std::vector<std::uint8_t> bytes;
    // Built on bytes.data(), so a copied Picture needs a new view over its own bytes, as
    // QuantisingTwinsAgree makes one.
    GrayView view;
};

Picture randomPicture(std::mt19937& random, int w, int h, std::size_t padding) {
    Picture p;
    const std::size_t stride = static_cast<std::size_t>(w) + padding;
    // The last row carries no padding, so the buffer ends exactly at the last pixel. With w = 5, h
    // = 3 and padding 2 that is 7 * 2 + 5 = 19 bytes. The formula needs h to be at least 1.
    p.bytes.resize(stride * static_cast<std::size_t>(h - 1) + static_cast<std::size_t>(w));
    for (auto& b : p.bytes) b = static_cast<std::uint8_t>(random());
    // The view is made only after the resize, which may move the bytes. Returning p keeps them in
    // place, since moving a vector hands over its buffer.
    p.view = GrayView(p.bytes.data(), w, h, stride);
    return p;
}

TEST(ByteScan, GreyRangeTwinsAgree) {
    std::mt19937 random(3);
    for (int trial = 0; trial < 1000; ++trial) {
        const int w = 1 + static_cast<int>(random() % 60);
        const int h = 1 + static_cast<int>(random() % 20);
        const Picture p = randomPicture(random, w, h, random() % 20);
        const int x0 = static_cast<int>(random() % w);
        // The remainder is taken by w - x0, so x1 stays within x0…w-1 and never reaches w. The
        // quantising test below adds 1 to its divisor and does let x1 become w.
        const int x1 = x0 + static_cast<int>(random() % (w - x0));
        const int y0 = static_cast<int>(random() % h);
        const int y1 = y0 + static_cast<int>(random() % (h - y0));
        const ByteScan::GreyRange expected = ByteScan::greyRangeScalar(p.view, x0, y0, x1, y1);
        for (const ByteScan::GreyRange got :
             {ByteScan::greyRangeBlocks(p.view, x0, y0, x1, y1), ByteScan::greyRange(p.view, x0, y0, x1, y1)}) {
            ASSERT_EQ(got.minimum, expected.minimum) << "trial " << trial;
            ASSERT_EQ(got.maximum, expected.maximum) << "trial " << trial;
        }
    }
}

TEST(ByteScan, QuantisingTwinsAgree) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 1000; ++trial) {
        const int w = 1 + static_cast<int>(random() % 60);
        const int h = 1 + static_cast<int>(random() % 12);
        const Picture p = randomPicture(random, w, h, random() % 20);
        const int x0 = static_cast<int>(random() % w);
        // Here x1 may equal w, and it may equal x0. The same holds for y1 below.
        const int x1 = x0 + static_cast<int>(random() % (w - x0 + 1));
        const int y0 = static_cast<int>(random() % h);
        const int y1 = y0 + static_cast<int>(random() % (h - y0 + 1));
        // Ordered, unordered and unreachable thresholds alike, on the pixels or, every
        // other trial, on 255 minus them.
        const ByteScan::Thresholds t{static_cast<std::uint32_t>(random() % 300),
                                     static_cast<std::uint32_t>(random() % 300),
                                     static_cast<std::uint32_t>(random() % 300), trial % 2 == 1};
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(w) * h);
        // The outputs start as one and the same junk, copied before any twin runs. As whole
        // buffers are compared, a byte written outside the window by just one twin is caught as
        // well.
        for (auto& b : expected) b = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> blocks = expected;
        std::vector<std::uint8_t> chosen = expected;
        ByteScan::quantiseScalar(p.view, x0, y0, x1, y1, t, expected.data());
        ByteScan::quantiseBlocks(p.view, x0, y0, x1, y1, t, blocks.data());
        ByteScan::quantise(p.view, x0, y0, x1, y1, t, chosen.data());
        ASSERT_EQ(blocks, expected) << "trial " << trial;
        ASSERT_EQ(chosen, expected) << "trial " << trial;
        if (!t.inverted) continue;
        // An inverted run must equal a plain run on the negative, where a pixel of 200 has become
        // 55. The copy has its own bytes, so its view is built anew below with the same stride.
        Picture negative = p;
        for (auto& b : negative.bytes) b = static_cast<std::uint8_t>(255 - b);
        negative.view = GrayView(negative.bytes.data(), w, h, p.view.stride());
        std::vector<std::uint8_t> plain = blocks;
        // Only the three thresholds are given, which leaves the inversion flag at its default. The
        // buffer was copied from a finished result, so the bytes outside the window already match
        // the expected ones.
        ByteScan::quantiseScalar(negative.view, x0, y0, x1, y1, {t.low, t.mid, t.high}, plain.data());
        ASSERT_EQ(plain, expected) << "trial " << trial;
    }
}

}  // namespace
