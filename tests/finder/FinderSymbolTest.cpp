// Real Aztec symbols made by zint, placed off-centre in larger grey scenes with clutter:
// the finder must name a point on the symbol among its candidates.

#include "core/barcode/BarCodeFinder.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ZintSymbol.h"

using AztecCore::Barcode::BarCodeFinder;
using AztecCore::Image::GrayBuf;
using AztecCore::Math::PointI;

namespace {

constexpr uint8_t darkLevel = 35;
constexpr uint8_t lightLevel = 215;

struct Rect {
    int left, top, right, bottom;  // right and bottom exclusive

    bool contains(PointI p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
};

// A grey scene that clutter and symbols are painted into.
class Scene {
public:
    Scene(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}

    // Light falls off from left to right by `drop` grey levels.
    void paintGradient(uint8_t left, int drop) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = static_cast<uint8_t>(left - drop * x / width);
    }

    void fill(Rect r, uint8_t level) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
                at(x, y) = level;
    }

    // Lines of "words": dark bars of a few lengths, two pixels high, in rows of the area.
    void paintText(Rect area, int lineSpacing) {
        uint32_t seed = static_cast<uint32_t>(area.left * 31 + area.top);
        for (int y = area.top; y + 2 <= area.bottom; y += lineSpacing) {
            int x = area.left;
            while (x < area.right) {
                seed = seed * 1103515245u + 12345u;
                const int word = 8 + static_cast<int>((seed >> 16) % 30);
                fill({x, y, std::min(x + word, area.right), y + 2}, darkLevel);
                x += word + 6;
            }
        }
    }

    // The symbol with a light quiet zone of two modules; returns the symbol's own extent.
    Rect paintSymbol(const kavtest::ZintSymbol& symbol, int left, int top, int moduleSize) {
        const int side = symbol.size * moduleSize;
        const int quiet = 2 * moduleSize;
        fill({left - quiet, top - quiet, left + side + quiet, top + side + quiet}, lightLevel);
        for (int my = 0; my < symbol.size; ++my)
            for (int mx = 0; mx < symbol.size; ++mx)
                if (symbol.dark(mx, my))
                    fill({left + mx * moduleSize, top + my * moduleSize,
                          left + (mx + 1) * moduleSize, top + (my + 1) * moduleSize},
                         darkLevel);
        return {left, top, left + side, top + side};
    }

    std::unique_ptr<GrayBuf> image() const {
        return std::make_unique<GrayBuf>(pixels, width, height);
    }

private:
    uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }

    int width;
    int height;
    std::vector<uint8_t> pixels;
};

struct Placement {
    std::string payload;
    int sceneWidth, sceneHeight;
    int left, top;  // of the symbol, in pixels
    int moduleSize;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.sceneWidth << "x" << p.sceneHeight << " symbol at (" << p.left << "," << p.top
        << ") module " << p.moduleSize << " payload length " << p.payload.size();
}

std::string candidateList(const std::vector<PointI>& points) {
    std::string text;
    for (const PointI& p : points)
        text += p.toString() + " ";
    return text;
}

class FinderOnSymbols : public ::testing::TestWithParam<Placement> {};

TEST_P(FinderOnSymbols, SymbolIsAmongTheCandidates) {
    const Placement& p = GetParam();
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(p.payload);
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;

    Scene scene(p.sceneWidth, p.sceneHeight);
    scene.paintGradient(235, 60);
    // Clutter: a text column on the other side, a text block over the symbol's columns and a
    // dark frame edge.
    const bool symbolOnLeft = p.left < p.sceneWidth / 2;
    const int textLeft = symbolOnLeft ? p.sceneWidth * 5 / 8 : p.sceneWidth / 16;
    scene.paintText({textLeft, p.sceneHeight / 10, textLeft + p.sceneWidth / 4,
                     p.sceneHeight * 9 / 10},
                    9);
    scene.fill({0, p.sceneHeight - 12, p.sceneWidth, p.sceneHeight}, 60);
    scene.paintText({p.left - 40, 10, p.left + 300, p.top - 3 * p.moduleSize}, 7);
    const Rect extent = scene.paintSymbol(symbol, p.left, p.top, p.moduleSize);

    auto image = scene.image();
    const BarCodeFinder finder;
    const auto found = finder.find(image.get());
    ASSERT_NE(found, nullptr);
    ASSERT_LE(found->size(), BarCodeFinder::maxCandidates);
    const bool hit = std::any_of(found->begin(), found->end(),
                                 [&](PointI c) { return extent.contains(c); });
    EXPECT_TRUE(hit) << "symbol " << symbol.size << " modules at [" << extent.left << ","
                     << extent.top << " - " << extent.right << "," << extent.bottom
                     << ") candidates " << candidateList(*found);
}

const std::string shortText = "KAV 12345";
const std::string mediumText = "Aztec finder test: the quick brown fox jumps over the lazy dog";
const std::string longText(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Placements, FinderOnSymbols,
    ::testing::Values(Placement{shortText, 640, 480, 80, 90, 5},
                      Placement{shortText, 640, 480, 420, 260, 4},
                      Placement{mediumText, 800, 600, 90, 330, 4},
                      Placement{mediumText, 1024, 768, 600, 120, 6},
                      Placement{longText, 1280, 960, 120, 200, 5},
                      Placement{longText, 1920, 1080, 1200, 500, 7},
                      Placement{shortText, 1920, 1080, 300, 650, 9}));

} // namespace
