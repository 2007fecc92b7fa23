/*
 * Turns encoded zint symbols into the ring and grid a reader would sample from an image, and finds
 * single modules in them so that tests can damage them. Both samplers look up each image module
 * through uprightModuleAt, so they agree as long as they get the same orientation. The functions
 * that locate or flip modules work in upright coordinates instead. Samples are copies, so damage
 * has to be done before sampling.
 */
#include "SymbolViews.h"

#include <gtest/gtest.h>

namespace kavtest {

using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Barcode::Rotation;
using AztecCore::Common::BitCyclicArray;

std::vector<Orientation> allOrientations() {
    std::vector<Orientation> result;
    for (bool mirrored : {false, true})
        for (int r = 0; r < 4; ++r) result.push_back({static_cast<Rotation>(r), mirrored});
    return result;
}

std::string describe(const Orientation& orientation) {
    return "rotation " + std::to_string(90 * static_cast<int>(orientation.rotation)) +
           (orientation.mirrored ? " mirrored" : "");
}

std::pair<int, int> uprightModuleAt(int size, const Orientation& orientation, int x, int y) {
    // The mirroring is applied last when the symbol is shown, so it is undone first. Each pass of
    // the loop then takes back one quarter turn: with size 15 and one turn, image (14, 0) comes
    // from upright (0, 0).
    if (orientation.mirrored) x = size - 1 - x;
    // A quarter turn clockwise shows upright (ux, uy) at (size - 1 - uy, ux).
    for (int i = 0; i < static_cast<int>(orientation.rotation); ++i) {
        const int ux = y;
        const int uy = size - 1 - x;
        x = ux;
        y = uy;
    }
    return {x, y};
}

ModuleGrid sampleGrid(const ZintSymbol& symbol, const Orientation& orientation) {
    const int n = symbol.size;
    ModuleGrid grid(static_cast<std::size_t>(n), std::vector<bool>(static_cast<std::size_t>(n)));
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const auto upright = uprightModuleAt(n, orientation, x, y);
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                symbol.dark(upright.first, upright.second);
        }
    return grid;
}

BitCyclicArray sampleRing(const ZintSymbol& symbol, const Orientation& orientation) {
    // Distance from the centre module to the ring. A side counts 2 * h modules, one corner but not
    // the next, so the ring has 40 modules in a compact symbol and 56 in a full-range one.
    const int h = symbol.compact ? 5 : 7;
    const int sideLength = 2 * h;
    const int centre = symbol.size / 2;
    auto shown = [&](int u, int v) {
        const auto upright = uprightModuleAt(symbol.size, orientation, centre + u, centre + v);
        return symbol.dark(upright.first, upright.second);
    };
    // Clockwise in the image from the top-left corner; each side starts at its corner.
    BitCyclicArray ring(4 * sideLength);
    // For i = 0 the sides start at (-h, -h), (h, -h), (h, h) and (-h, h), and each ends one module
    // before the next start, so no corner is sampled twice.
    for (int i = 0; i < sideLength; ++i) {
        ring.set(i, shown(i - h, -h));
        ring.set(sideLength + i, shown(h, i - h));
        ring.set(2 * sideLength + i, shown(h - i, h));
        ring.set(3 * sideLength + i, shown(-h, h - i));
    }
    return ring;
}

BarCode recordFor(const ZintSymbol& symbol) {
    BarCode record;
    record.subtype = symbol.compact ? AztecCore::Barcode::Compact : AztecCore::Barcode::FullRange;
    return record;
}

std::pair<int, int> modeMessageModule(const ZintSymbol& symbol, int bit) {
    const int perSide = symbol.compact ? 7 : 10;
    const int h = symbol.compact ? 5 : 7;
    const int side = bit / perSide;
    const int j = bit % perSide;
    // Offset along the side, read clockwise; full-range sides skip their middle.
    const int t = symbol.compact ? j - 3 : (j < 5 ? j - 5 : j - 4);
    switch (side) {
        case 0: return {t, -h};
        case 1: return {h, t};
        case 2: return {-t, h};
        default: return {-h, -t};
    }
}

std::vector<std::pair<int, int>> layerBitModules(const ZintSymbol& symbol) {
    // Data lines: every line except the reference-grid lines of a full-range
    // symbol, which lie at multiples of 16 modules from the centre line.
    std::vector<int> lines;
    const int centre = symbol.size / 2;
    for (int x = 0; x < symbol.size; ++x)
        if (symbol.compact || (centre - x) % 16 != 0) lines.push_back(x);
    const int c = static_cast<int>(lines.size());
    const int layers = symbol.layers;
    std::vector<std::pair<int, int>> modules;
    auto put = [&](int x, int y) {
        modules.emplace_back(lines[static_cast<std::size_t>(x)], lines[static_cast<std::size_t>(y)]);
    };
    for (int k = 0; k < layers; ++k) {
        const int a = 2 * k;
        const int b = c - 1 - 2 * k;
        // Each layer is two lines thick, and each side stops two lines short of the far edge,
        // leaving that corner to the next side, so no module is listed twice. A compact symbol of
        // size 15 has c = 15 and n = 13, which makes 4 * 2 * 13 = 104 bits in its layer.
        const int n = c - 4 * k - 2;
        // Pairs of modules, outer first: left side downwards, bottom rightwards,
        // right side upwards, top leftwards.
        for (int i = 0; i < n; ++i) {
            put(a, a + i);
            put(a + 1, a + i);
        }
        for (int i = 0; i < n; ++i) {
            put(a + i, b);
            put(a + i, b - 1);
        }
        for (int i = 0; i < n; ++i) {
            put(b, b - i);
            put(b - 1, b - i);
        }
        for (int i = 0; i < n; ++i) {
            put(b - i, a);
            put(b - i, a + 1);
        }
    }
    return modules;
}

void flipModule(ZintSymbol& symbol, int x, int y) {
    const auto index = static_cast<std::size_t>(y) * static_cast<std::size_t>(symbol.size) +
                       static_cast<std::size_t>(x);
    symbol.modules[index] = !symbol.modules[index];
}

void corruptCodewords(ZintSymbol& symbol, const std::vector<int>& codewords) {
    BarCode record = recordFor(symbol);
    // recordFor sets only the subtype, so the layer count has to be filled in before the record is
    // asked for positions below.
    record.setL(symbol.layers);
    const auto modules = layerBitModules(symbol);
    // A codeword listed twice is flipped twice and ends up unchanged.
    for (int codeword : codewords) {
        const auto& module = modules[static_cast<std::size_t>(record.S_b() + codeword * record.B())];
        flipModule(symbol, module.first, module.second);
    }
}

ZintSymbol mustEncode(const std::vector<std::uint8_t>& payload, const AztecOptions& options) {
    ZintSymbol symbol = encodeAztec(payload, options);
    // This check does not stop the caller: a failed symbol is still returned.
    EXPECT_TRUE(symbol.ok()) << "zint: " << symbol.errorText;
    return symbol;
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace kavtest
