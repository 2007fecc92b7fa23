#pragma once

#include <cstdint>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/barcode/SampleMapping.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// Locates the crossings of a full-range symbol's reference grid in the image: each
// crossing is mapped from its module position and, with more than one reference line
// per direction, moved along each axis onto the line that a phase filter finds
// (alternating modules); the block inside the symbol is measured, one more ring of
// crossings extrapolated cell by cell. Compact symbols, and full-range ones with a
// single line, take their 3 × 3 crossings around the centre straight from the mapping.
//
// The operations sample the frame through the mapping they are given and leave in it
// what they change: the mapping that the four first crossings fix, the last sample.
class ReferenceGrid {
public:
    // Limits for a retracking near the symbol's edge: every filter window is moved
    // along its line to stay within windowReach modules of the centre, and once the
    // mapping is fixed a correction beyond largestCorrection modules is dropped.
    struct FilterBounds {
        int windowReach;
        double largestCorrection;
    };

    // Fewest alternation errors over the period's phases; -1 without contrast. The
    // samples are changed in place (centred on the middle of their extremes).
    static int processPhaseFilter2(std::vector<std::int32_t>* samples, int period);
    // Centre index of the best run of good entries, 0 when none. Changes the entries.
    static int analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength);

    // The u (vertical) or v coordinate of the reference line near the module position (u, v).
    double phaseFilter(SampleMapping& sampling, const Image::GrayView& frame, int u, int v, bool vertical);
    // The image position of the crossing near (u, v), refined by both filters or not.
    void findReferenceModule(SampleMapping& sampling, const Image::GrayView& frame, int u, int v, bool refine,
                             Math::PointF& out);
    // Crossing [ix + dx][iy + dy] through the mapping of the cell whose top-left crossing
    // is [ix][iy]; indexes beyond the grid are ignored.
    static void findReferenceGridCell(BarCode& record, int ix, int iy, int dx, int dy);
    // The centre and the eight crossings around it through the mapping.
    static void crossingsFromMapping(BarCode& record, const Math::Transformation& mapping);

    // One more full-range run: the crossings of the record's grid; false for grids no
    // symbol has.
    bool findFullRange(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame);
    // The steps of a full-range run after its count, from the centre given: the four
    // crossings that fix the mapping (diagonal ones in odd runs, axis ones in even
    // ones), the measured block and the extrapolated ring. With measuredCornerCell the
    // two upper-right crossings of the ring come from the measured upper-right cell
    // (like the other three corners) instead of the extrapolated cell beside it. With
    // bounds the filters are those of FilterBounds.
    void track(BarCode& record, SampleMapping& sampling, const Image::GrayView& frame, Math::PointF centre,
               bool measuredCornerCell, const FilterBounds* bounds);
    // Full-range runs made so far.
    int calls() const { return gridCalls; }

private:
    double phaseFromLines(SampleMapping& sampling, int u, int v, bool vertical, const std::int16_t* lines);
    void findBoundedReferenceModule(SampleMapping& sampling, const Image::GrayView& frame, int u, int v,
                                    const FilterBounds& bounds, bool mappingFixed, Math::PointF& out);

    std::int32_t gridCalls = 0;
    std::vector<std::int16_t> phaseLine;
    std::vector<std::int32_t> phaseErrors;
};

}  // namespace Barcode
}  // namespace AztecCore
