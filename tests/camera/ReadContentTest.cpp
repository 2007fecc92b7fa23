// The fields of read() that the symbol's content gives: ECIs, GS1, the symbology
// identifier and the text decoded by the ECIs. They need the content decoding in
// the symbol record; this file joins test_camera's SOURCES together with it.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "reader/KavBarcodeReader.h"
#include "reader/ReadResult.h"

namespace {

using KAVBarcodeReader::KavBarcodeReader;
using KAVBarcodeReader::ReadResult;

std::optional<ReadResult> readSymbol(const std::vector<std::uint8_t>& payload, const kavtest::AztecOptions& zint) {
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
    EXPECT_TRUE(symbol.ok()) << symbol.errorText;
    kavtest::FrameOptions o;
    o.moduleSize = 5.0;
    const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
    return KavBarcodeReader::create()->read(frame.pixels.data(), frame.width, frame.height, frame.width);
}

std::vector<std::uint8_t> bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

TEST(ReadContent, TextFollowsTheEci) {
    struct Case {
        int eci;
        std::string payload;  // the bytes in the ECI's character set
        std::string text;     // UTF-8
    };
    const Case cases[] = {
        {26, "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},  // UTF-8
        {3, "caf\xE9", "caf\xC3\xA9"},                             // ISO 8859-1
        {7, "\xBF\xE0\xD8\xD2\xD5\xE2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // ISO 8859-5
    };
    for (const Case& c : cases) {
        kavtest::AztecOptions zint;
        zint.eci = c.eci;
        const std::optional<ReadResult> result = readSymbol(bytes(c.payload), zint);
        ASSERT_TRUE(result.has_value()) << c.eci;
        EXPECT_EQ(result->bytes, bytes(c.payload)) << c.eci;
        EXPECT_EQ(result->text, c.text) << c.eci;
        ASSERT_EQ(result->ecis.size(), 1u) << c.eci;
        EXPECT_EQ(result->ecis[0].eci, c.eci);
        EXPECT_EQ(result->ecis[0].offset, 0u);
        EXPECT_EQ(result->symbologyIdentifier.rfind("]z", 0), 0u) << result->symbologyIdentifier;
    }
}

TEST(ReadContent, Gs1SymbolsSayTheyAre) {
    kavtest::AztecOptions zint;
    zint.inputMode = GS1_MODE;
    const std::optional<ReadResult> gs1 = readSymbol(bytes("[01]04912345123459[10]ABC"), zint);
    ASSERT_TRUE(gs1.has_value());
    EXPECT_TRUE(gs1->gs1);
    EXPECT_TRUE(gs1->ecis.empty());
    EXPECT_EQ(gs1->symbologyIdentifier.rfind("]z", 0), 0u);

    const std::optional<ReadResult> plain = readSymbol(bytes("not GS1"), kavtest::AztecOptions{});
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->gs1);
    EXPECT_EQ(plain->symbologyIdentifier, "]z0");
    EXPECT_NE(plain->symbologyIdentifier, gs1->symbologyIdentifier);
}

}  // namespace
