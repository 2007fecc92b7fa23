// A frame read in place through a view whose rows lie further apart than their width
// (junk in between, the buffer ending right after the last pixel) reads exactly as its
// packed copy: every stage, fallback and cut-out.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeReader.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::GrayView;
using kavtest::Frame;
using kavtest::FrameOptions;

// The frame's rows `padding` bytes apart beyond its width, the gaps full of random bytes.
std::vector<std::uint8_t> stridedCopy(const Frame& frame, std::size_t padding, std::uint32_t seed) {
    const std::size_t w = static_cast<std::size_t>(frame.width);
    const std::size_t stride = w + padding;
    // The last row gets no padding, so a read beyond its final pixel leaves the buffer. For 640 by
    // 480 with padding 7 that is 647 * 479 + 640 = 310553 bytes. The height must be at least 1,
    // because height - 1 is converted to an unsigned type.
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(frame.height - 1) + w);
    std::mt19937 random(seed);
    // Random bytes go everywhere first and the rows are then copied over them, which leaves the
    // junk in the gaps alone.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                    bytes.begin() + static_cast<std::ptrdiff_t>(y * stride));
    return bytes;
}

// Flattens an image row by row behind its width and height, so that a 2 by 3 and a 3 by 2 image
// with the same pixel sequence still compare as different.
std::vector<std::uint32_t> pixelsOf(const GrayBuf& image) {
    std::vector<std::uint32_t> p = {static_cast<std::uint32_t>(image.getWidth()),
                                    static_cast<std::uint32_t>(image.getHeight())};
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) p.push_back(image.get(x, y));
    return p;
}

// Everything a reading leaves: the outcome, the record, the reader's images and state.
struct Reading {
    bool bullsEye = false;
    // Kept apart from the bytes, so that a null payload and an empty one are not taken for the
    // same result.
    bool payload = false;
    std::vector<std::uint8_t> bytes;
    std::vector<double> geometry;  // crossings, centre, corners, mapping, last sample
    std::vector<std::int64_t> fields;
    std::vector<std::uint32_t> modules;
    std::vector<std::uint32_t> mono;
    std::vector<std::uint32_t> symbolImage;
    std::vector<std::uint32_t> bullsEyeImage;
};

// Runs the stages in the order they depend on each other: find the record, read the bull's eye,
// then read the modules if that succeeded. What the record and the reader hold afterwards is
// copied out on failure too, so failed readings are compared just as closely.
Reading readWith(BarCodeReader& reader) {
    Reading r;
    // The vector has to stay alive until the end, since b refers to the record its first element
    // points to.
    const auto records = reader.findBarcodeSimple();
    BarCode& b = *records->front();
    // The counter is static and shared by all readers, so it is cleared here to make the value
    // stored below belong to this reading.
    AztecDecoder::bugCounter = 0;
    r.bullsEye = reader.readBullsEye(&b);
    if (r.bullsEye) {
        const auto payload = reader.readModules(&b);
        r.payload = payload != nullptr;
        if (payload) r.bytes = *payload;
    }
    // The order of insertion is the same for each reading, so equal positions in the flat list
    // stand for the same quantity.
    for (const auto& column : b.referenceGrid)
        for (const auto& p : column) r.geometry.insert(r.geometry.end(), {p.x, p.y});
    r.geometry.insert(r.geometry.end(), {b.center.x, b.center.y});
    for (const auto& p : b.corners) r.geometry.insert(r.geometry.end(), {p.x, p.y});
    const auto& s = reader.getSampling();
    const auto& t = s.mapping;
    r.geometry.insert(r.geometry.end(), {t.c0, t.c1, t.c2, t.c3, t.c4, t.c5, t.c6, t.c7, s.samplePoint.x,
                                         s.samplePoint.y, s.sampleImagePoint.x, s.sampleImagePoint.y});
    r.fields = {b.subtype, static_cast<int>(b.rotation), b.mirrored, b.getL(), b.dataCodewords,
                reader.getGridCalls(), AztecDecoder::bugCounter};
    r.fields.insert(r.fields.end(), b.bullsEyeBox.begin(), b.bullsEyeBox.end());
    r.modules = pixelsOf(*reader.getModuleImage());
    // Without a binarised image the list stays empty, which cannot be mistaken for an image
    // because pixelsOf always writes two sizes first.
    if (reader.getMono()) r.mono = pixelsOf(*reader.getMono());
    r.symbolImage = pixelsOf(*reader.getSymbolImage(&b));
    r.bullsEyeImage = pixelsOf(*reader.getBullsEyeImage(&b));
    return r;
}

// Uses non-fatal checks so that one run shows each part that differs. The doubles are compared
// exactly, with no tolerance: both readers see the same pixel values and must do the same
// arithmetic on them.
void expectSameReading(const Reading& a, const Reading& b) {
    EXPECT_EQ(a.bullsEye, b.bullsEye);
    EXPECT_EQ(a.payload, b.payload);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.geometry, b.geometry);
    EXPECT_EQ(a.fields, b.fields);
    EXPECT_EQ(a.modules, b.modules);
    EXPECT_EQ(a.mono, b.mono);
    EXPECT_EQ(a.symbolImage, b.symbolImage);
    EXPECT_EQ(a.bullsEyeImage, b.bullsEyeImage);
}

