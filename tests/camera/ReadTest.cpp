// read(): the result record of a frame, its corners where the synthesiser put
// them, strided frames and the frames it refuses.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/ImageProcessor.h"
#include "core/barcode/SymbolCorners.h"
#include "core/image/GrayBuf.h"
#include "reader/KavBarcodeReader.h"
#include "reader/ReadResult.h"

namespace {

using KAVBarcodeReader::KavBarcodeReader;
using KAVBarcodeReader::ReadResult;
using kavtest::Frame;
using kavtest::FrameOptions;
using kavtest::ZintSymbol;

// Makes a new reader for each frame, so no result depends on an earlier read. The rows are packed,
// which is why the width is passed again as the stride.
std::optional<ReadResult> readFrame(const Frame& frame) {
    return KavBarcodeReader::create()->read(frame.pixels.data(), frame.width, frame.height, frame.width);
}

// Looks up how many codewords a symbol of this form and layer count holds, data and check
// together, so that a test can get the check codewords by subtraction. The tables are indexed by
// the layer count itself, and at() throws for a count beyond them.
int codewordsOf(const ZintSymbol& symbol) {
    using AztecCore::Barcode::BarCode;
    const auto layers = static_cast<std::size_t>(symbol.layers);
    return symbol.compact ? BarCode::cwCountCompact.at(layers) : BarCode::cwCountFull.at(layers);
}

// The name does double duty: it becomes the test's name, so it has to be unique and made of
// letters, digits and underscores, and it goes into the payload. The tilts default to zero so that
// the upright cases can leave them out.
struct CornerCase {
    std::string name;
    int sizeOption;  // zint: 1–4 compact layers, 5–36 full-range 1–32 layers
    double rotation;
    bool mirrored;
    double tiltX = 0.0;
    double tiltY = 0.0;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

// Compact symbols, full-range ones with one and with three and five reference lines
// per direction (whose corners come from the bull's-eye mapping and from the tracked
// grid), each in the four quarter turns, mirrored or not, and at an odd angle, tilted.
std::vector<CornerCase> cornerCases() {
    // Five sizes with eight quarter-turn cases and one tilted case each make 45 cases.
    std::vector<CornerCase> cases;
    for (int sizeOption : {1, 4, 6, 10, 18}) {
        // Full-range options start at 5, so subtracting 4 gives the layers: option 18 becomes F14,
        // and its mirrored quarter turn is named F14_rot90_m.
        const std::string form = sizeOption <= 4 ? "C" + std::to_string(sizeOption)
                                                 : "F" + std::to_string(sizeOption - 4);
        for (int turn = 0; turn < 4; ++turn)
            for (bool mirrored : {false, true})
                cases.push_back({form + "_rot" + std::to_string(turn * 90) + (mirrored ? "_m" : ""), sizeOption,
                                 turn * 90.0, mirrored});
        cases.push_back({form + "_rot33_tilted_m", sizeOption, 33.0, true, 10.0, -6.0});
    }
    return cases;
}

class ReadCorners : public testing::TestWithParam<CornerCase> {};

TEST_P(ReadCorners, GivesTheSymbolAndItsCornersWithinAPixel) {
    const CornerCase& c = GetParam();
    // The payload is built from the size and the case's name, so cases differ in content as well
    // as in pose and a result that belonged to another case would not match.
    const std::string payload = kavtest::payloadFor(c.sizeOption, c.name);
    const ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    ASSERT_TRUE(symbol.ok());
    FrameOptions o;
    o.moduleSize = 4.0;
    o.rotation = c.rotation;
    o.mirrored = c.mirrored;
    o.tiltX = c.tiltX;
    o.tiltY = c.tiltY;
    const Frame frame = kavtest::renderFrame(symbol, o);
    const std::optional<ReadResult> result = readFrame(frame);
    ASSERT_TRUE(result.has_value());

    EXPECT_EQ(std::string(result->bytes.begin(), result->bytes.end()), payload);
    EXPECT_EQ(result->text, payload);
    EXPECT_EQ(result->compact, symbol.compact);
    EXPECT_EQ(result->layers, symbol.layers);
    EXPECT_EQ(result->dataCodewords, symbol.dataCodewords);
    // What the symbol holds in all less its data codewords; the reader has to arrive at the same
    // split.
    EXPECT_EQ(result->checkCodewords, codewordsOf(symbol) - symbol.dataCodewords);
    // The reader itself may need corrections at 4 px a module; the count is the status text's.
    const std::string count = "\n #err=" + std::to_string(result->correctedCodewords);
    // Tests that the status ends with the count. The min keeps the start from wrapping round when
    // the status is shorter than the count, in which case substr would throw; the whole status is
    // then compared and the check simply fails.
    EXPECT_EQ(result->status.substr(result->status.size() - std::min(result->status.size(), count.size())), count);
    EXPECT_EQ(result->mirrored, c.mirrored);
    EXPECT_FALSE(result->inverted);
    EXPECT_EQ(result->stage, 2);
    // Finding the prefix at position 0 with rfind is a starts-with test that does not search the
    // rest of the text.
    EXPECT_EQ(result->status.rfind("Read data (", 0), 0u) << result->status;
    // Corners are compared index by index, and both sides number them from the symbol's own
    // top-left. A reader that found the right four points but named them in image order would be
    // off by about a symbol's width in the turned and mirrored cases.
    for (std::size_t k = 0; k < 4; ++k) {
        const double dx = result->corners[k].x - frame.symbolCorners[k].x;
        const double dy = result->corners[k].y - frame.symbolCorners[k].y;
        // One pixel is a quarter of a module here, measured as a straight distance rather than for
        // x and y apart.
        EXPECT_LE(std::hypot(dx, dy), 1.0) << "corner " << k << " at (" << result->corners[k].x << ", "
                                           << result->corners[k].y << "), put at (" << frame.symbolCorners[k].x
                                           << ", " << frame.symbolCorners[k].y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, ReadCorners, testing::ValuesIn(cornerCases()),
                         [](const testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

// A record whose grid no data reading located, and without layers (a rune is
// all core), gives the corners of the bull's-eye with its mode-message ring.
TEST(Read, ARecordWithoutLayersGivesItsCoresCorners) {
    FrameOptions o;
    o.moduleSize = 6.0;
    const Frame frame = kavtest::renderFrame(kavtest::encodeForced("core", 1), o);
    // Works on the processor directly, because the test needs the symbol record itself to alter
    // it, which a ReadResult does not offer.
    AztecCore::Barcode::ImageProcessor processor;
    std::string status;
    ASSERT_EQ(processor.readAztecCamera(std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width,
                                                                                         frame.height),
                                        status),
              2);
    // A copy, taken only after the assertion above has shown that the read succeeded, as front()
    // needs at least one read. The changes below leave the processor's own record alone.
    AztecCore::Barcode::BarCode core = processor.getReads().front().symbol;
    // Both are cleared: without the grid the corners have to come from the bull's-eye, and with no
    // layers the side shrinks to the compact core of 11 modules.
    core.referenceGrid = {};
    core.setL(0);
    EXPECT_EQ(AztecCore::Barcode::SymbolCorners::side(core), 11);
    const auto corners = AztecCore::Barcode::SymbolCorners::cornersAsSeen(core);
    // Half of 11 modules at 6 px is 33 px, so the corners are expected at 287 and 353 across and
    // at 207 and 273 down.
    const double h = 5.5 * o.moduleSize;
    const double expected[4][2] = {{320 - h, 240 - h}, {320 + h, 240 - h}, {320 + h, 240 + h}, {320 - h, 240 + h}};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_LE(std::hypot(corners[k].x - expected[k][0], corners[k].y - expected[k][1]), 1.0) << k;
}

// A repaired symbol says how many codewords were repaired.
TEST(Read, CountsTheCorrectedCodewords) {
    const ZintSymbol symbol = kavtest::encodeForced(kavtest::payloadFor(3, "corrected"), 3);
    FrameOptions o;
    o.moduleSize = 5.0;
    const std::optional<ReadResult> result = readFrame(kavtest::renderFrame(kavtest::withFlippedCodewords(symbol, 2), o));
    ASSERT_TRUE(result.has_value());
    // An exact count, so the reader must add no misread codewords of its own to the two that were
    // flipped; the frame is upright and has 5 px a module, more than the corner cases have.
    EXPECT_EQ(result->correctedCodewords, 2);
    // This looks for the text anywhere and would accept 20 as well; the exact number is settled by
    // the field above.
    EXPECT_NE(result->status.find("\n #err=2"), std::string::npos) << result->status;
}

// The same payload as recognize() gives, byte for byte, whatever the bytes are.
TEST(Read, GivesTheBytesRecognizeGives) {
    // The second payload is given its length, 13 bytes, because it holds zero bytes and a plain
    // literal would stop at the first, after "raw". The last one ends in a lone 0xE9, which is not
    // valid UTF-8, so a path that treated the payload as text would change it.
    const std::vector<std::string> payloads = {
        "Hello from kavbarcodereader",
        std::string("raw\0\x01\xfe\xff\xc3 end\0", 13),
        "caf\xC3\xA9",
        "caf\xE9",
    };
    for (const std::string& payload : payloads) {
        FrameOptions o;
        o.moduleSize = 5.0;
        o.rotation = 40.0;
        // Encoded from a byte vector, so zero bytes and bytes above 0x7F go in as they stand.
        const Frame frame =
            kavtest::renderFrame(kavtest::encodeAztec(std::vector<std::uint8_t>(payload.begin(), payload.end())), o);
        const std::optional<ReadResult> result = readFrame(frame);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(std::string(result->bytes.begin(), result->bytes.end()), payload);
        EXPECT_EQ(kavtest::recognizeFrame(frame), payload);
    }
}

// Without ECIs the text is the payload when it is UTF-8 and its ISO 8859-1
// reading otherwise.
TEST(Read, TextOfBytesThatAreNotUtf8IsTheirLatin1Reading) {
    struct Case {
        std::string payload;
        std::string text;
    };
    // The first two payloads differ and yet give the same text: C3 A9 is already UTF-8 for U+00E9
    // and stays, while a lone E9 is not and is read as ISO 8859-1, which maps it to the same
    // character. In the last, FF becomes C3 BF and 80 becomes C2 80. The zero byte has to survive
    // within the text.
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"caf\xE9", "caf\xC3\xA9"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xFF\x80", "\xC3\xBF\xC2\x80"},
    };
    for (const Case& c : cases) {
        FrameOptions o;
        o.moduleSize = 5.0;
        const Frame frame =
            kavtest::renderFrame(kavtest::encodeAztec(std::vector<std::uint8_t>(c.payload.begin(), c.payload.end())), o);
        const std::optional<ReadResult> result = readFrame(frame);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text, c.text);
        // The fallback to ISO 8859-1 is not reported as an ECI, so a caller can tell it from a
        // character set the symbol names.
        EXPECT_TRUE(result->ecis.empty());
    }
}

TEST(Read, FramesWithoutASymbolGiveNothing) {
    // Three ways to have no symbol: no contrast at all, contrast without structure, and modules on
    // a proper grid that form no Aztec symbol.
    const Frame frames[] = {kavtest::uniformFrame(640, 480, 128), kavtest::noiseFrame(640, 480, 3),
                            kavtest::renderFrame(kavtest::randomModules(41, 7), FrameOptions{})};
    for (const Frame& frame : frames) {
        // Both entry points have to stay silent; readText is called with an explicit length, read
        // without one.
        EXPECT_FALSE(readFrame(frame).has_value());
        EXPECT_FALSE(KavBarcodeReader::create()
                         ->readText(frame.pixels.data(), frame.pixels.size(), frame.width, frame.height, frame.width)
                         .has_value());
    }
}


// Turned and tilted, so the symbol's edges cross the pixel rows at an angle and many rows have to
// line up for it to be read.
Frame helloFrame() {
    FrameOptions o;
    o.moduleSize = 4.0;
    o.rotation = 21.0;
    o.tiltX = 10.0;
    return kavtest::renderFrame(kavtest::encodeAztec(std::string("Strided camera planes")), o);
}

// The rows of `frame` `stride` bytes apart in a buffer of exactly
// stride × (height − 1) + width bytes, the gaps filled with a pattern that would
// spoil the symbol if it were read as pixels.
std::vector<std::uint8_t> strided(const Frame& frame, int stride) {
    // Widened before multiplying, so offsets are worked out in size_t. The stride must be at least
    // the width, or rows would overwrite each other, and the height at least 1, or height - 1
    // would wrap round.
    const std::size_t w = static_cast<std::size_t>(frame.width);
    const std::size_t s = static_cast<std::size_t>(stride);
    std::vector<std::uint8_t> buffer(s * static_cast<std::size_t>(frame.height - 1) + w);
    // Runs of three white and three black bytes fill the whole buffer first; the rows are then
    // copied over them, so the pattern is left in the gaps alone.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = (i / 3) % 2 ? 0 : 255;
    for (std::size_t y = 0; y < static_cast<std::size_t>(frame.height); ++y)
        std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                    buffer.begin() + static_cast<std::ptrdiff_t>(y * s));
    // Asks for a capacity no larger than the size, so that a read past the last row's pixels
    // leaves the allocation and can be noticed.
    buffer.shrink_to_fit();
    return buffer;
}

// Corners are compared for exact equality and not within a tolerance: the same pixels go through
// the same arithmetic, so even the last digit has to agree.
void expectSameResult(const ReadResult& a, const ReadResult& b) {
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.layers, b.layers);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(a.corners[k].x, b.corners[k].x) << k;
        EXPECT_EQ(a.corners[k].y, b.corners[k].y) << k;
    }
}

