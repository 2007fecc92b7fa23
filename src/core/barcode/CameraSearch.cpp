#include "core/barcode/CameraSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/barcode/BarCodeReader.h"
#include "core/barcode/BullsEyeCandidate.h"
#include "core/barcode/GlareBullsEye.h"
#include "core/barcode/PixelCoordinates.h"

namespace AztecCore {
namespace Barcode {

using Math::PointF;
using Math::PointI;

namespace {

// Module size from the bull's-eye's corners, the centres of its outermost light ring's
// corner modules: 6 (compact) or 10 (full-range) modules apart.
double moduleSizeOf(const BarCode& b) {
    const double modules = b.subtype == FullRange ? 10.0 : 6.0;
    double sides = 0.0;
    for (std::size_t k = 0; k < 4; ++k) sides += b.corners[k].dist(b.corners[(k + 1) % 4]);
    const double size = sides / 4.0 / modules;
    return std::isfinite(size) ? size : 0.0;
}

}  // namespace

CameraSearch::CameraSearch(BarCodeReader& r, const BarCode& proposed) : reader(r), record(proposed) {
    const Image::GrayView& frame = reader.getFrame();
    if (frame.isValid()) starts = startPoints(PointI(frame.width() / 2, frame.height() / 2));
    else phase = Phase::Done;
}

std::array<PointI, CameraSearch::startPointCount> CameraSearch::startPoints(PointI c) {
    constexpr int step = 24;
    std::array<PointI, startPointCount> points;
    std::size_t k = 0;
    auto add = [&](int dx, int dy) {
        points[k++] = PointI(PixelCoordinates::saturate(std::int64_t{c.x} + step * dx), PixelCoordinates::saturate(std::int64_t{c.y} + step * dy));
    };
    add(0, 0);
    for (int i = 1; i <= 2; ++i) {
        for (int dx = -i; dx <= i - 1; ++dx) add(dx, -i);  // top side, left to right
        for (int dx = i; dx >= -i + 1; --dx) add(dx, i);   // bottom side, right to left
        for (int dy = -i + 1; dy <= i; ++dy) add(-i, dy);  // left side, downwards
        for (int dy = i - 1; dy >= -i; --dy) add(i, dy);   // right side, upwards
    }
    return points;
}

namespace {

// The reader reads light-on-dark symbols, or with thresholds that follow the light,
// while the scope lasts.
class ReadingMode {
public:
    ReadingMode(BarCodeReader& r, bool inverted, bool local) : reader(r) {
        reader.setInverted(inverted);
        reader.setLocalThresholds(local);
    }
    ~ReadingMode() {
        reader.setInverted(false);
        reader.setLocalThresholds(false);
    }
    ReadingMode(const ReadingMode&) = delete;
    ReadingMode& operator=(const ReadingMode&) = delete;

private:
    BarCodeReader& reader;
};

// The reader's mode rings take what the acceptance allows while the scope lasts.
class ModeAcceptance {
public:
    ModeAcceptance(BarCodeReader& r, const ModeRing::Acceptance& acceptance) : reader(r) {
        reader.acceptModes(acceptance);
    }
    ~ModeAcceptance() { reader.acceptModes(ModeRing::Acceptance{}); }
    ModeAcceptance(const ModeAcceptance&) = delete;
    ModeAcceptance& operator=(const ModeAcceptance&) = delete;

private:
    BarCodeReader& reader;
};

// The reader limits its start-point fills while the scope lasts.
class StartFillLimit {
public:
    StartFillLimit(BarCodeReader& r, bool on) : reader(r) { reader.limitStartFills(on); }
    ~StartFillLimit() { reader.limitStartFills(false); }
    StartFillLimit(const StartFillLimit&) = delete;
    StartFillLimit& operator=(const StartFillLimit&) = delete;

private:
    BarCodeReader& reader;
};

}  // namespace

std::optional<BarCode> CameraSearch::next() {
    while (offered.size() < maxOffers) {
        std::optional<BarCode> found;
        switch (phase) {
            case Phase::StartPoints:
                if (nextStart < startPointCount) found = fromStartPoint(starts[nextStart++]);
                else phase = Phase::GrownWindows;
                break;
            case Phase::GrownWindows:
                if (nextCutOff < cutOff.size()) {
                    found = inGrownWindows(cutOff[nextCutOff++]);
                } else {
                    phase = Phase::Candidates;
                    planTries();
                }
                break;
            case Phase::Candidates:
                if (nextTry < tries.size() && nextTry < maxTries) found = fromTry(tries[nextTry++]);
                else phase = Phase::Sheared;
                break;
            case Phase::Sheared:
                if (nextShearedSeed < shearedSeeds.size()) {
                    const ShearedSeed& s = shearedSeeds[nextShearedSeed++];
                    BarCode again = record;
                    if (reader.readShearedBullsEye(again, s.seed, s.form)) found = again;
                } else {
                    phase = Phase::Glare;
                    glareSeedList = glareSeeds();
                }
                break;
            case Phase::Glare:
                if (!glareStep(found)) phase = Phase::Done;
                break;
            case Phase::Done:
                return std::nullopt;
        }
        if (found && trusted(*found) && !offeredAlready(*found)) return offer(*found);
    }
    return std::nullopt;
}

std::optional<BarCode> CameraSearch::fromStartPoint(PointI start) {
    const std::size_t index = nextStart - 1;
    // The last start point's record is what a frame without a symbol reports: it is
    // always made, but a covered one plans no grown windows.
    if (covered[index] && index + 1 < startPointCount) return std::nullopt;
    {
        // Fills that take much of their window are texture or paper; only the last start
        // point, whose record a frame without a symbol reports, fills whatever it takes.
        const StartFillLimit limit(reader, index + 1 < startPointCount);
        record.center = reader.findSymbolCenter(&record, start);
    }
    coverStartsFilledFrom(index);
    examined.push_back({record.center, Mode{false, false}, 2.0});
    const std::uint32_t mid = startMid(index);
    if (!failedAt(record.center, mid)) {
        const PointF centre = record.center;
        if (reader.readBullsEyeAtCentre(record)) return record;
        failedStarts.push_back({centre, mid});
        noteShearedSeeds();
    }
    if (nextStart == 1) noteVerdict(start, Mode{false, false}, record);
    if (!covered[index] && reader.windowCutOffRings(record)) noteCutOff(record.center);
    return std::nullopt;
}

// On paper, screens and texture most start points lie in one region of the binarised
// window; filled again from each of them it would lead to much the same centre. A centre
// fill takes the pixels on one side of the middle threshold, so the same middle
// threshold makes the same region.
void CameraSearch::coverStartsFilledFrom(std::size_t index) {
    for (std::size_t j = index + 1; j < startPointCount; ++j) {
        if (covered[j] || !reader.centreFillTook(starts[index], starts[j])) continue;
        covered[j] = startMid(j) == startMid(index);
    }
}

std::uint32_t CameraSearch::startMid(std::size_t index) {
    std::optional<std::uint32_t>& mid = startMids[index];
    if (!mid) mid = reader.centreSearchThresholds(starts[index]).mid;
    return *mid;
}

// After the start points' own readings, so that what they read stays as it was.
std::optional<BarCode> CameraSearch::inGrownWindows(PointF centre) {
    BarCode again = record;
    again.center = centre;
    if (reader.readBullsEyeInGrownWindows(again)) return again;
    return std::nullopt;
}

// Rings that no reading took, a few per frame: a steep tilt shears them past the ring
// fill's tests. Seeded now, while the reader holds the start point's binarised window.
void CameraSearch::noteShearedSeeds() {
    if (shearedSeeds.size() >= maxShearedSeeds) return;
    for (const ShearedSeed& s : shearedSeeds)
        if (s.seed.centre.dist(record.center) <= 2.0) return;  // the same rings again
    const ShearedRings::Seeds seeds = reader.shearedSeeds(record);
    if (seeds.fullRange && shearedSeeds.size() < maxShearedSeeds)
        shearedSeeds.push_back({*seeds.fullRange, FullRange});
    if (seeds.compact && shearedSeeds.size() < maxShearedSeeds) shearedSeeds.push_back({*seeds.compact, Compact});
}

// The candidates in their polarity, plainly and with thresholds that follow the light
// (a shadow's edge or a glare across the symbol); then the frame centre with those
// thresholds, reversed, and both.
void CameraSearch::planTries() {
    const Image::GrayView& frame = reader.getFrame();
    for (const BullsEyeCandidate& c : scanner.scan(frame)) {
        const PointI p(static_cast<int>(std::lround(c.centre.x)), static_cast<int>(std::lround(c.centre.y)));
        const bool inverted = c.polarity == BullsEyeCandidate::Polarity::LightCentre;
        const double near = std::max(2.0, c.moduleSize);
        tries.push_back({p, Mode{inverted, false}, near, c.centre, c.moduleSize, c.form});
        tries.push_back({p, Mode{inverted, true}, near, c.centre, c.moduleSize, c.form});
    }
    for (const Mode& mode : {Mode{false, true}, Mode{true, false}, Mode{true, true}})
        tries.push_back({starts[0], mode, 2.0, PointF(0.0, 0.0), 0.0, None});
}

std::optional<BarCode> CameraSearch::fromTry(const Try& t) {
    if (hopeless(t)) return std::nullopt;
    const ReadingMode scope(reader, t.mode.inverted, t.mode.local);
    BarCode again = record;
    again.center = reader.findSymbolCenter(&again, t.point);
    if (again.center.x < 0) {  // no rings around the point
        verdicts.push_back({t.point, t.mode, false});
        return std::nullopt;
    }
    if (examinedAlready(again.center, t.mode, t.near)) return fromCandidateSeed(t, again);
    examined.push_back({again.center, t.mode, t.near});
    if (reader.readBullsEyeAtCentre(again)) return again;
    noteVerdict(t.point, t.mode, again);
    if (reader.windowCutOffRings(again) && reader.readBullsEyeInGrownWindows(again)) return again;
    return fromCandidateSeed(t, again);
}

// A blurred centre module can read lighter than the rings, so that no fill finds them:
// the candidate's own centre and module size seed the corners.
std::optional<BarCode> CameraSearch::fromCandidateSeed(const Try& t, BarCode& again) {
    if (!t.mode.local && t.moduleSize > 0.0 && reader.readBullsEyeFromCandidate(again, t.centre, t.moduleSize, t.form))
        return again;
    return std::nullopt;
}

// The frame centre and the centres the search found, in that order, each with its
// module size, where a saturated patch lies within reach of a bull's-eye there; at most
// maxGlareSeeds, from at most maxGlareLooks points: a lamp in a scene without a symbol
// costs one search.
std::vector<std::pair<PointF, double>> CameraSearch::glareSeeds() const {
    const Image::GrayView& frame = reader.getFrame();
    std::vector<std::pair<PointF, double>> seeds;
    std::vector<PointF> points{PointF(starts[0].x, starts[0].y)};
    for (const Examined& e : examined) points.push_back(e.centre);
    for (const Try& t : tries)
        if (t.moduleSize > 0.0) points.push_back(t.centre);
    const int reach = std::max(8, std::min(frame.width(), frame.height()) / 6);
    std::vector<PointF> looked;
    for (const PointF& p : points) {
        if (seeds.size() >= maxGlareSeeds || looked.size() >= maxGlareLooks) break;
        if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < frame.width() && p.y < frame.height())) continue;
        bool seen = false;
        for (const PointF& l : looked) seen = seen || p.dist(l) <= 2.0;
        for (const auto& s : seeds) seen = seen || p.dist(s.first) <= 2.0 * s.second;
        if (seen) continue;
        looked.push_back(p);
        if (!GlareBullsEye::glareNear(frame, p, reach)) continue;
        const double module = GlareBullsEye::runModuleSize(frame, p, reach);
        if (module >= 1.5 && GlareBullsEye::glareNear(frame, p, 12.0 * module)) seeds.push_back({p, module});
    }
    return seeds;
}

