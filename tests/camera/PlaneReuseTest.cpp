// The binarised plane a reader keeps from one frame for the next: every frame reads as
// it reads alone, whatever size and content came before, and the plane is all 0
// whenever it is kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/ImageProcessor.h"
#include "core/barcode/PlanePool.h"
#include "core/barcode/WrittenRows.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "reader/KavBarcodeReader.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::ImageProcessor;
using AztecCore::Barcode::PlanePool;
using kavtest::Frame;
using kavtest::FrameOptions;

struct Scene {
    std::string name;
    Frame frame;
};

Frame symbolFrame(const std::string& payload, int sizeOption, FrameOptions o) {
    return kavtest::renderFrame(kavtest::encodeForced(payload, sizeOption), o);
}

// Sizes from a tiny picture (enlarged and read again within one call) to 1080p, with
// and without symbols, dark on light and light on dark, under glare and tilt: each
// binarises and fills other parts of the plane.
const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = [] {
        std::vector<Scene> s;
        s.push_back({"office_1080p", kavtest::officeScene(1920, 1080, 5)});
        FrameOptions over;
        over.width = 1920;
        over.height = 1080;
        over.moduleSize = 6.0;
        over.offsetX = 40.0;
        s.push_back({"symbol_over_office_1080p",
                     kavtest::renderFrameOver(kavtest::encodeForced("over the office", 2), over,
                                              kavtest::officeScene(1920, 1080, 6))});
        FrameOptions plain;
        plain.moduleSize = 5.0;
        s.push_back({"compact_vga", symbolFrame("plain compact", 2, plain)});
        const kavtest::ZintSymbol tiny = kavtest::encodeForced("tiny", 1);
        s.push_back({"tiny_picture", kavtest::renderFrame(tiny, kavtest::tinyPicture(tiny))});
        FrameOptions inverted;
        inverted.width = 1280;
        inverted.height = 720;
        inverted.moduleSize = 4.0;
        inverted.inverted = true;
        s.push_back({"inverted_720p", symbolFrame(kavtest::payloadFor(6, "inverted"), 6, inverted)});
        FrameOptions glare;
        glare.blur = 0.5;
        glare.noise = 3.0;
        glare.glareU = -3.0;
        glare.glareV = 2.5;
        const kavtest::ZintSymbol glared = kavtest::encodeForced("glare on the rings", 2);
        glare.glareRadius = kavtest::glareRadiusFor(glared, 0.05);
        s.push_back({"glare_vga", kavtest::renderFrame(glared, glare)});
        FrameOptions tilted;
        tilted.moduleSize = 4.0;
        tilted.tiltX = 40.0;
        tilted.tiltY = -25.0;
        tilted.rotation = 20.0;
        s.push_back({"tilted_vga", symbolFrame("steeply tilted", 3, tilted)});
        s.push_back({"blurred_noise_qvga", kavtest::blurredNoiseFrame(320, 240, 3.0, 8)});
        s.push_back({"uniform_720p", kavtest::uniformFrame(1280, 720, 180)});
        return s;
    }();
    return all;
}

struct Outcome {
    int stage = -1;
    std::string status;
    std::string message;
};

Outcome readCamera(const Frame& frame, const std::shared_ptr<PlanePool>& pool) {
    ImageProcessor processor;
    if (pool) processor.takePlanesFrom(pool);
    Outcome out;
    const AztecCore::Image::GrayView view(frame.pixels.data(), frame.width, frame.height,
                                          static_cast<std::size_t>(frame.width));
    out.stage = processor.readAztecCamera(view, out.status);
    out.message = processor.getMessageString();
    return out;
}

// Looks at every byte of the kept plane's array, then keeps it again.
bool keptPlaneIsZero(PlanePool& pool) {
    std::shared_ptr<AztecCore::Image::GrayBuf> plane = pool.take();
    const std::uint8_t* bytes = plane->getChannel()->pixels();
    const bool zero = std::all_of(bytes, bytes + plane->getChannel()->length(), [](std::uint8_t b) { return b == 0; });
    AztecCore::Barcode::WrittenRows nothing;
    pool.keep(plane, nothing);
    return zero;
}

std::vector<std::size_t> forthAndBack(std::size_t n) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i) order.push_back(i);
    for (std::size_t i = n; i-- > 0;) order.push_back(i);
    return order;
}

TEST(PlaneReuse, EveryFrameReadsAsItReadsAlone) {
    const auto& all = scenes();
    std::vector<Outcome> alone;
    for (const Scene& scene : all) alone.push_back(readCamera(scene.frame, nullptr));
    const auto pool = std::make_shared<PlanePool>();
    for (const std::size_t i : forthAndBack(all.size())) {
        const Outcome got = readCamera(all[i].frame, pool);
        EXPECT_EQ(got.stage, alone[i].stage) << all[i].name;
        EXPECT_EQ(got.status, alone[i].status) << all[i].name;
        EXPECT_EQ(got.message, alone[i].message) << all[i].name;
        EXPECT_TRUE(keptPlaneIsZero(*pool)) << "after " << all[i].name;
    }
}

// The symbol scenes read at all, so that the comparison above compares readings.
TEST(PlaneReuse, TheSymbolScenesRead) {
    for (const Scene& scene : scenes()) {
        const bool withSymbol = scene.name.find("office_1080p") != 0 && scene.name.find("noise") == std::string::npos &&
                                scene.name.find("uniform") == std::string::npos;
        EXPECT_EQ(readCamera(scene.frame, nullptr).stage == 2, withSymbol) << scene.name;
    }
}

// The host path keeps one plane per reader: read() and recognize() in turn on frames
// of every size give what a fresh reader gives.
TEST(PlaneReuse, OneHostReaderReadsLikeFreshOnes) {
    const auto& all = scenes();
    const auto reader = KAVBarcodeReader::KavBarcodeReader::create();
    for (const std::size_t i : forthAndBack(all.size())) {
        const Frame& f = all[i].frame;
        const auto fresh = KAVBarcodeReader::KavBarcodeReader::create();
        const auto expected = fresh->read(f.pixels.data(), f.pixels.size(), f.width, f.height, f.width);
        const auto got = reader->read(f.pixels.data(), f.pixels.size(), f.width, f.height, f.width);
        ASSERT_EQ(got.has_value(), expected.has_value()) << all[i].name;
        if (got) {
            EXPECT_EQ(got->bytes, expected->bytes) << all[i].name;
            for (std::size_t k = 0; k < got->corners.size(); ++k) {
                EXPECT_EQ(got->corners[k].x, expected->corners[k].x) << all[i].name << " corner " << k;
                EXPECT_EQ(got->corners[k].y, expected->corners[k].y) << all[i].name << " corner " << k;
            }
        }
        EXPECT_EQ(reader->recognize(f.pixels, f.width, f.height), fresh->recognize(f.pixels, f.width, f.height))
            << all[i].name;
    }
}

// A plane beyond the size a camera sends is not kept: one odd picture would hold it for as
// long as the reader lives. Planes up to it are.
TEST(PlaneReuse, OnlyCameraSizedPlanesAreKept) {
    const auto pool = std::make_shared<PlanePool>();
    const Frame large = kavtest::uniformFrame(4096, 2304, 200);  // 9.4 MB
    readCamera(large, pool);
    EXPECT_LT(pool->take()->getChannel()->length(), std::size_t{4096} * 2304);  // a fresh plane
    const Frame camera = kavtest::uniformFrame(1920, 1080, 200);
    readCamera(camera, pool);
    EXPECT_GE(pool->take()->getChannel()->length(), std::size_t{1920} * 1080);
}

}  // namespace
