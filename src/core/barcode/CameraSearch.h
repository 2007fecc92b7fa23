#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/barcode/BullsEyeScanner.h"
#include "core/barcode/GlareBullsEye.h"
#include "core/barcode/OutlineBullsEye.h"
#include "core/barcode/ShearedRings.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

class BarCodeReader;

// The search of a camera frame for bull's-eyes. First the frame centre and the two
// square rings of start points around it, 24 pixels apart, as the user aims at the
// symbol; then, at the centres where the search window cut the rings off, the same in
// grown windows. When none of that was read, the whole frame's bull's-eye candidates
// (BullsEyeScanner), nearest to the centre first, each in its polarity and then with
// thresholds that follow the light; then the frame centre with those thresholds and
// reversed; then the corners seeded at start points whose rings no reading took, as
// rings sheared by a steep tilt (BarCodeReader::readShearedBullsEye); last, where a
// saturated patch lies near the frame centre or a centre found, the bull's-eye located
// there by what the glare left of its rings (GlareBullsEye), its mode message taken as
// its check words allow, and where none of those fits reads, placed by the symbol's
// outline round each place (OutlineBullsEye), its message left to the data to confirm.
// The search offers, one after the other, every bull's-eye whose mode message the reader
// accepts, so that a caller whose data reading fails goes on to the next: a chance mode
// message on clutter does not end the search.
//
// A start point whose centre an earlier one read in vain is not read again, nor one that
// an earlier start point's centre fill took at the same middle threshold; beyond the
// start points a centre already examined in the same way is not examined
// again, and at most maxTries are. A bull's-eye found again at the centre of one offered
// already, with the same mode message, is not offered again. Right after next() returns
// a bull's-eye, the reader holds that bull's-eye's sampling state, on which its data
// reading builds.
class CameraSearch {
public:
    // Start points 24 pixels apart: the centre, then rings 1 and 2.
    static constexpr std::size_t startPointCount = 25;
    // No frame gets more bull's-eyes than this offered.
    static constexpr std::size_t maxOffers = 8;
    // Readings beyond the start points and grown windows, per frame.
    static constexpr std::size_t maxTries = 16;
    // Sheared rings' seeds kept from the start points, per frame.
    static constexpr std::size_t maxShearedSeeds = 4;
    // Seeds of the search under a glare, and points looked at for them, per frame.
    static constexpr std::size_t maxGlareSeeds = 1;
    static constexpr std::size_t maxGlareLooks = 8;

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
    enum class Phase { StartPoints, GrownWindows, Candidates, Sheared, Glare, Done };
    // The corners that a start point's rings gave, which no reading took.
    struct ShearedSeed {
        ShearedRings::Seed seed;
        AztecSubtype form;
    };
    // How a centre is read: light on dark or not, with thresholds that follow the light
    // or not.
    struct Mode {
        bool inverted;
        bool local;
        bool operator==(const Mode& o) const { return inverted == o.inverted && local == o.local; }
    };
    // A reading from a point; centres within `near` pixels count as one.
    struct Try {
        Math::PointI point;
        Mode mode;
        double near;
        // The candidate's own centre and module size; none (0) at the frame centre.
        Math::PointF centre;
        double moduleSize;
        AztecSubtype form;
    };
    struct FailedStart {
        Math::PointF centre;
        std::uint32_t mid;
    };
    struct Examined {
        Math::PointF centre;
        Mode mode;
        double near;
    };
    // Whether a failed reading from a point showed rings around its centre.
    struct Verdict {
        Math::PointI point;
        Mode mode;
        bool ringLike;
    };
    // A place located under a glare, read in one form and fit.
    struct GlareFit {
        GlareBullsEye::Place place;
        AztecSubtype form;
        bool balanced;
    };
    struct Offered {
        BarCode record;
        double moduleSize;
    };
    std::optional<BarCode> fromStartPoint(Math::PointI start);
    std::optional<BarCode> inGrownWindows(Math::PointF centre);
    void noteShearedSeeds();
    void planTries();
    std::optional<BarCode> fromTry(const Try& t);
    std::optional<BarCode> fromCandidateSeed(const Try& t, BarCode& again);
    bool glareStep(std::optional<BarCode>& found);
    bool outlineStep(std::optional<BarCode>& found);
    bool outlinedAlready(const OutlineBullsEye::Fit& fit) const;
    std::vector<std::pair<Math::PointF, double>> glareSeeds() const;
    bool examinedAlready(const Math::PointF& centre, const Mode& mode, double near) const;
    bool failedAt(const Math::PointF& centre, std::uint32_t mid) const;
    void noteVerdict(Math::PointI point, const Mode& mode, const BarCode& failed);
    bool hopeless(const Try& t) const;
    bool trusted(const BarCode& found) const;
    bool offeredAlready(const BarCode& found) const;
    BarCode offer(const BarCode& found);
    void noteCutOff(const Math::PointF& centre);
    void coverStartsFilledFrom(std::size_t index);
    std::uint32_t startMid(std::size_t index);

    BarCodeReader& reader;
    BarCode record;
    std::array<Math::PointI, startPointCount> starts;
    Phase phase = Phase::StartPoints;
    std::size_t nextStart = 0;
    // Start points that an earlier start point's centre fill took, at the same middle
    // threshold: their own search would fill the same region again.
    std::array<bool, startPointCount> covered{};
    // Each start point's middle threshold, once it was asked for: the start points are
    // read with the frame as it is, so it stays what it was.
    std::array<std::optional<std::uint32_t>, startPointCount> startMids{};
    std::vector<Offered> offered;
    std::vector<Math::PointF> cutOff;
    std::size_t nextCutOff = 0;
    BullsEyeScanner scanner;
    std::vector<Examined> examined;
    // The centres that start points read in vain.
    std::vector<FailedStart> failedStarts;
    std::vector<Verdict> verdicts;
    std::vector<Try> tries;
    std::size_t nextTry = 0;
    std::vector<ShearedSeed> shearedSeeds;
    std::size_t nextShearedSeed = 0;
    std::vector<std::pair<Math::PointF, double>> glareSeedList;
    std::size_t nextGlareSeed = 0;
    std::vector<GlareFit> glareFits;
    std::size_t nextGlareFit = 0;
    // The glare search's places, for their outlines once no fit of their rings was read.
    std::vector<GlareBullsEye::Place> glarePlaces;
    std::size_t nextGlarePlace = 0;
    std::vector<OutlineBullsEye::Fit> outlineFits;
    std::size_t nextOutlineFit = 0;
};

}  // namespace Barcode
}  // namespace AztecCore