TEST(ReadStrided, RowsApartReadAsThePackedFrame) {
    const Frame frame = helloFrame();
    const std::optional<ReadResult> packed = readFrame(frame);
    ASSERT_TRUE(packed.has_value());
    // One reader serves all the strides, so the test also shows that a read is not affected by
    // those before it.
    const auto reader = KavBarcodeReader::create();
    // For a frame 640 wide these are 641, 704, 1024 and 1280: a gap of a single byte, two common
    // kinds of padding, and a gap as wide as the row itself.
    for (int stride : {frame.width + 1, frame.width + 64, 1024, 2 * frame.width}) {
        const std::vector<std::uint8_t> buffer = strided(frame, stride);
        const std::optional<ReadResult> viaPointer = reader->read(buffer.data(), frame.width, frame.height, stride);
        const std::optional<ReadResult> viaLength =
            reader->read(buffer.data(), buffer.size(), frame.width, frame.height, stride);
        ASSERT_TRUE(viaPointer.has_value()) << stride;
        ASSERT_TRUE(viaLength.has_value()) << stride;
        expectSameResult(*viaPointer, *packed);
        expectSameResult(*viaLength, *packed);
    }
}

TEST(ReadStrided, FrameLengthLeavesTheLastRowUnpadded) {
    EXPECT_EQ(KavBarcodeReader::frameLength(640, 480, 640), 640u * 480u);
    // The last row counts with its width and not its stride: 704 × 479 + 640 = 337856 bytes, 64
    // fewer than 704 × 480. A caller's buffer that ends with the last pixel is therefore long
    // enough.
    EXPECT_EQ(KavBarcodeReader::frameLength(640, 480, 704), 704u * 479u + 640u);
    EXPECT_EQ(KavBarcodeReader::frameLength(1, 1, 1), 1u);
    EXPECT_EQ(KavBarcodeReader::frameLength(0, 480, 640), 0u);
    EXPECT_EQ(KavBarcodeReader::frameLength(640, 0, 640), 0u);
    // A stride one below the width would make rows overlap. Like the empty and negative sizes it
    // gives 0, which stands for a frame that cannot be read.
    EXPECT_EQ(KavBarcodeReader::frameLength(640, 480, 639), 0u);
    EXPECT_EQ(KavBarcodeReader::frameLength(-640, 480, 640), 0u);
    EXPECT_EQ(KavBarcodeReader::frameLength(640, -480, 640), 0u);
    // The 64-bit product of the largest sizes, or nothing where size_t has 32 bits.
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // Each factor is widened before the multiplication, which would overflow in 32 bits. The sum
    // is the square of 2^31 - 1, that is 2^62 - 2^32 + 1, and fits in 64 bits.
    const std::uint64_t largest =
        static_cast<std::uint64_t>(most) * static_cast<std::uint64_t>(most - 1) + static_cast<std::uint64_t>(most);
    const std::size_t expected =
        largest > std::numeric_limits<std::size_t>::max() ? 0 : static_cast<std::size_t>(largest);
    EXPECT_EQ(KavBarcodeReader::frameLength(most, most, most), expected);
}

