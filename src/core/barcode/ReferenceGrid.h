#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/barcode/SampleMapping.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// Locates the crossings of a full-range symbol's reference grid in the image. With
// more than one reference line per direction the crossings are measured ring by ring
// from the centre: each where the mapping fitted to the crossings measured so far
// puts it, moved along each axis onto the line that a phase filter finds (alternating
// modules), the filter's lines clipped to the symbol. One perspective mapping fitted
// to all of them by least squares, the misplaced ones set aside, then gives every
// crossing of the grid, the ring beyond the measured block included. Compact symbols,
// and full-range ones with a single line, take their 3 × 3 crossings around the
// centre straight from the mapping.
//
// The operations sample the frame through the mapping they are given and leave in it
// what they change: the fitted mapping, the last sample.
class ReferenceGrid {
public:
    // Fewest alternation errors over the period's phases; -1 without contrast. The
    // samples are changed in place (centred on the middle of their extremes).
    static int processPhaseFilter2(std::vector<std::int32_t>* samples, int period);
    // Centre index of the best run of good entries, 0 when none. Changes the entries.
    static int analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength);

    // The u (vertical) or v coordinate of the reference line near the module position
    // (u, v), from the whole of the filter's lines.
    double phaseFilter(SampleMapping& sampling, const Image::GrayView& frame, int u, int v, bool vertical);
    // The image position of the crossing near (u, v), refined by both filters or not.
    void findReferenceModule(SampleMapping& sampling, const Image::GrayView& frame, int u, int v, bool refine,
                             Math::PointF& out);
    // Crossing [ix + dx][iy + dy] through the mapping of the cell whose top-left crossing
    // is [ix][iy]; indexes beyond the grid are ignored.
    static void findReferenceGridCell(BarCode& record, int ix, int iy, int dx, int dy);
    // The centre and the eight crossings around it through the mapping.
    static void crossingsFromMapping(BarCode& record, const Math::Transformation& mapping);
    // The same with the centre where the mapping puts it.
    static void crossingsAndCentreFromMapping(BarCode& record, const Math::Transformation& mapping);

    // One more full-range run from the bull's-eye mapping in `sampling`: the crossings
    // of the record's grid; false for grids no symbol has.
    bool findFullRange(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame);
    // The crossings of a grid with more than one line per direction, tracked and
    // fitted from the mapping in `sampling` (see the class comment); where too few
    // crossings are found for a fit, the mapping gives them. Leaves the mapping that
    // gave the crossings in `sampling`.
    void track(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame);
    // Full-range runs made so far.
    int calls() const { return gridCalls; }

private:
    static std::optional<double> bestRunCentre(const std::vector<std::int32_t>& errors, int runLength);
    double phaseFromLines(SampleMapping& sampling, int u, int v, bool vertical, const std::int16_t* lines);
    // A crossing measured by both filters, each line clipped to `extent` modules from
    // the symbol's centre along it; nothing when a filter finds no line.
    std::optional<Math::PointF> measureClipped(SampleMapping& sampling, const Image::GrayView& frame, int u, int v,
                                               double extent);
    std::optional<double> clippedPhase(SampleMapping& sampling, int u, int v, bool vertical, double extent,
                                       const std::int16_t* lines);

    std::int32_t gridCalls = 0;
    std::vector<std::int16_t> phaseLine;
    std::vector<std::int32_t> phaseErrors;
};

}  // namespace Barcode
}  // namespace AztecCore
