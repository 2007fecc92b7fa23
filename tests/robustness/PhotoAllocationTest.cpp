// The photo pipeline when a scale step runs out of memory: the failure is caught,
// said on standard output, and the next scale is tried.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeFinder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"
#include "robustness/CountingAllocator.h"

namespace {

using AztecCore::Barcode::BarCodeFinder;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::RGBBuf;
using kavtest::CountingAllocator;

const std::string kPayload = "Photo compact4_small";

// A compact symbol of 1.3 px a module: its bull's-eye is found where the finder
// points but its data is read only from the cut-out rescaled by 4.
kavtest::Photo smallSymbolPhoto() {
    kavtest::AztecOptions options;
    options.size = 4;
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(kPayload, options);
    kavtest::PhotoOptions scene;
    scene.centreX = 560;
    scene.centreY = 190;
    scene.moduleSize = 1.3;
    scene.seed = 9;
    return kavtest::renderPhoto(&symbol, scene);
}

// The cut-out the pipeline rescales first: the one around the first position that gives one.
GrayBuf firstCutOut(const RGBBuf& photo) {
    GrayBuf grey;
    grey.fromBuf(const_cast<RGBBuf*>(&photo));
    const auto positions = BarCodeFinder().find(&grey);
    for (const auto& position : *positions) {
        BarCodeReader reader;
        reader.setGray(&grey);
        const auto records = reader.findBarcodeSimple();
        reader.readBullsEye(records->front().get(), position);
        const auto cutOut = reader.getSymbolImage(records->front().get());
        if (cutOut->isValid()) return *cutOut;
    }
    return GrayBuf();
}

TEST(PhotoAllocationFailure, AScaleThatRunsOutOfMemoryIsPassedOver) {
    RGBBuf photo;
    kavtest::loadPhoto(smallSymbolPhoto(), photo);
    std::string status;
    ASSERT_EQ(ImageProcessor().readAztecPhoto(&photo, status), 2);
    ASSERT_EQ(status, "Read Aztec code. - indirectly 4.000000");

    // The plane of the image rescaled by 4 is the first allocation of its size.
    const GrayBuf cutOut = firstCutOut(photo);
    ASSERT_TRUE(cutOut.isValid());
    const std::size_t scaledBytes = static_cast<std::size_t>(static_cast<int>(cutOut.getWidth() * 4.0f)) *
                                    static_cast<std::size_t>(static_cast<int>(cutOut.getHeight() * 4.0f));
    ImageProcessor processor;
    testing::internal::CaptureStdout();
    CountingAllocator::failNextOfSize(scaledBytes);
    const int stage = processor.readAztecPhoto(&photo, status);
    const bool failed = CountingAllocator::failureDelivered();
    CountingAllocator::disarm();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(failed);
    EXPECT_EQ(printed, "bad_alloc caught: std::bad_alloc\n");
    // As if the scale 4 had been too large: 3.95 reads nothing here, 3.9 reads the data.
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(status, "Read Aztec code. - indirectly 3.900000");
    EXPECT_EQ(processor.getMessageString(), kPayload);
    EXPECT_EQ(processor.getReads().size(), 1u);
    ImageProcessor withoutFour;
    withoutFour.maxImageSide = static_cast<int>(std::max(cutOut.getWidth(), cutOut.getHeight()) * 4.0f) - 1;
    std::string skipped;
    EXPECT_EQ(withoutFour.readAztecPhoto(&photo, skipped), 2);
    EXPECT_EQ(skipped, status);
}

}  // namespace
