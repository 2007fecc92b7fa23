/*
 * Reads a symbol again with its saturated modules marked unknown, trying the cheapest change
 * first. The greys already sampled are tried with two sets of module decisions and two widths of
 * unknown area. If that fails, a symbol with a single mapping is sampled anew through its outer
 * edges, which overwrites the reader's mapping and the record. A success keeps that new state,
 * while a failure restores the snapshot taken beforehand.
 */
#include "core/barcode/GlareErasures.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "core/barcode/BarCodeReader.h"
#include "core/barcode/ReferenceGrid.h"
#include "core/barcode/SymbolOutline.h"
#include "core/image/GrayBuf.h"

namespace AztecCore {
namespace Barcode {

namespace {

// The window starts at o in both directions, so o = 2 and n = 15 need 17 columns of at least 17
// entries. Each column's length is checked because the grid is a vector of vectors, and the sums
// are formed in size_t so that they cannot overflow int.
bool inGrid(const ModuleSampler::GreyGrid& grey, int o, int n) {
    if (n < 1 || o < 0 || static_cast<std::size_t>(o) + static_cast<std::size_t>(n) > grey.size()) return false;
    for (int x = 0; x < n; ++x)
        if (grey[static_cast<std::size_t>(x + o)].size() < static_cast<std::size_t>(o) + static_cast<std::size_t>(n))
            return false;
    return true;
}

// Indexes without a bounds check, so inGrid must have accepted o and n first.
bool saturatedAt(const ModuleSampler::GreyGrid& grey, int o, int x, int y) {
    return grey[static_cast<std::size_t>(x + o)][static_cast<std::size_t>(y + o)] >= ModuleSampler::saturatedLevel;
}

}  // namespace

bool GlareErasures::anySaturated(const GreyGrid& grey, int o, int n) {
    if (!inGrid(grey, o, n)) return false;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (saturatedAt(grey, o, x, y)) return true;
    return false;
}

ModuleGrid GlareErasures::washedOut(const GreyGrid& grey, int o, int n, int reach) {
    if (!inGrid(grey, o, n)) return {};
    const auto side = static_cast<std::size_t>(n);
    ModuleGrid out(side, std::vector<bool>(side, false));
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            if (!saturatedAt(grey, o, x, y)) continue;
            // Marks go to a separate grid while the greys are tested, so a marked module never
            // spreads further. The clamping cuts the square at the symbol's edge: with n = 15 and
            // reach 1, module (0, 7) marks x 0 to 1 and y 6 to 8, six modules.
            for (int i = std::max(0, x - reach); i <= std::min(n - 1, x + reach); ++i)
                for (int j = std::max(0, y - reach); j <= std::min(n - 1, y + reach); ++j)
                    out[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = true;
        }
    }
    return out;
}

std::unique_ptr<std::vector<std::uint8_t>> GlareErasures::readSampled(BarCode& barcode, const GreyGrid& grey, int o,
                                                                      int n, const ModuleGrid& decided) {
    // This is false for a window outside the grid too, so the calls below get one that fits.
    if (!anySaturated(grey, o, n)) return nullptr;
    const auto side = static_cast<std::size_t>(n);
    ModuleGrid byRatio(side, std::vector<bool>(side));
    ModuleSampler::darkModulesInRatio(grey, o, n, byRatio);
    // Reach 0 goes first because it gives up the fewest modules; the first reading that decodes
    // wins.
    for (const int reach : {0, 1}) {
        const ModuleGrid unknown = washedOut(grey, o, n, reach);
        for (const ModuleGrid* modules : {&decided, static_cast<const ModuleGrid*>(&byRatio)})
            if (auto payload = AztecDecoder::readModulesWithErasures(&barcode, modules, &unknown, spare))
                return payload;
    }
    return nullptr;
}

namespace {

// The reading through the outline's mapping: as it is, then with erasures, each leaving
// `spare` check words unused.
std::unique_ptr<std::vector<std::uint8_t>> readThroughOutline(BarCodeReader& reader, BarCode& barcode,
                                                              const std::array<Math::PointF, 4>& outline, int o,
                                                              int n) {
    // The corners are outer edges, not module centres: n = 15 gives 7.5, half a module beyond the
    // last centre at 7.
    const double h = n / 2.0;
    reader.setTransform(Math::PointF(-h, -h), Math::PointF(h, -h), Math::PointF(h, h), Math::PointF(-h, h),
                        outline[0], outline[1], outline[2], outline[3]);
    ReferenceGrid::crossingsAndCentreFromMapping(barcode, reader.getSampling().mapping);
    Image::GrayBuf modules;
    const std::unique_ptr<ModuleGrid> decided = reader.sampleGrid(barcode, modules);
    if (!decided) return nullptr;
    const auto side = static_cast<std::size_t>(n);
    // Nothing is marked unknown here, yet the decoder still gets the same demand for spare check
    // words.
    const ModuleGrid noneWashedOut(side, std::vector<bool>(side, false));
    const int spare = GlareErasures::spare;
    if (auto payload = AztecDecoder::readModulesWithErasures(&barcode, decided.get(), &noneWashedOut, spare))
        return payload;
    return GlareErasures::readSampled(barcode, reader.getGreyGrid(), o, n, *decided);
}

}  // namespace

std::unique_ptr<std::vector<std::uint8_t>> GlareErasures::read(BarCodeReader& reader, BarCode& barcode,
                                                               const GreyGrid& grey, int o, int n,
                                                               const ModuleGrid& decided) {
    if (auto payload = readSampled(barcode, grey, o, n, decided)) return payload;
    if (!(barcode.subtype == Compact || (barcode.subtype == FullRange && barcode.refLines() == 1))) return nullptr;
    // Must precede readThroughOutline, which replaces the transform and passes the record on to be
    // changed.
    const BarCodeReader::SamplingState first = reader.snapshot(barcode);
    const std::optional<std::array<Math::PointF, 4>> outline =
        SymbolOutline::corners(reader.getFrame(), reader.getSampling().mapping, n);
    if (outline)
        if (auto payload = readThroughOutline(reader, barcode, *outline, o, n)) return payload;
    reader.restore(first, barcode);
    return nullptr;
}

}  // namespace Barcode
}  // namespace AztecCore