// A glare over the bull's-eye leaves no centre to fill from: the rings are located by
// their grey values round each seed in turn, and the mode ring read through each place
// fitted, its washed-out bits left to the check words. The compact form comes first: a
// full-range reading reaches into a compact symbol's data, where erased bits could make
// up a message. Which form the symbol has is left to its data's check words: a compact
// message whose data fails does not end the search, and after every place's own fits
// come the full-range fits at the centres the glare may hide two modules further in.
// False when nothing is left to try.
bool CameraSearch::glareStep(std::optional<BarCode>& found) {
    const Image::GrayView& frame = reader.getFrame();
    while (nextGlareFit >= glareFits.size()) {
        if (nextGlareSeed >= glareSeedList.size()) return outlineStep(found);
        const auto& seed = glareSeedList[nextGlareSeed++];
        const std::vector<GlareBullsEye::Place> places = GlareBullsEye::places(frame, false, seed.first, seed.second);
        glarePlaces.insert(glarePlaces.end(), places.begin(), places.end());
        for (const GlareBullsEye::Place& place : places) {
            for (AztecSubtype form : {Compact, FullRange})
                for (bool balanced : {false, true}) glareFits.push_back({place, form, balanced});
        }
        for (const GlareBullsEye::Place& place : places)
            for (const GlareBullsEye::Place& hidden : GlareBullsEye::hiddenCentres(frame, false, place))
                for (bool balanced : {false, true}) glareFits.push_back({hidden, FullRange, balanced});
    }
    const GlareFit& fit = glareFits[nextGlareFit++];
    const ReadingMode scope(reader, false, false);
    BarCode again = record;
    const GlareBullsEye::Corners corners = GlareBullsEye::fitted(frame, false, fit.place, fit.form == FullRange, fit.balanced);
    const PointF centre((corners[0].x + corners[2].x) / 2.0, (corners[0].y + corners[2].y) / 2.0);
    if (reader.readModeRingThrough(again, corners, fit.form, centre)) found = again;
    return true;
}