struct Scene {
    std::string name;
    Frame frame;
    bool read;  // whether the packed frame gives a payload
};

Frame sceneFrame(const kavtest::ZintSymbol& symbol, double moduleSize, double rotation, double tiltX,
                 double offsetY) {
    FrameOptions o;
    o.moduleSize = moduleSize;
    o.rotation = rotation;
    o.tiltX = tiltX;
    o.offsetY = offsetY;
    // Blur and noise are the same for each rendered scene, which leaves module size, rotation,
    // tilt and offset as the differences between them.
    o.blur = 0.7;
    o.noise = 4.0;
    return kavtest::renderFrame(symbol, o);
}

std::vector<Scene> scenes() {
    const auto compact = kavtest::encodeForced(kavtest::payloadFor(3, "strided"), 3);
    const auto fullRange = kavtest::encodeForced(kavtest::payloadFor(9, "strided"), 9);
    // The 20 is a size number and not a layer count: 83 modules correspond to 16 layers, as 15 + 4
    // * 16 + 5 - 1 = 83.
    const auto large = kavtest::encodeForced(kavtest::payloadFor(20, "strided"), 20);
    return {
        {"tilted_compact", sceneFrame(compact, 4.5, 17.0, 15.0, 0.0), true},
        // Three-pixel modules: the mode ring is read from the nearest pixels.
        {"compact_px3_half_turn", sceneFrame(kavtest::encodeForced("px3", 2), 3.0, 180.0, 0.0, 0.0), true},
        {"full_range_corrections", sceneFrame(kavtest::withFlippedCodewords(fullRange, 2), 4.0, 8.0, 0.0, 0.0),
         true},
        // Every data fallback runs and fails.
        {"full_range_scrambled", sceneFrame(kavtest::withScrambledData(fullRange, 5), 4.0, 0.0, 0.0, 0.0), false},
        // 83 modules of 5.6 pixels: the symbol's last rows, its outer cells and
        // phase filters lie beyond the frame's bottom edge.
        {"beyond_the_bottom_edge", sceneFrame(large, 5.6, 3.0, 0.0, 20.0), true},
        {"noise", kavtest::noiseFrame(640, 480, 3), false},
    };
}

// The packed frame is read first and serves as the expectation for each padding.
TEST(StridedFrame, ReadsAsThePackedFrame) {
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        const Frame& frame = scene.frame;
        BarCodeReader packed;
        packed.setGray(std::make_shared<const GrayBuf>(frame.pixels, frame.width, frame.height));
        const Reading expected = readWith(packed);
        // Checked against the scene's own flag, because two readers failing in the same way would
        // otherwise pass as equal and leave the later stages untested.
        EXPECT_EQ(expected.payload, scene.read);
        for (std::size_t padding : {1u, 7u, 64u}) {
            SCOPED_TRACE("padding " + std::to_string(padding));
            // The bytes are declared before the reader that views them, so they are destroyed
            // after it. The padding doubles as the seed, which gives each stride its own
            // repeatable junk.
            const std::vector<std::uint8_t> bytes = stridedCopy(frame, padding, static_cast<std::uint32_t>(padding));
            BarCodeReader strided;
            strided.setFrame(GrayView(bytes.data(), frame.width, frame.height,
                                      static_cast<std::size_t>(frame.width) + padding));
            expectSameReading(readWith(strided), expected);
        }
    }
}

// The binarisation and the thresholds read the view's rows, never its padding.
TEST(StridedFrame, BinarisesAsThePackedFrame) {
    // With 13 bytes of padding the rows start 110 bytes apart and the buffer holds 110 * 60 + 97 =
    // 6697 bytes.
    const Frame frame = kavtest::noiseFrame(97, 61, 8);
    const std::vector<std::uint8_t> bytes = stridedCopy(frame, 13, 1);
    const GrayView view(bytes.data(), frame.width, frame.height, static_cast<std::size_t>(frame.width) + 13);
    const GrayBuf image(frame.pixels, frame.width, frame.height);
    BarCodeReader packed;
    BarCodeReader strided;
    // Both sets start from the same values, so a threshold that the call leaves untouched cannot
    // cause a difference.
    std::uint32_t expected[3] = {0, 128, 255};
    std::uint32_t got[3] = {0, 128, 255};
    packed.calcMonoParamsSimple(GrayView::of(image), 3, 5, 90, 60, expected[0], expected[1], expected[2]);
    strided.calcMonoParamsSimple(view, 3, 5, 90, 60, got[0], got[1], got[2]);
    EXPECT_EQ(std::vector<std::uint32_t>(got, got + 3), std::vector<std::uint32_t>(expected, expected + 3));
    // Each side binarises with the thresholds it has just calculated, so the check above tells
    // whether a difference in the images began there. 96 and 60 are the last column and row of the
    // frame.
    packed.calcMono(GrayView::of(image), 0, 0, 96, 60, expected[0], expected[1], expected[2]);
    strided.calcMono(view, 0, 0, 96, 60, got[0], got[1], got[2]);
    EXPECT_EQ(pixelsOf(*strided.getMono()), pixelsOf(*packed.getMono()));
}

}  // namespace
