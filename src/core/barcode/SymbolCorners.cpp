#include "core/barcode/SymbolCorners.h"

#include <cmath>

#include "core/math/LinearAlgebra.h"

namespace AztecCore {
namespace Barcode {
namespace {

using Math::PointF;

// Signs of the corners as seen in the image, clockwise from the top-left.
constexpr int kSignU[4] = {-1, 1, 1, -1};
constexpr int kSignV[4] = {-1, -1, 1, 1};

}  // namespace

PointF SymbolCorners::LocalMapping::imagePosition(double u, double v) const {
    const PointF in(u - originU, v - originV);
    PointF out;
    mapping.transform(&in, &out);
    return PointF(out.x + shift, out.y + shift);
}

std::array<PointF, 4> SymbolCorners::outerCorners(const BarCode& symbol) {
    return inSymbolOrder(cornersAsSeen(symbol), symbol.rotation, symbol.mirrored);
}

std::array<PointF, 4> SymbolCorners::cornersAsSeen(const BarCode& symbol) {
    const std::array<LocalMapping, 4> mappings = cornerMappings(symbol);
    std::array<PointF, 4> corners;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const PointF at = cornerModulePosition(k, side(symbol));
        corners[k] = mappings[k].imagePosition(at.x, at.y);
    }
    return corners;
}

// A record without data layers (a rune) is its compact core alone: the bull's-eye
// and the mode-message ring.
int SymbolCorners::side(const BarCode& symbol) { return symbol.SS() > 0 ? symbol.SS() : kCompactCoreSide; }

std::array<SymbolCorners::LocalMapping, 4> SymbolCorners::cornerMappings(const BarCode& symbol) {
    if (!gridLocated(symbol)) {
        const LocalMapping core = cornerMapping(symbol);
        return {core, core, core, core};
    }
    if (symbol.subtype == Compact || symbol.refLines() == 1) {
        const LocalMapping whole = bullsEyeMapping(symbol);
        return {whole, whole, whole, whole};
    }
    return {outermostCellMapping(symbol, 0), outermostCellMapping(symbol, 1), outermostCellMapping(symbol, 2),
            outermostCellMapping(symbol, 3)};
}

PointF SymbolCorners::cornerModulePosition(std::size_t seen, int side) {
    const double h = side / 2.0;
    return PointF(kSignU[seen % 4] * h, kSignV[seen % 4] * h);
}

// Unmirrored, the symbol's corners follow the image's clockwise from the one its
// rotation names; mirrored, the same holds in the image flipped left to right,
// whose corners 0, 1, 2, 3 are the image's 1, 0, 3, 2.
std::size_t SymbolCorners::seenCornerOf(std::size_t k, Rotation rotation, bool mirrored) {
    const std::size_t turned = (static_cast<std::size_t>(rotation) % 4 + k) % 4;
    if (!mirrored) return turned;
    static const std::size_t flipped[4] = {1, 0, 3, 2};
    return flipped[turned];
}

std::array<PointF, 4> SymbolCorners::inSymbolOrder(const std::array<PointF, 4>& seen, Rotation rotation,
                                                   bool mirrored) {
    std::array<PointF, 4> own;
    for (std::size_t k = 0; k < own.size(); ++k) own[k] = seen[seenCornerOf(k, rotation, mirrored)];
    return own;
}

// Compact symbols and full-range ones with one reference line take their
// crossings straight from the bull's-eye mapping; the four diagonal ones give it
// back whole.
SymbolCorners::LocalMapping SymbolCorners::bullsEyeMapping(const BarCode& symbol) {
    const auto& g = symbol.referenceGrid;
    LocalMapping m;
    m.mapping = Math::LinearAlgebra::calc4PointsTransformation(PointF(-16, -16), PointF(16, -16), PointF(16, 16),
                                                               PointF(-16, 16), g[9][9], g[11][9], g[11][11],
                                                               g[9][11]);
    m.shift = crossingsCentredOnPixels(symbol) ? 0.5 : 0.0;
    return m;
}

// The outermost sampled cell at a corner: for E cells on either side of the
// centre, crossings 10 - E ... 10 + E.
SymbolCorners::LocalMapping SymbolCorners::outermostCellMapping(const BarCode& symbol, std::size_t seen) {
    const int e = (symbol.refLines() - 1) / 2 + 1;
    const int ix = kSignU[seen] < 0 ? 10 - e : 10 + e - 1;
    const int iy = kSignV[seen] < 0 ? 10 - e : 10 + e - 1;
    const auto& g = symbol.referenceGrid;
    const auto x = static_cast<std::size_t>(ix);
    const auto y = static_cast<std::size_t>(iy);
    LocalMapping m;
    m.mapping = Math::LinearAlgebra::calc4PointsTransformation(PointF(0, 0), PointF(16, 0), PointF(16, 16),
                                                               PointF(0, 16), g[x][y], g[x + 1][y],
                                                               g[x + 1][y + 1], g[x][y + 1]);
    m.originU = 16.0 * (ix - 10);
    m.originV = 16.0 * (iy - 10);
    return m;
}

// The mapping of the bull's-eye corners, at module positions (±3, ±3) compact and
// (±5, ±5) full-range.
Math::Transformation SymbolCorners::bullsEyeCornerMapping(const BarCode& symbol) {
    const double k = symbol.subtype == Compact ? 3.0 : 5.0;
    const auto& c = symbol.corners;
    return Math::LinearAlgebra::calc4PointsTransformation(PointF(-k, -k), PointF(k, -k), PointF(k, k),
                                                         PointF(-k, k), c[0], c[1], c[2], c[3]);
}

// For a record whose grid no data reading located.
SymbolCorners::LocalMapping SymbolCorners::cornerMapping(const BarCode& symbol) {
    LocalMapping m;
    m.mapping = bullsEyeCornerMapping(symbol);
    m.shift = 0.5;
    return m;
}

// Crossings the reader did not locate keep (0, 0).
bool SymbolCorners::gridLocated(const BarCode& symbol) {
    const auto& g = symbol.referenceGrid;
    for (const PointF* p : {&g[9][9], &g[11][9], &g[11][11], &g[9][11]})
        if (p->x == 0.0 && p->y == 0.0) return false;
    return true;
}

// The bull's-eye corners are fitted to pixel positions, which puts a pixel's
// centre on integer coordinates. Crossings mapped from them straight keep that
// frame; the readings that sample the nearest pixel (or an affine fit of the
// corners) move their mapping half a pixel on and leave crossings that differ.
bool SymbolCorners::crossingsCentredOnPixels(const BarCode& symbol) {
    const PointF in(-16, -16);
    PointF expected;
    bullsEyeCornerMapping(symbol).transform(&in, &expected);
    const PointF& found = symbol.referenceGrid[9][9];
    return std::fabs(expected.x - found.x) < 0.05 && std::fabs(expected.y - found.y) < 0.05;
}

}  // namespace Barcode
}  // namespace AztecCore
