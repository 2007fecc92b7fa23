// Data codewords under a glare's saturated modules, named as erasures.
#include <cstdint>
#include <memory>
#include <string>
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

constexpr int kSpare = 3;

struct Washed {
    ModuleGrid grid;      // as decided: every washed-out module light
    ModuleGrid unknown;   // the washed-out modules
    int changed = 0;      // dark modules the glare turned light
};

// A disc of modules (image coordinates, from the symbol's centre) that a glare washed
// out: they read light, and are known to be unreadable.
Washed washDisc(const ModuleGrid& grid, double du, double dv, double radius) {
    Washed w{grid, ModuleGrid(grid.size(), std::vector<bool>(grid.size(), false)), 0};
    const double c = (static_cast<double>(grid.size()) - 1.0) / 2.0;
    for (std::size_t x = 0; x < grid.size(); ++x) {
        for (std::size_t y = 0; y < grid.size(); ++y) {
            const double ox = static_cast<double>(x) - c - du;
            const double oy = static_cast<double>(y) - c - dv;
            if (ox * ox + oy * oy > radius * radius) continue;
            w.changed += grid[x][y] ? 1 : 0;
            w.grid[x][y] = false;
            w.unknown[x][y] = true;
        }
    }
    return w;
}

BarCode modeRead(const ZintSymbol& symbol, const Orientation& orientation) {
    BitCyclicArray ring = sampleRing(symbol, orientation);
    BarCode record = recordFor(symbol);
    EXPECT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    return record;
}

struct GlareCase {
    const char* name;
    int size;    // zint's size option
    int length;  // of the payload, which fills the symbol at 10 % check words
    double du, dv, radius;  // the disc over the data, in modules
};

std::string textOf(int length) {
    std::string text;
    for (int k = 0; k < length; ++k) text += static_cast<char>('A' + (k * 7) % 26);
    return text;
}

ZintSymbol symbolFor(const GlareCase& c) {
    AztecOptions options;
    options.size = c.size;
    options.eccLevel = 1;
    return mustEncode(bytes(textOf(c.length)), options);
}

void PrintTo(const GlareCase& c, std::ostream* os) { *os << c.name; }

class DataUnderGlare : public ::testing::TestWithParam<GlareCase> {};

// Deciding the washed-out modules light makes more wrong codewords than the check words
// repair; named as erasures, the same codewords cost half as much and the symbol reads,
// in every orientation.
TEST_P(DataUnderGlare, ErasedCodewordsReadWhereWrongOnesDoNot) {
    const GlareCase& c = GetParam();
    const ZintSymbol symbol = symbolFor(c);
    for (const Orientation& orientation : allOrientations()) {
        SCOPED_TRACE(describe(orientation));
        const Washed w = washDisc(sampleGrid(symbol, orientation), c.du, c.dv, c.radius);
        ASSERT_GT(w.changed, 0);
        BarCode record = modeRead(symbol, orientation);
        ASSERT_EQ(AztecDecoder::readModules(&record, &w.grid), nullptr);
        record = modeRead(symbol, orientation);
        const std::unique_ptr<Bytes> payload =
            AztecDecoder::readModulesWithErasures(&record, &w.grid, &w.unknown, kSpare);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(*payload, bytes(textOf(c.length)));
        EXPECT_GT(record.correctedCodewords, record.K() / 2);
        EXPECT_LE(record.correctedCodewords, record.K() - kSpare);
        EXPECT_EQ(AztecDecoder::bugCounter, record.correctedCodewords);
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, DataUnderGlare,
                         ::testing::Values(GlareCase{"CompactThreeLayers", 3, 50, 7.5, 2.0, 6.5},
                                           GlareCase{"CompactFourLayers", 4, 90, -2.0, 8.5, 5.5},
                                           GlareCase{"FullRangeFourLayers", 8, 120, 9.0, -6.0, 4.2}),
                         [](const ::testing::TestParamInfo<GlareCase>& info) { return info.param.name; });

// More erasures than leave the spare check words give no reading: nothing would confirm
// it. Without erasures the reading is the plain one, with the spare check words kept.
TEST(DataErasures, TooManyErasuresReadNothing) {
    const ZintSymbol symbol = symbolFor({"", 3, 50, 0.0, 0.0, 0.0});
    const Orientation upright;
    BarCode record = modeRead(symbol, upright);
    const Washed everything = washDisc(sampleGrid(symbol, upright), 0.0, 0.0, 40.0);
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, &everything.grid, &everything.unknown, kSpare), nullptr);
    record = modeRead(symbol, upright);
    const Washed nothing = washDisc(sampleGrid(symbol, upright), 0.0, 0.0, -1.0);
    const std::unique_ptr<Bytes> plain =
        AztecDecoder::readModulesWithErasures(&record, &nothing.grid, &nothing.unknown, kSpare);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, bytes(textOf(50)));
    EXPECT_EQ(record.correctedCodewords, 0);
}

// A mode message that names more data codewords than the symbol has (a glare's erased
// words solved wrong) makes the symbol's codeword pass with its first check words read as
// data: the plain reading gives a wrong payload, the reading with erasures none.
TEST(DataErasures, TooManyDataCodewordsNamedReadNothing) {
    const ZintSymbol symbol = symbolFor({"", 4, 40, 0.0, 0.0, 0.0});
    const Orientation upright;
    const ModuleGrid grid = sampleGrid(symbol, upright);
    const Washed w = washDisc(grid, 8.0, 3.0, 2.5);
    for (const int more : {1, 2, 5}) {
        SCOPED_TRACE(more);
        BarCode record = modeRead(symbol, upright);
        record.dataCodewords += more;
        EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, &w.grid, &w.unknown, kSpare), nullptr);
        EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, &grid, &w.unknown, kSpare), nullptr);
        const std::unique_ptr<Bytes> plain = AztecDecoder::readModules(&record, &grid);
        ASSERT_NE(plain, nullptr);
        EXPECT_NE(*plain, bytes(textOf(40)));
    }
    BarCode record = modeRead(symbol, upright);
    const std::unique_ptr<Bytes> payload = AztecDecoder::readModulesWithErasures(&record, &w.grid, &w.unknown, kSpare);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(*payload, bytes(textOf(40)));
}

TEST(DataErasures, BadInputReadsNothing) {
    const ZintSymbol symbol = symbolFor({"", 3, 50, 0.0, 0.0, 0.0});
    const Orientation upright;
    BarCode record = modeRead(symbol, upright);
    const Washed w = washDisc(sampleGrid(symbol, upright), 7.5, 2.0, 6.5);
    const ModuleGrid small(5, std::vector<bool>(5, true));
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(nullptr, &w.grid, &w.unknown, kSpare), nullptr);
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, nullptr, &w.unknown, kSpare), nullptr);
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, &w.grid, nullptr, kSpare), nullptr);
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, &w.grid, &small, kSpare), nullptr);
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&record, &small, &w.unknown, kSpare), nullptr);
    BarCode broken = record;
    broken.dataCodewords = 0;
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&broken, &w.grid, &w.unknown, kSpare), nullptr);
    broken = record;
    broken.layers = 40;
    EXPECT_EQ(AztecDecoder::readModulesWithErasures(&broken, &w.grid, &w.unknown, kSpare), nullptr);
}

}  // namespace
