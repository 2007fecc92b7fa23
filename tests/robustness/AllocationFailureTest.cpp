// recognize() when memory runs out: whichever allocation fails, the reader
// throws nothing, leaves nothing allocated once it is gone and never answers with a
// wrong text.
// While memory stays exhausted the answer is the empty text. A single failed
// allocation inside the mode-message correction only rejects that one reading
// of the ring (the decoder turns every standard exception there into "not a
// mode message"), so a later start point may still read the symbol.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/KavBarcodeReader.h"
#include "robustness/CountingAllocator.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::CountingAllocator;

const std::string kPayload = "Out of memory, out of luck";

// Small, so that one recognize() costs little and the sweep stays short.
kavtest::Frame symbolFrame() {
    kavtest::FrameOptions options;
    options.width = 200;
    options.height = 160;
    options.moduleSize = 4.0;
    return kavtest::renderFrame(kavtest::encodeAztec(kPayload), options);
}

struct Attempt {
    std::string result;
    bool threw = false;
    std::size_t leakedBlocks = 0;
};

// A reader keeps the binarised plane for its next frame: what it leaves is counted once
// it is gone.
Attempt recognizeFailingAt(const kavtest::Frame& frame, std::uint64_t n, bool persistent) {
    Attempt run;
    run.result.reserve(64);  // the result's own buffer is not the reader's
    const std::size_t before = CountingAllocator::liveBlocks();
    {
        const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
        CountingAllocator::failAfter(n, persistent);
        try {
            std::string result = reader->recognize(frame.pixels, frame.width, frame.height);
            CountingAllocator::disarm();
            run.result = result;
        } catch (...) {
            CountingAllocator::disarm();
            run.threw = true;
        }
    }
    const std::size_t after = CountingAllocator::liveBlocks();
    run.leakedBlocks = after > before ? after - before : 0;
    return run;
}

// Allocations one successful recognize() makes on the frame.
std::uint64_t allocationsOfOneRun(const kavtest::Frame& frame) {
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    const std::uint64_t start = CountingAllocator::allocations();
    const std::string result = reader->recognize(frame.pixels, frame.width, frame.height);
    const std::uint64_t used = CountingAllocator::allocations() - start;
    EXPECT_EQ(result, kPayload);
    return used;
}

// Every one of the first allocations, then evenly spaced ones up to the last.
std::vector<std::uint64_t> failurePoints(std::uint64_t total) {
    std::vector<std::uint64_t> points;
    const std::uint64_t dense = std::min<std::uint64_t>(total, 64);
    for (std::uint64_t n = 1; n <= dense; ++n) points.push_back(n);
    const std::uint64_t step = std::max<std::uint64_t>(1, total / 300);
    for (std::uint64_t n = dense + 1; n <= total; n += step) points.push_back(n);
    if (points.back() != total) points.push_back(total);
    return points;
}

class AllocationFailure : public testing::TestWithParam<bool> {};

TEST_P(AllocationFailure, NoFailurePointCrashesLeaksOrMisreads) {
    const bool persistent = GetParam();
    const kavtest::Frame frame = symbolFrame();
    const std::uint64_t total = allocationsOfOneRun(frame);
    ASSERT_GT(total, 0u);
    int tried = 0;
    int recovered = 0;
    for (std::uint64_t n : failurePoints(total)) {
        const Attempt run = recognizeFailingAt(frame, n, persistent);
        ASSERT_TRUE(CountingAllocator::failureDelivered()) << "allocation " << n << " of " << total;
        ++tried;
        EXPECT_FALSE(run.threw) << "allocation " << n;
        if (persistent || run.result != kPayload)
            EXPECT_EQ(run.result, "") << "allocation " << n << " of " << total << " failed";
        else
            ++recovered;
        EXPECT_EQ(run.leakedBlocks, 0u) << "allocation " << n;
    }
    RecordProperty("failure_points", tried);
    RecordProperty("recovered", recovered);
    // The reader is whole again afterwards.
    EXPECT_EQ(allocationsOfOneRun(frame), total);
}

INSTANTIATE_TEST_SUITE_P(Recognize, AllocationFailure, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "from_then_on" : "single";
                         });

// read() likewise, with its strided frame and the corner measurement: whatever
// fails, nothing is thrown or left allocated, and a result is the whole one.
TEST(ReadAllocationFailure, NoFailurePointCrashesLeaksOrMisreads) {
    const kavtest::Frame frame = symbolFrame();
    const int stride = frame.width + 16;
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(stride) * (frame.height - 1) + frame.width, 0);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                    plane.begin() + static_cast<std::ptrdiff_t>(y) * stride);
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    // The first read also builds the text tables that every later one shares.
    reader->read(plane.data(), plane.size(), frame.width, frame.height, stride);
    const std::uint64_t start = CountingAllocator::allocations();
    const auto whole = reader->read(plane.data(), plane.size(), frame.width, frame.height, stride);
    const std::uint64_t total = CountingAllocator::allocations() - start;
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(std::string(whole->bytes.begin(), whole->bytes.end()), kPayload);
    for (std::uint64_t n : failurePoints(total)) {
        for (bool persistent : {false, true}) {
            const std::size_t before = CountingAllocator::liveBlocks();
            bool threw = false;
            bool wrong = false;
            CountingAllocator::failAfter(n, persistent);
            try {
                const auto result = reader->read(plane.data(), plane.size(), frame.width, frame.height, stride);
                CountingAllocator::disarm();
                wrong = result.has_value() &&
                        (result->bytes != whole->bytes || persistent || result->corners[0].x != whole->corners[0].x);
            } catch (...) {
                CountingAllocator::disarm();
                threw = true;
            }
            EXPECT_FALSE(threw) << "allocation " << n;
            EXPECT_FALSE(wrong) << "allocation " << n << (persistent ? " and on" : "");
            EXPECT_EQ(CountingAllocator::liveBlocks(), before) << "allocation " << n;
        }
    }
}

// Beyond the plane it keeps for the next frame, a reader holds nothing after a frame:
// a second frame leaves what the first left, and the reader takes it all with it.
TEST(AllocationFailureBaseline, SuccessfulRunLeavesNothingAllocated) {
    const kavtest::Frame frame = symbolFrame();
    std::string result;
    result.reserve(64);
    const std::size_t before = CountingAllocator::liveBlocks();
    {
        const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
        result = reader->recognize(frame.pixels, frame.width, frame.height);
        const std::size_t afterFirst = CountingAllocator::liveBlocks();
        EXPECT_EQ(reader->recognize(frame.pixels, frame.width, frame.height), kPayload);
        EXPECT_EQ(CountingAllocator::liveBlocks(), afterFirst);
    }
    EXPECT_EQ(result, kPayload);
    EXPECT_EQ(CountingAllocator::liveBlocks(), before);
}

}  // namespace
