/*
 * Renders synthetic camera frames, hands their grey pixels to the barcode reader and compares the
 * returned text with the encoded payload. A readable frame must give that payload, while a frame
 * with no usable symbol, or with sizes that do not fit its pixel vector, must give the empty
 * string. The refusal tests run from a table of byte counts and sizes, and cut a readable frame
 * down so that a wrong answer shows up as text or as an out-of-bounds read.
 */
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "reader/KavBarcodeReader.h"

namespace {

using KAVBarcodeReader::KavBarcodeReader;
using kavtest::Frame;
using kavtest::FrameOptions;

// The bundled example frame is compared with this text too, so changing it means replacing that
// image as well.
const std::string kPayload = "Hello from kavbarcodereader";

// The default size matters to the refusal table, whose byte counts are written as 640 * 480, the
// number of pixels in this frame.
Frame helloFrame(int width = 640, int height = 480) {
    FrameOptions options;
    options.width = width;
    options.height = height;
    options.moduleSize = 5.0;
    return kavtest::renderFrame(kavtest::encodeAztec(kPayload), options);
}

TEST(Recognize, ReadsTheSymbolAtTheCentre) {
    EXPECT_EQ(kavtest::recognizeFrame(helloFrame()), kPayload);
}

// The blank frame sits between two readings by the same reader, so a result kept from the first
// call would show in the second and damage done by the blank would show in the third.
TEST(Recognize, ReadersAreIndependentAndStateless) {
    const std::shared_ptr<KavBarcodeReader> a = KavBarcodeReader::create();
    const std::shared_ptr<KavBarcodeReader> b = KavBarcodeReader::create();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    const Frame frame = helloFrame();
    const Frame blank = kavtest::uniformFrame(640, 480, 200);
    EXPECT_EQ(a->recognize(frame.pixels, frame.width, frame.height), kPayload);
    EXPECT_EQ(a->recognize(blank.pixels, blank.width, blank.height), "");
    EXPECT_EQ(a->recognize(frame.pixels, frame.width, frame.height), kPayload);
    EXPECT_EQ(b->recognize(frame.pixels, frame.width, frame.height), kPayload);
}

TEST(Recognize, BytesBeyondTheFrameAreIgnored) {
    Frame frame = helloFrame();
    // 307200 pixels grow to 460800 bytes while width and height stay as they were, so a vector
    // longer than width * height must be accepted.
    frame.pixels.resize(frame.pixels.size() + frame.pixels.size() / 2, 0);  // e.g. chroma planes
    EXPECT_EQ(kavtest::recognizeFrame(frame), kPayload);
}

struct RefusalCase {
    const char* name;
    // Length the pixel vector is cut to, chosen separately from the sizes passed along with it.
    // With 65536 by 65537, the product 2^32 + 65536 leaves 65536 in 32 bits, which is less than
    // the 307200 bytes present, so a check done in 32 bits would let it through.
    std::size_t bytes;
    std::int32_t width;
    std::int32_t height;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// Each would read past the vector, or has no pixels at all.
const RefusalCase kRefusals[] = {
    {"one_byte_short", 640 * 480 - 1, 640, 480},
    {"empty_vector", 0, 640, 480},
    {"zero_width", 640 * 480, 0, 480},
    {"zero_height", 640 * 480, 640, 0},
    {"negative_width", 640 * 480, -640, 480},
    {"negative_height", 640 * 480, 640, -480},
    {"both_negative", 640 * 480, -640, -480},  // the product alone looks fine
    {"most_negative", 640 * 480, kMinInt, kMinInt},
    {"product_wraps_to_zero", 16, 65536, 65536},  // 2^32 is 0 in 32 bits
    {"product_wraps_to_small", 640 * 480, 65536, 65537},
    {"product_wraps_negative", 640 * 480, 46341, 46341},
    {"huge_both", 640 * 480, kMaxInt, kMaxInt},
};

class RecognizeRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RecognizeRefusal, ReturnsEmptyWithoutReading) {
    const RefusalCase& c = GetParam();
    // The bytes are a readable symbol frame, so a reader that ignored the
    // sizes and read anyway would be caught by its answer as well as by ASan.
    Frame frame = helloFrame();
    // No case asks for more than 307200 bytes, so this cuts or keeps the rendered pixels and never
    // pads them.
    frame.pixels.resize(c.bytes);
    // Asks the vector to drop its spare capacity. Otherwise a read past the end could still land
    // inside the old allocation, where ASan has less chance of noticing it.
    frame.pixels.shrink_to_fit();
    EXPECT_EQ(KavBarcodeReader::create()->recognize(frame.pixels, c.width, c.height), "");
}

INSTANTIATE_TEST_SUITE_P(BadFrames, RecognizeRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             // GoogleTest accepts letters, digits and underscores here and needs
                             // unique names, which limits what a new row may be called.
                             return std::string(info.param.name);
                         });

TEST(Recognize, FramesWithoutAReadableSymbolGiveEmpty) {
    FrameOptions cut;
    cut.moduleSize = 6.0;
    cut.offsetX = 640 / 2.0 - 20.0;  // centre 20 px from the right edge: half the symbol is lost
    // The same symbol reads well when it lies fully in the frame, so the empty result for the last
    // frame comes from the cut.
    const kavtest::ZintSymbol hello = kavtest::encodeAztec(kPayload);
    const Frame frames[] = {
        kavtest::uniformFrame(640, 480, 0),
        kavtest::uniformFrame(640, 480, 255),
        kavtest::uniformFrame(1280, 720, 128),
        kavtest::noiseFrame(640, 480, 1),
        kavtest::noiseFrame(1280, 720, 2),
        kavtest::renderFrame(kavtest::randomModules(60, 3), FrameOptions{}),
        kavtest::renderFrame(hello, cut),
    };
    for (const Frame& frame : frames) EXPECT_EQ(kavtest::recognizeFrame(frame), "");
}

TEST(Recognize, TinyFramesGiveEmpty) {
    // The first element spells out the pair type, and the braced ones after it take theirs from
    // it.
    for (const auto& size : {std::pair<int, int>{1, 1}, {1, 480}, {640, 1}, {2, 2}, {7, 5}, {30, 30}}) {
        for (std::uint8_t level : {0, 128, 255}) {
            const Frame frame = kavtest::uniformFrame(size.first, size.second, level);
            EXPECT_EQ(kavtest::recognizeFrame(frame), "") << size.first << "x" << size.second;
        }
    }
}

TEST(Recognize, SymbolFillingATinyFrame) {
    FrameOptions options;
    options.width = 48;
    options.height = 48;
    options.moduleSize = 2.0;
    options.quietZone = 1;
    const Frame frame = kavtest::renderFrame(kavtest::encodeAztec(std::string("tiny")), options);
    const std::string result = kavtest::recognizeFrame(frame);
    // At two pixels per module either outcome is accepted, but a wrong text is not.
    EXPECT_TRUE(result.empty() || result == "tiny") << result;
}

TEST(Recognize, ReadsTheBundledExampleFrame) {
    Frame frame;
    // An assertion, so that an unreadable file ends the test here instead of failing later on an
    // empty frame.
    ASSERT_TRUE(kavtest::readPgm(std::string(KAV_EXAMPLES_DIR) + "/frame-640x480.pgm", frame));
    EXPECT_EQ(kavtest::recognizeFrame(frame), kPayload);
}

}  // namespace