// Describes one call that has to be refused. Sizes are signed, as in the reader's interface, so
// that negative ones can be passed; lengthChange is signed too, so that a case can ask for a
// buffer shorter than the frame needs.
struct Refusal {
    const char* name;
    bool nullData;
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;
    std::int64_t lengthChange;  // added to the length the frame needs
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
// The least value has no positive counterpart in 32 bits, so code that took its absolute value or
// negated it before checking would overflow.
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();

// Each on the buffer of a readable frame, so that a reader that read anyway
// would answer (and would be caught by ASan where it read beyond the buffer).
const Refusal kRefusals[] = {
    {"null_data", true, 640, 480, 640, 0},
    {"zero_width", false, 0, 480, 640, 0},
    {"zero_height", false, 640, 0, 640, 0},
    {"negative_width", false, -640, 480, 640, 0},
    {"negative_height", false, 640, -480, 640, 0},
    {"stride_below_width", false, 640, 480, 639, 0},
    {"negative_stride", false, 640, 480, -640, 0},
    {"most_negative", false, kLeast, kLeast, kLeast, 0},
    {"one_byte_short", false, 640, 480, 640, -1},
    {"strided_one_byte_short", false, 600, 480, 640, -1},
    {"huge_sizes", false, kMost, kMost, kMost, 0},
    {"huge_stride", false, 640, 480, kMost, 0},
};

class ReadRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ReadRefusal, GivesNothingWithoutReadingPastTheBuffer) {
    const Refusal& r = GetParam();
    FrameOptions o;
    o.moduleSize = 5.0;
    const Frame frame = kavtest::renderFrame(kavtest::encodeAztec(std::string("refused")), o);
    // Zero for sizes that frameLength refuses itself. The cases with good sizes but a null pointer
    // or a short buffer get a true length here, and their refusal has to come from read().
    const std::size_t needed = KavBarcodeReader::frameLength(r.width, r.height, r.stride);
    // The buffer is the frame's own, cut to the length under test when that is shorter.
    const std::int64_t wanted = static_cast<std::int64_t>(std::min<std::size_t>(needed, frame.pixels.size())) +
                                r.lengthChange;
    // With one_byte_short the 307200 bytes needed become 307199. With strided_one_byte_short, 640
    // × 479 + 600 = 307160 become 307159. With huge_stride the length needed is far beyond the
    // frame, so the buffer keeps its 307200 bytes and has to be found too short.
    std::vector<std::uint8_t> buffer = frame.pixels;
    // The clamp keeps a negative length from turning into an enormous size_t.
    buffer.resize(static_cast<std::size_t>(std::max<std::int64_t>(wanted, 0)));
    buffer.shrink_to_fit();
    const std::uint8_t* data = r.nullData ? nullptr : buffer.data();
    const auto reader = KavBarcodeReader::create();
    EXPECT_FALSE(reader->read(data, buffer.size(), r.width, r.height, r.stride).has_value());
    // Without a length the reader has the sizes alone to go by.
    if (needed == 0 || r.nullData) {
        // Called just where the pointer or the sizes alone are reason to refuse. With good sizes
        // and a short buffer this overload could not know the true length and would read past the
        // end.
        EXPECT_FALSE(reader->read(data, r.width, r.height, r.stride).has_value());
    }
}