// Where no fit of the rings gave a mode message that the data confirmed, the glare may
// hide so much of the bull's-eye that its fit drifted: each place's symbol outline puts
// the mode ring instead, for each side about the place's extent, and a message counts
// only where it names that side. Its words may take every check word to solve: a
// message so solved is left to the data's check words to confirm.
bool CameraSearch::outlineStep(std::optional<BarCode>& found) {
    const Image::GrayView& frame = reader.getFrame();
    while (nextOutlineFit >= outlineFits.size()) {
        if (nextGlarePlace >= glarePlaces.size()) return false;
        for (const OutlineBullsEye::Fit& fit : OutlineBullsEye::fits(frame, glarePlaces[nextGlarePlace++]))
            if (!outlinedAlready(fit)) outlineFits.push_back(fit);
    }
    const OutlineBullsEye::Fit& fit = outlineFits[nextOutlineFit++];
    const ReadingMode scope(reader, false, false);
    const ModeAcceptance acceptance(reader, ModeRing::Acceptance{true, fit.side});
    BarCode again = record;
    if (reader.readModeRingThrough(again, fit.corners, fit.form, fit.centre)) found = again;
    return true;
}

// Places close together find the same outline.
bool CameraSearch::outlinedAlready(const OutlineBullsEye::Fit& fit) const {
    for (const OutlineBullsEye::Fit& f : outlineFits) {
        if (f.form != fit.form || f.side != fit.side) continue;
        bool same = true;
        for (std::size_t k = 0; k < 4; ++k) same = same && f.corners[k].dist(fit.corners[k]) <= 0.5;
        if (same) return true;
    }
    return false;
}

