/*
 * Turns four measured corners and a centre into twenty guesses at the full square, eight with one
 * corner replaced, four with two and eight with three, in an order that is itself the ranking.
 */
#include "core/barcode/RestoredCorners.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;

namespace {

PointF opposite(const PointF& p, const PointF& centre) { return PointF(2.0 * centre.x - p.x, 2.0 * centre.y - p.y); }

}  // namespace

std::vector<RestoredCorners::Corners> RestoredCorners::candidates(const Corners& found, const PointF& centre) {
    std::vector<Corners> sets;
    for (std::size_t k = 0; k < 4; ++k) {
        const PointF& across = found[(k + 2) % 4];
        const PointF& before = found[(k + 3) % 4];
        const PointF& after = found[(k + 1) % 4];
        for (const PointF& corner :
             {opposite(across, centre), PointF(before.x + after.x - across.x, before.y + after.y - across.y)}) {
            sets.push_back(found);
            sets.back()[k] = corner;
        }
    }
    // Corners k and k + 1 stay as found; k + 2 and k + 3 become their mirror images through the
    // centre.
    for (std::size_t k = 0; k < 4; ++k) {
        sets.push_back(found);
        for (std::size_t held : {k, (k + 1) % 4}) sets.back()[(held + 2) % 4] = opposite(found[held], centre);
    }
    for (std::size_t k = 0; k < 4; ++k)
        for (double turn : {1.0, -1.0}) {
            const double dx = found[k].x - centre.x, dy = found[k].y - centre.y;
            Corners square;
            square[k] = found[k];
            // With centre (10, 10) and found[k] at (6, 6), turn 1 gives (14, 6) here and turn -1
            // gives (6, 14), so both orders round the centre are covered.
            square[(k + 1) % 4] = PointF(centre.x - turn * dy, centre.y + turn * dx);
            square[(k + 2) % 4] = opposite(found[k], centre);
            square[(k + 3) % 4] = PointF(centre.x + turn * dy, centre.y - turn * dx);
            sets.push_back(square);
        }
    return sets;
}

}  // namespace Barcode
}  // namespace AztecCore