// The case names serve as test names, so they have to be unique and free of characters other than
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BadFrames, ReadRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// readText skips the corners' measurement alone: the text is read()'s, strided frames
// and refused buffers included.
TEST(ReadText, GivesTheTextReadGives) {
    // One payload for each route to the text: plain ASCII, a byte that is not UTF-8 and is read as
    // ISO 8859-1, and a zero byte that would cut the text short if it were handled as a C string.
    const std::string payloads[] = {"Text without corners", "caf\xE9", std::string("a\0b", 3)};
    const auto reader = KavBarcodeReader::create();
    for (const std::string& payload : payloads) {
        FrameOptions o;
        o.moduleSize = 4.0;
        o.rotation = 33.0;
        const Frame frame =
            kavtest::renderFrame(kavtest::encodeAztec(std::vector<std::uint8_t>(payload.begin(), payload.end())), o);
        // The buffer has exactly the length that the frame needs at this stride, so the calls
        // below pass at plane.size() and have to fail at one byte less.
        const std::vector<std::uint8_t> plane = strided(frame, frame.width + 37);
        const std::optional<ReadResult> result =
            reader->read(plane.data(), plane.size(), frame.width, frame.height, frame.width + 37);
        const std::optional<std::string> text =
            reader->readText(plane.data(), plane.size(), frame.width, frame.height, frame.width + 37);
        // Both have to hold a value before they are dereferenced, so these stop the test where the
        // comparison would not be defined.
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, result->text);
        // The last pixel of the last row is the byte that is missing. The buffer itself is whole,
        // so this refusal can come only from the length passed.
        EXPECT_FALSE(reader->readText(plane.data(), plane.size() - 1, frame.width, frame.height, frame.width + 37));
        // The length is right this time, so the null pointer alone is the reason to refuse.
        EXPECT_FALSE(reader->readText(nullptr, plane.size(), frame.width, frame.height, frame.width + 37));
    }
}

}  // namespace
