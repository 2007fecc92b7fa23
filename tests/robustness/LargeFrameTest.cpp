// A very large frame costs a bounded multiple of its own size. Measured on
// 8192 x 8192: about 2x the frame for a uniform frame (the grey image, which
// the reader shares, and its binarised image) and about 2.2x with a symbol
// (besides, the log of the light flood fill's marks, one byte per pixel).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/KavBarcodeReader.h"
#include "robustness/CountingAllocator.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::CountingAllocator;

constexpr int kSide = 8192;
constexpr std::size_t kFrameBytes = std::size_t{kSide} * kSide;
// Peak heap of one recognize() beyond the caller's frame, in frame sizes.
constexpr double kMaxFrameMultiple = 2.5;

const std::string kPayload = "Eight thousand pixels a side";

// The symbol is rendered small and pasted into the middle of the big frame.
kavtest::Frame largeFrame(bool withSymbol) {
    kavtest::Frame frame = kavtest::uniformFrame(kSide, kSide, 200);
    if (!withSymbol) return frame;
    kavtest::FrameOptions options;
    options.width = 320;
    options.height = 320;
    options.moduleSize = 6.0;
    const kavtest::Frame small = kavtest::renderFrame(kavtest::encodeAztec(kPayload), options);
    const int left = (kSide - small.width) / 2;
    const int top = (kSide - small.height) / 2;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            frame.pixels[static_cast<std::size_t>(top + y) * kSide + static_cast<std::size_t>(left + x)] =
                small.at(x, y);
    return frame;
}

double peakMultipleOfRecognize(const kavtest::Frame& frame, std::string& result) {
    result.reserve(64);
    const std::size_t base = CountingAllocator::liveBytes();
    const std::size_t blocks = CountingAllocator::liveBlocks();
    CountingAllocator::resetPeak();
    {
        // The reader keeps the binarised plane for its next frame, until it is gone.
        const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
        result = reader->recognize(frame.pixels, frame.width, frame.height);
    }
    const std::size_t extra = CountingAllocator::peakBytes() - base;
    EXPECT_EQ(CountingAllocator::liveBlocks(), blocks) << "the reader left blocks allocated";
    return static_cast<double>(extra) / static_cast<double>(kFrameBytes);
}

class LargeFrame : public testing::TestWithParam<bool> {};

TEST_P(LargeFrame, PeakMemoryIsASmallMultipleOfTheFrame) {
    const bool withSymbol = GetParam();
    const kavtest::Frame frame = largeFrame(withSymbol);
    std::string result;
    const double multiple = peakMultipleOfRecognize(frame, result);
    EXPECT_EQ(result, withSymbol ? kPayload : "");
    EXPECT_LE(multiple, kMaxFrameMultiple);
    std::printf("8192 x 8192 frame %s: peak heap of recognize() = %.3f x the frame's %zu bytes\n",
                withSymbol ? "with a symbol" : "uniform", multiple, kFrameBytes);
    RecordProperty("peak_frame_multiple", std::to_string(multiple));
}

INSTANTIATE_TEST_SUITE_P(Recognize, LargeFrame, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "with_symbol" : "uniform";
                         });

}  // namespace
