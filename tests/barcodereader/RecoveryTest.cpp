// Readings that the plain search misses or gets only with corrections: rings
// turned by 45 degrees, three-pixel modules, a centre search that started off
// the central module; and the lean sampling loops checked against single-pixel
// sampling.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "barcodereader/ReaderFixtures.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/image/GrayBuf.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::BarCodeReader;
using AztecCore::Image::GrayBuf;
using AztecCore::Math::PointF;

// Renders symbols in poses that are hard to sample and checks what the reader makes of them. A
// scene describes one pose; its payload is derived from it, encoded, rendered and, in the
// parameterised test, read back through the search, the bull's-eye and the modules in that order.
// Another test looks at the corner order of a turned bull's-eye. The last one recomputes filters,
// crossings, module greys and decisions pixel by pixel and demands exact equality with the
// reader's own results.
struct Scene {
    std::string name;
    int zintSize;  // 1–4 compact layers, 5–36 full-range 1–32 layers
    double moduleSize;
    double rotation;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double tiltX = 0.0;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the scene's name when a
// case fails.
void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

// Short enough for a one-layer compact symbol.
std::string payloadOf(const Scene& s) {
    // Size 2 at 45 degrees gives "RE 2045". The rotation is cut to whole degrees.
    return "RE " + std::to_string(s.zintSize * 1000 + static_cast<int>(s.rotation));
}

// Corrections of -1 mean that decoding was not reached, which keeps that case apart from 0, a
// reading without corrections.
struct Reading {
    bool bullsEye = false;
    std::string payload;
    std::int32_t corrections = -1;
};

std::unique_ptr<GrayBuf> frameOf(const Scene& s, const kavtest::ZintSymbol& symbol) {
    kavtest::FrameOptions o;
    o.moduleSize = s.moduleSize;
    o.rotation = s.rotation;
    o.offsetX = s.offsetX;
    o.offsetY = s.offsetY;
    o.tiltX = s.tiltX;
    const kavtest::Frame frame = kavtest::renderFrame(symbol, o);
    return std::make_unique<GrayBuf>(frame.pixels, frame.width, frame.height);
}

kavtest::ZintSymbol symbolOf(const Scene& s) {
    kavtest::AztecOptions options;
    options.size = s.zintSize;
    return kavtest::encodeAztec(payloadOf(s), options);
}

Reading read(const Scene& s) {
    const kavtest::ZintSymbol symbol = symbolOf(s);
    // EXPECT and not ASSERT: the fatal macros return without a value, which a function returning
    // Reading does not allow.
    EXPECT_TRUE(symbol.ok()) << symbol.errorText;
    const auto image = frameOf(s, symbol);
    BarCodeReader reader;
    reader.setGray(image.get());
    auto records = reader.findBarcodeSimple();
    BarCode* record = (*records)[0].get();
    Reading r;
    r.bullsEye = reader.readBullsEye(record);
    if (!r.bullsEye) return r;
    const auto bytes = reader.readModules(record);
    if (bytes) r.payload.assign(bytes->begin(), bytes->end());
    r.corrections = AztecDecoder::bugCounter;
    return r;
}

class Recovery : public ::testing::TestWithParam<Scene> {};

// The payload alone would not be enough, because error correction can hide wrongly sampled
// modules; zero corrections shows that none had to be repaired.
TEST_P(Recovery, ReadsCleanFramesWithoutCorrections) {
    const Scene& s = GetParam();
    const Reading r = read(s);
    ASSERT_TRUE(r.bullsEye);
    EXPECT_EQ(r.payload, payloadOf(s));
    EXPECT_EQ(r.corrections, 0);
}

// 45-degree rings put their corners where the axis quadrants meet; 3-pixel
// modules put truncated samples on mixed pixels; a frame centre six modules off
// the symbol's centre gives a centroid away from the central module.
INSTANTIATE_TEST_SUITE_P(
    Scenes, Recovery,
    ::testing::Values(Scene{"compact_45", 2, 5.0, 45.0}, Scene{"compact_135", 3, 5.0, 135.0},
                      Scene{"compact_315", 1, 5.0, 315.0}, Scene{"fullrange_45", 6, 5.0, 45.0},
                      Scene{"compact_px3_half_turn", 2, 3.0, 180.0},
                      Scene{"compact_px3_three_quarters", 4, 3.0, 270.0},
                      Scene{"compact_px5_upright", 2, 5.0, 0.0},
                      Scene{"fullrange_px3_quarter_turn", 9, 3.0, 90.0},
                      Scene{"fullrange_off_centre", 10, 5.0, 0.0, 30.0, -20.0}),
    [](const ::testing::TestParamInfo<Scene>& info) { return info.param.name; });

TEST(Recovery, TurnedRingCornersRunClockwiseFromTheTop) {
    const Scene s{"diamond", 2, 6.0, 45.0};
    const auto image = frameOf(s, symbolOf(s));
    BarCodeReader reader;
    reader.setGray(image.get());
    BarCode record;
    // The search starts at the middle of the 640 x 480 frame. The centre has to be stored in the
    // record first, as the corner search receives nothing else to start from.
    record.center = reader.findSymbolCenter(&record, {320, 240});
    ASSERT_TRUE(reader.findBullsEyeCorners(&record, false));
    // Image y grows downwards, so the top corner has the smallest y.
    const auto& c = record.corners;
    // top, right, bottom, left
    EXPECT_LT(c[0].y, c[1].y);
    EXPECT_LT(c[0].y, c[3].y);
    EXPECT_GT(c[1].x, c[0].x);
    EXPECT_GT(c[1].x, c[2].x);
    EXPECT_GT(c[2].y, c[1].y);
    EXPECT_GT(c[2].y, c[3].y);
    EXPECT_LT(c[3].x, c[0].x);
    EXPECT_LT(c[3].x, c[2].x);
}

// The sampling loops hoist products and batch divisions; every value must stay
// what single-pixel sampling through the mapping gives.
std::uint32_t crossMean(BarCodeReader& reader, double u, double v, double offset) {
    std::uint32_t sum = reader.getPixel(u, v);
    sum += reader.getPixel(u - offset, v);
    sum += reader.getPixel(u + offset, v);
    sum += reader.getPixel(u, v - offset);
    sum += reader.getPixel(u, v + offset);
    // Integer division drops the remainder; a rounded mean would differ from the expected greys.
    return sum / 5;
}

TEST(LeanSampling, MatchesSinglePixelSampling) {
    // One scene of each subtype, because the arms of the sampling cross differ: 0.25 modules for
    // full-range, 0.1 for compact. Size 14 means 10 full-range layers.
    for (const Scene& s : {Scene{"tilted_fullrange", 14, 5.0, 23.0, 0.0, 0.0, 20.0},
                           Scene{"turned_compact", 3, 4.0, 161.0}}) {
        SCOPED_TRACE(s.name);
        const auto image = frameOf(s, symbolOf(s));
        BarCodeReader reader;
        reader.setGray(image.get());
        auto records = reader.findBarcodeSimple();
        BarCode* record = (*records)[0].get();
        ASSERT_TRUE(reader.readBullsEye(record));
        for (int u : {-16, 0, 16}) {
            for (int v : {-16, 16}) {
                EXPECT_EQ(reader.calcVPhaseFilter(u, v), kavtest::phaseBySinglePixels(reader, u, v, true));
                EXPECT_EQ(reader.calcHPhaseFilter(u, v), kavtest::phaseBySinglePixels(reader, u, v, false));
            }
        }
        // A refined crossing takes both filters from one set of samples, also
        // where its lines leave the frame (the frames are 640 x 480).
        const int crossings[][2] = {{-16, -16}, {16, 16}, {0, 48}, {8, -56}, {64, 0}, {-72, 8}, {56, 56}};
        // These comparisons need the mapping left by readBullsEye, so they come before the cell
        // loop below, which replaces it.
        for (const auto& c : crossings) {
            const int u = c[0];
            const int v = c[1];
            const PointF refined(kavtest::phaseBySinglePixels(reader, u, v, true),
                                 kavtest::phaseBySinglePixels(reader, u, v, false));
            PointF expected;
            reader.getSampling().mapping.transform(&refined, &expected);
            PointF crossing;
            reader.findReferenceModule(u, v, true, crossing);
            EXPECT_EQ(crossing.x, expected.x) << u << ", " << v;
            EXPECT_EQ(crossing.y, expected.y) << u << ", " << v;
        }
        const auto grid = reader.readBitGrid(record);
        ASSERT_TRUE(grid);
        const bool compact = record->subtype == AztecCore::Barcode::Compact;
        // Cells per side of the centre: three reference lines give (3 - 1) / 2 + 1 = 2, so i and j
        // run from -2 to 1 and c is 64.
        const int e = compact ? 1 : (record->refLines() - 1) / 2 + 1;
        const int c = 32 * e;
        const int n = record->SS();
        // Puts the symbol's middle module on the central crossing at c / 2: with n = 57 and c =
        // 64, o is 3 + 1 = 4, and module 28 lands on 32.
        const int o = (c - n) / 2 + 1;
        const auto& g = record->referenceGrid;
        BarCodeReader::GreyGrid grey(static_cast<std::size_t>(c), std::vector<std::uint32_t>(static_cast<std::size_t>(c)));
        for (int i = -e; i <= e - 1; ++i) {
            for (int j = -e; j <= e - 1; ++j) {
                const int ix = 10 + j;
                const int iy = 10 + i;
                // Each cell gets its own mapping from its four measured crossings, i being the row
                // and j the column. The corners follow the same order as the unit coordinates.
                reader.setTransform(PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16), g[ix][iy],
                                    g[ix + 1][iy], g[ix + 1][iy + 1], g[ix][iy + 1]);
                // Stops at 15, because coordinate 16 is the first module of the next cell.
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        grey[static_cast<std::size_t>(16 * (e + j) + x)][static_cast<std::size_t>(16 * (e + i) + y)] =
                            crossMean(reader, x, y, compact ? 0.1 : 0.25);
            }
        }
        int differences = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const std::uint32_t value = grey[static_cast<std::size_t>(x + o)][static_cast<std::size_t>(y + o)];
                // The module image is compared by the low eight bits, while the dark decision
                // below takes the full value. That decision uses padded indices, the bit grid
                // those of the symbol.
                if ((value & 0xFFu) != reader.getModuleImage()->get(x, y)) ++differences;
                if (reader._isModuleDark(&grey, x + o, y + o) !=
                    (*grid)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)])
                    ++differences;
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

}  // namespace
