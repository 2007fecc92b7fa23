// Symbols with FLG(n) codes: GS1 symbols (FNC1) and symbols announcing an ECI.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

// Returns null when either step refuses, without saying which. The ring has to be read first,
// since it gives the record the layers and orientation that the grid is read with.
std::unique_ptr<Bytes> read(const ZintSymbol& symbol, const Orientation& orientation) {
    BitCyclicArray ring = sampleRing(symbol, orientation);
    BarCode record = recordFor(symbol);
    if (!AztecDecoder::processBullsEyeData(&record, &ring, false)) return nullptr;
    const ModuleGrid grid = sampleGrid(symbol, orientation);
    return AztecDecoder::readModules(&record, &grid);
}

// The expected bytes are what remains once flag codes are interpreted. zintResult is zint's own
// return code, which may be a warning for a symbol that is still usable.
struct FlagCase {
    const char* name;
    std::string input;
    AztecOptions options;
    Bytes expected;
    int zintResult;
};

std::vector<FlagCase> flagCases() {
    // Byte 29, which an FNC1 after the start decodes to. In the inputs below, brackets mark the
    // application identifiers and are not part of the payload. The fourth option is the ECI, whose
    // digits leave no trace in the result. Literals such as "\x9f" "e" are split because e is a
    // hex digit and would otherwise join the escape.
    const std::string gs = "\x1d";
    return {
        // The leading FNC1 marks GS1; the one after the variable-length AI 10 separates.
        {"GS1", "[01]12345678901231[10]ABC123[21]XYZ", {0, 0, GS1_MODE, 0},
         bytes("0112345678901231" "10ABC123" + gs + "21XYZ"), 0},
        {"GS1, several separators", "[10]A1[21]B2[22]C3", {9, 0, GS1_MODE, 0},
         bytes("10A1" + gs + "21B2" + gs + "22C3"), 0},
        {"GS1 with ECI", "[01]12345678901231", {0, 0, GS1_MODE, 3}, bytes("0112345678901231"), 0},
        {"ECI 26 with UTF-8 bytes", "Gr\xc3\xbc\xc3\x9f" "e", {0, 0, DATA_MODE, 26},
         bytes("Gr\xc3\xbc\xc3\x9f" "e"), 0},
        {"ECI of three digits", "abc", {0, 0, DATA_MODE, 899}, bytes("abc"), 0},
        {"ECI of six digits", "abc DEF 123", {6, 0, DATA_MODE, 811800}, bytes("abc DEF 123"), 0},
        // zint converts to ISO 8859-5 and announces ECI 7 itself.
        {"Cyrillic text", "\xd0\x96\xd0\xb8\xd0\xb2", {0, 0, UNICODE_MODE, 0}, Bytes{0xB6, 0xD8, 0xD2},
         ZINT_WARN_USES_ECI},
        {"euro sign", "\xe2\x82\xac 5", {0, 0, UNICODE_MODE, 0}, Bytes{0xA4, 0x20, 0x35}, ZINT_WARN_USES_ECI},
    };
}

TEST(FlagCodeSymbols, FlagCodesOfRealSymbols) {
    for (const FlagCase& c : flagCases()) {
        SCOPED_TRACE(c.name);
        const ZintSymbol symbol = encodeAztec(c.input, c.options);
        ASSERT_TRUE(symbol.ok()) << symbol.errorText;
        // Compared separately from ok(), which also accepts the warning that zint chose an ECI
        // itself.
        EXPECT_EQ(symbol.error, c.zintResult) << symbol.errorText;
        for (const Orientation& orientation : {Orientation{}, Orientation{AztecCore::Barcode::Rot90, true}}) {
            const std::unique_ptr<Bytes> payload = read(symbol, orientation);
            ASSERT_NE(payload, nullptr) << describe(orientation);
            EXPECT_EQ(*payload, c.expected) << describe(orientation);
        }
    }
}

// Symbols that need stuffed bits end in as many unused bits; none of them may
// decode as a spurious separator or character.
TEST(FlagCodeSymbols, StuffedSymbolsEndCleanly) {
    // Twenty bytes of 0x00 or 0xFF form a run of 160 equal bits, so codewords inside it need
    // stuffing.
    const std::vector<Bytes> payloads = {
        Bytes(20, 0x00), Bytes(20, 0xFF), bytes("AAAAAAAAAAAAAAAAAAAA"), bytes("                    "),
        bytes("pppppppppppppppppppp"), bytes("00000000000000000000"),
    };
    for (const Bytes& payload : payloads)
        for (int size : {0, 3, 7, 12, 25}) {
            // Size 0 leaves the choice to zint, 3 is compact, and 7, 12 and 25 have 3, 8 and 21
            // full-range layers.
            const ZintSymbol symbol = mustEncode(payload, {size, 0, DATA_MODE, 0});
            const std::unique_ptr<Bytes> decoded = read(symbol, {});
            ASSERT_NE(decoded, nullptr) << "size " << size;
            // The whole vector is compared, so a single extra byte at the end fails the test.
            EXPECT_EQ(*decoded, payload) << "size " << size;
        }
}

}  // namespace