// Start points often land in the same region: on a pattern of rings each of them finds
// its centre and would read it alike.
bool CameraSearch::failedAt(const PointF& centre, std::uint32_t mid) const {
    for (const FailedStart& f : failedStarts)
        if (f.mid == mid && f.centre.dist(centre) <= 1.0) return true;
    return false;
}

void CameraSearch::noteVerdict(PointI point, const Mode& mode, const BarCode& failed) {
    verdicts.push_back({point, mode, reader.ringsAroundCentre(failed)});
}

// The reversed binarisation has its changes where the other has them: without rings
// there, the reversed reading finds none either.
bool CameraSearch::hopeless(const Try& t) const {
    for (const Verdict& v : verdicts)
        if (v.point.x == t.point.x && v.point.y == t.point.y && v.mode.local == t.mode.local &&
            v.mode.inverted != t.mode.inverted && !v.ringLike)
            return true;
    return false;
}

bool CameraSearch::examinedAlready(const PointF& centre, const Mode& mode, double near) const {
    for (const Examined& e : examined)
        if (e.mode == mode && centre.dist(e.centre) <= std::max(near, e.near)) return true;
    return false;
}

// The start points take what they always took, and so does the frame centre, where the
// user aims, read in its own polarity. Beyond them a search reaches clutter that the start
// points never saw, and a reversed reading sees the inside out of every scene, where a
// ring with two wrong words passes for a mode message ever so often; there a message is
// taken with one repair at most. Under a glare the words counted are mostly the erased
// ones, which are solved with one or two check words to spare (the data's check words
// vouch for the rest), and that search runs only beside a saturated patch: its messages
// are taken.
bool CameraSearch::trusted(const BarCode& found) const {
    if (phase == Phase::StartPoints || phase == Phase::Glare) return true;
    const bool atCentre = phase == Phase::Candidates && nextTry > 0 &&
                          tries[nextTry - 1].point.x == starts[0].x && tries[nextTry - 1].point.y == starts[0].y;
    return found.modeCorrections <= 1 || (atCentre && !found.inverted);
}

// Start points that find the same centre would grow the same windows.
void CameraSearch::noteCutOff(const PointF& centre) {
    for (const PointF& c : cutOff)
        if (centre.dist(c) <= 2.0) return;
    cutOff.push_back(centre);
}

BarCode CameraSearch::offer(const BarCode& found) {
    offered.push_back({found, moduleSizeOf(found)});
    return found;
}

// Within a module of an offered centre and with the same mode message, the data
// reading would repeat the one made.
bool CameraSearch::offeredAlready(const BarCode& found) const {
    for (const Offered& o : offered) {
        const BarCode& b = o.record;
        if (found.center.dist(b.center) <= o.moduleSize && found.subtype == b.subtype &&
            found.rotation == b.rotation && found.mirrored == b.mirrored && found.getL() == b.getL() &&
            found.dataCodewords == b.dataCodewords && found.rune == b.rune && found.runeValue == b.runeValue &&
            found.inverted == b.inverted)
            return true;
    }
    return false;
}

}  // namespace Barcode
}  // namespace AztecCore
