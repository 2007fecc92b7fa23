#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

class BarCodeReader;

// The search of a camera frame for bull's-eyes: the frame centre and the two square
// rings of start points around it, then, at the centres where the search window cut the
// rings off, the same in grown windows, and last a light-on-dark symbol at the centre. It offers, one after the other, every bull's-eye
// whose mode message the reader accepts, so that a caller whose data reading fails
// goes on to the next: a chance mode message on clutter does not end the search.
//
// A bull's-eye found again at the centre of one offered already, with the same mode
// message, is not offered again.
// Right after next() returns a bull's-eye, the reader holds that bull's-eye's sampling
// state, on which its data reading builds.
class CameraSearch {
public:
    // Start points 24 pixels apart: the centre, then rings 1 and 2.
    static constexpr std::size_t startPointCount = 25;
    // No frame gets more bull's-eyes than this offered.
    static constexpr std::size_t maxOffers = 8;

    // The search over the reader's frame, from the record the camera path proposes.
    CameraSearch(BarCodeReader& reader, const BarCode& proposed);

    // The next bull's-eye whose mode message was accepted, nothing when none is left.
    std::optional<BarCode> next();
    // The record as the last start point tried left it: what a frame without an
    // accepted mode message reports.
    const BarCode& lastStartPoint() const { return record; }

    // The start points around a centre, in the order tried.
    static std::array<Math::PointI, startPointCount> startPoints(Math::PointI centre);

private:
    enum class Phase { StartPoints, GrownWindows, AtCentre, Done };
    struct CentreMode {
        bool inverted;
        bool local;
    };
    static constexpr std::array<CentreMode, 3> centreModes{{{false, true}, {true, false}, {true, true}}};
    struct Offered {
        BarCode record;
        double moduleSize;
    };
    std::optional<BarCode> fromStartPoint(Math::PointI start);
    std::optional<BarCode> inGrownWindows(Math::PointF centre);
    std::optional<BarCode> atCentre(const CentreMode& mode);
    bool trusted(const BarCode& found) const;
    bool offeredAlready(const BarCode& found) const;
    BarCode offer(const BarCode& found);
    void noteCutOff(const Math::PointF& centre);

    BarCodeReader& reader;
    BarCode record;
    std::array<Math::PointI, startPointCount> starts;
    Phase phase = Phase::StartPoints;
    std::size_t nextStart = 0;
    std::vector<Offered> offered;
    std::vector<Math::PointF> cutOff;
    std::size_t nextCutOff = 0;
    std::size_t nextCentreMode = 0;
};

}  // namespace Barcode
}  // namespace AztecCore
