#include "core/barcode/BarCodeReader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "core/barcode/BullsEyeFit.h"
#include "core/barcode/BullsEyeRings.h"
#include "core/barcode/CameraSearch.h"
#include "core/barcode/GlareErasures.h"
#include "core/barcode/ModeRing.h"
#include "core/barcode/PixelCoordinates.h"
#include "core/barcode/RestoredCorners.h"
#include "core/barcode/ShearedRings.h"
#include "core/barcode/SymbolCutOut.h"
#include "core/barcode/ViewScope.h"
#include "core/math/Basic.h"

namespace AztecCore {
namespace Barcode {

using Image::GrayBuf;
using Image::GrayView;
using Math::PointF;
using Math::PointI;
using FillKind = RegionFill::Kind;

namespace {

// Clamps a window coordinate into 0 … size - 1.
int clipToSide(int v, int size) {
    if (v < 0) return 0;
    if (v >= size) return size - 1;
    return v;
}

bool clipWindow(int& x0, int& y0, int& x1, int& y1, int w, int h) {
    x0 = clipToSide(x0, w);
    x1 = clipToSide(x1, w);
    y0 = clipToSide(y0, h);
    y1 = clipToSide(y1, h);
    return x1 >= x0 && y1 >= y0;
}

GrayView viewOf(const BarCodeReader::FrameHandle& image) { return image ? GrayView::of(*image) : GrayView(); }

// c ± radius, clipped to the w x h frame (its last row and column included).
RegionFill::Area clippedSquare(PointI c, int radius, int w, int h) {
    RegionFill::Area area;
    area.left = PixelCoordinates::clip(std::int64_t{c.x} - radius, 0, w - 1);
    area.top = PixelCoordinates::clip(std::int64_t{c.y} - radius, 0, h - 1);
    area.right = PixelCoordinates::clip(std::int64_t{c.x} + radius, 0, w - 1);
    area.bottom = PixelCoordinates::clip(std::int64_t{c.y} + radius, 0, h - 1);
    return area;
}

}  // namespace

BarCodeReader::BarCodeReader() : moduleImage(std::make_unique<GrayBuf>()) {}

BarCodeReader::~BarCodeReader() { if (planes) planes->keep(mono, written); }

// ---------------------------------------------------------------------------------------------
// Frame, candidate and binarisation

void BarCodeReader::setGray(GrayBuf* image) {
    setGray(image ? std::make_shared<const GrayBuf>(image) : nullptr);
}

void BarCodeReader::setGray(FrameHandle image) {
    frameOwner = image ? std::move(image) : std::make_shared<const GrayBuf>();
    frame = GrayView::of(*frameOwner);
    invertedFrame.forget();
    fittedRings.clear();
    seededFits = 0;
    shearedFits = 0;
}

void BarCodeReader::setFrame(const GrayView& view) {
    frameOwner.reset();
    frame = view;
    invertedFrame.forget();
    fittedRings.clear();
    seededFits = 0;
    shearedFits = 0;
}

const GrayView& BarCodeReader::frameFor(const BarCode& barcode) {
    return barcode.inverted ? invertedFrame.of(frame) : frame;
}

std::unique_ptr<std::vector<std::unique_ptr<BarCode>>> BarCodeReader::findBarcodeSimple() {
    auto list = std::make_unique<std::vector<std::unique_ptr<BarCode>>>();
    auto record = std::make_unique<BarCode>();
    record->center = PointF(frame.width() / 2.0, frame.height() / 2.0);
    list->push_back(std::move(record));
    return list;
}

void BarCodeReader::doInitialPreprocessing(PointI) {}

// Inverted, the window's pixels count as 255 - v: the darkest becomes the lightest.
BarCodeReader::Thresholds BarCodeReader::windowThresholds(const GrayView& source, int x0, int y0, int x1, int y1,
                                                          Thresholds preset, bool inverted) {
    preset.inverted = inverted;
    if (!source.isValid() || !clipWindow(x0, y0, x1, y1, source.width(), source.height())) return preset;
    const ByteScan::GreyRange range = ByteScan::greyRange(source, x0, y0, x1, y1);
    const std::uint32_t minimum = inverted ? 255u - range.maximum : range.minimum;
    const std::uint32_t maximum = inverted ? 255u - range.minimum : range.maximum;
    const std::uint32_t mid = (maximum + minimum) >> 1;
    const std::uint32_t low = (mid + minimum) >> 1;
    return {low, mid, (maximum + low) >> 1, inverted};
}

void BarCodeReader::calcMonoParamsSimple(const FrameHandle& source, int x0, int y0, int x1, int y1,
                                         std::uint32_t& low, std::uint32_t& mid, std::uint32_t& high) {
    calcMonoParamsSimple(viewOf(source), x0, y0, x1, y1, low, mid, high);
}

void BarCodeReader::calcMonoParamsSimple(const GrayView& source, int x0, int y0, int x1, int y1,
                                         std::uint32_t& low, std::uint32_t& mid, std::uint32_t& high) {
    const Thresholds t = windowThresholds(source, x0, y0, x1, y1, {low, mid, high}, false);
    low = t.low;
    mid = t.mid;
    high = t.high;
}

void BarCodeReader::calcMono(const FrameHandle& source, int x0, int y0, int x1, int y1, std::uint32_t low,
                             std::uint32_t mid, std::uint32_t high) {
    ensureMono();
    if (source) calcMono(GrayView::of(*source), x0, y0, x1, y1, low, mid, high);
}

void BarCodeReader::calcMono(const GrayView& source, int x0, int y0, int x1, int y1, std::uint32_t low,
                             std::uint32_t mid, std::uint32_t high) {
    binarise(source, x0, y0, x1, y1, {low, mid, high});
}

// The window clipped like calcMono's, its last row and column left as they were.
bool BarCodeReader::binariseLocally(int x0, int y0, int x1, int y1) {
    const int w = frame.width();
    const int h = frame.height();
    const bool inside = frameValid() && clipWindow(x0, y0, x1, y1, w, h);
    prepareMono(w, h, x0, y0, std::int64_t{x1} + 1, std::int64_t{y1} + 1);
    return inside && local.binarise(frame, x0, y0, x1, y1, inverted, mono->getChannel()->pixels());
}

void BarCodeReader::binarise(const GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t) {
    const int w = source.width();
    const int h = source.height();
    const bool inside = source.isValid() && clipWindow(x0, y0, x1, y1, w, h);
    prepareMono(w, h, x0, y0, std::int64_t{x1} + 1, std::int64_t{y1} + 1);
    if (inside) ByteScan::quantise(source, x0, y0, x1, y1, t, mono->getChannel()->pixels());
}

bool BarCodeReader::_isDark(int x, int y) const { return mono && mono->get(x, y) < 128; }

void BarCodeReader::ensureMono() {
    if (!mono) mono = planes ? planes->take() : std::make_shared<GrayBuf>();
}

void BarCodeReader::prepareMono(int w, int h, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    ensureMono();
    if (mono->getWidth() != w || mono->getHeight() != h) mono->setSize(w, h);
    if (planes) written.note(w, h, x0, y0, x1, y1);
}

BarCodeReader::Thresholds BarCodeReader::thresholdsAround(PointI p, int r) const {
    const int q = r / 4;
    return windowThresholds(frame, PixelCoordinates::saturate(std::int64_t{p.x} - q), PixelCoordinates::saturate(std::int64_t{p.y} - q),
                            PixelCoordinates::saturate(std::int64_t{p.x} + q), PixelCoordinates::saturate(std::int64_t{p.y} + q), {0, 128, 255}, inverted);
}

bool BarCodeReader::binariseAround(PointI p, int r, const RegionFill::Area& window) {
    if (localThresholds) return binariseLocally(window.left, window.top, window.right, window.bottom);
    binarise(frame, window.left, window.top, window.right, window.bottom, thresholdsAround(p, r));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Flood fills

// The only exception a fill can raise is the queue's allocation failure; the fill then
// counts as empty.
RegionFill::Tally BarCodeReader::fillOrNothing(FillKind kind, const RegionFill::Area& area, PointI seed,
                                                std::int64_t most) {
    try {
        return fill.runUpTo(kind, *mono, area, seed, most);
    } catch (const std::exception&) {
        return {};
    }
}

// The step-by-step fills continue the latest search's window and sums, and the split
// point and budget of the latest corner search.
void BarCodeReader::noteFill(const RegionFill::Area& area, const RegionFill::Tally& tally, bool ringFill) {
    const RegionFill::Area earlier = latestFill.area;
    latestFill = {area, tally};
    if (!ringFill) {
        latestFill.area.split = earlier.split;
        latestFill.area.limit = earlier.limit;
    }
}

void BarCodeReader::fillStep(FillKind kind, PointI at, bool wholeFill) {
    ensureMono();
    if (wholeFill)
        fill.fillFrom(kind, *mono, latestFill.area, at, latestFill.tally);
    else
        fill.spanStep(kind, *mono, latestFill.area, at, latestFill.tally);
}

void BarCodeReader::floodFillFastAddSeed(int x, int y) {
    ensureMono();
    fill.addSeed(*mono, latestFill.area, x, y);
}

void BarCodeReader::floodFillFastDark(int x, int y) { fillStep(FillKind::Dark, PointI(x, y), true); }
void BarCodeReader::floodFillFastLight(int x, int y) { fillStep(FillKind::Light, PointI(x, y), true); }
void BarCodeReader::floodFillFastLightMM(int x, int y) { fillStep(FillKind::Ring, PointI(x, y), true); }
void BarCodeReader::floodFillFastDark_inter(int x, int y) { fillStep(FillKind::Dark, PointI(x, y), false); }
void BarCodeReader::floodFillFastLight_inter(int x, int y) { fillStep(FillKind::Light, PointI(x, y), false); }
void BarCodeReader::floodFillFastLightMM_inter(int x, int y) { fillStep(FillKind::Ring, PointI(x, y), false); }

int BarCodeReader::labelizeRegions(const FrameHandle& source, int x0, int y0, int x1, int y1,
                                   const GrayHandle& labelImage) {
    if (!source || !labelImage) return 0;
    return fill.labelRegions(GrayView::of(*source), x0, y0, x1, y1, *labelImage);
}

// ---------------------------------------------------------------------------------------------
// Bull's-eye centre

PointF BarCodeReader::findSymbolCenter(BarCode*, PointI p) {
    if (!frameValid()) return PointF(0.0, 0.0);
    const int r = searchRadius();
    const RegionFill::Area area = clippedSquare(p, r, frame.width(), frame.height());
    const bool binarised = binariseAround(p, r, area);
    // calcMono leaves the window's last row and column as they were.
    centreWindow = {area.left, area.top, area.right, area.bottom};
    if (localThresholds && !binarised) return PointF(-1.0, -1.0);
    const bool glare = localThresholds && local.sawGlare();
    if (localThresholds && !glare && !ringsAround(p)) return PointF(-1.0, -1.0);
    const FillKind kind = mono->get(p.x, p.y) > 127 ? FillKind::Light : FillKind::Dark;
    const RegionFill::Tally tally = fillOrNothing(kind, area, p, startFillLimit(area));
    noteFill(area, tally, false);
    if (tally.stopped) return PointF(-1.0, -1.0);
    const PointF centre = tally.centroid();
    if (glare) {
        if (tally.count == 0) return centre;
        local.mirrorOverGlare(frame, centre.x, centre.y, mono->getChannel()->pixels());
        if (!ringsAround(PointI(PixelCoordinates::truncate(centre.x), PixelCoordinates::truncate(centre.y)))) return PointF(-1.0, -1.0);
    }
    return centre;
}

// Around a bull's-eye's centre a start point's fill takes the centre module or one ring:
// it stays well inside a sixth of the window unless the rings fill it. Thresholded
// texture is one region the window across, whose centre leads nowhere; a start point
// that fills more is left to the later searches, which fill without this limit.
std::int64_t BarCodeReader::startFillLimit(const RegionFill::Area& area) const {
    if (!startFillsLimited || localThresholds) return 0;
    return (std::int64_t{area.right} - area.left) * (std::int64_t{area.bottom} - area.top) / 6;
}

bool BarCodeReader::centreFillTook(PointI seed, PointI other) const {
    const BullsEyeRings::Window& w = centreWindow;
    auto fresh = [&](PointI p) { return p.x >= w.left && p.x < w.right && p.y >= w.top && p.y < w.bottom; };
    auto inMono = [&](PointI p) { return p.x >= 0 && p.y >= 0 && p.x < mono->getWidth() && p.y < mono->getHeight(); };
    if (localThresholds || !mono || !fresh(seed) || !fresh(other) || !inMono(seed) || !inMono(other)) return false;
    const std::uint32_t mark = mono->get(seed.x, seed.y);
    return (mark == RegionFill::darkMark || mark == RegionFill::lightMark) && mono->get(other.x, other.y) == mark;
}

int BarCodeReader::searchRadius() const { return std::min((frame.width() - 1) / 6, (frame.height() - 1) / 6); }

// The centre search over c ± radius (clipped to the frame, its last row and column
// included) with thresholds from c ± radius / 4.
PointF BarCodeReader::findCentreInWindow(PointI c, int radius) {
    const int w = frame.width();
    const int h = frame.height();
    const RegionFill::Area area = clippedSquare(c, radius, w, h);
    const Thresholds t = thresholdsAround(c, radius);
    centreWindow = {area.left, area.top, area.right + 1, area.bottom + 1};
    prepareMono(w, h, centreWindow.left, centreWindow.top, centreWindow.right, centreWindow.bottom);
    if (localThresholds) {
        if (!local.binarise(frame, centreWindow.left, centreWindow.top, centreWindow.right, centreWindow.bottom,
                            inverted, mono->getChannel()->pixels()) ||
            !ringsAround(c))
            return PointF(-1.0, -1.0);
    } else {
        ByteScan::quantise(frame, centreWindow.left, centreWindow.top, centreWindow.right, centreWindow.bottom, t,
                           mono->getChannel()->pixels());
    }
    const FillKind kind = mono->get(c.x, c.y) > 127 ? FillKind::Light : FillKind::Dark;
    const RegionFill::Tally tally = fillOrNothing(kind, area, c);
    noteFill(area, tally, false);
    return tally.centroid();
}

// Thresholds that follow the light make speckle of texture and noise, whose fills are
// slow and meaningless; only rings around the point are worth a fill.
bool BarCodeReader::ringsAround(PointI p) const {
    return BullsEyeRings::ringLike(scanEdges(p.x, p.y), centreWindow);
}

bool BarCodeReader::ringsAroundCentre(const BarCode& barcode) const {
    if (!mono || !frameValid()) return false;
    return ringsAround(PointI(PixelCoordinates::truncate(barcode.center.x), PixelCoordinates::truncate(barcode.center.y)));
}

bool BarCodeReader::windowCutOffRings(const BarCode& barcode) const {
    if (!mono || !frameValid()) return false;
    const EdgeScan scan = scanEdges(PixelCoordinates::truncate(barcode.center.x), PixelCoordinates::truncate(barcode.center.y));
    return BullsEyeRings::cutOff(scan, centreWindow, frame.width(), frame.height());
}

// Twice and four times the centre search's radius, as long as the rings do not fit.
bool BarCodeReader::readBullsEyeInGrownWindows(BarCode& barcode) {
    if (!frameValid()) return false;
    const SamplingState cutOff = snapshot(barcode);
    const int radius = searchRadius();
    for (int grown = 2 * radius; grown <= 4 * radius; grown *= 2) {
        const PointI c(PixelCoordinates::truncate(barcode.center.x), PixelCoordinates::truncate(barcode.center.y));
        if (!frame.contains(c.x, c.y)) break;
        barcode.center = findCentreInWindow(c, grown);
        if (readBullsEyeAtCentre(barcode)) return true;
        if (!windowCutOffRings(barcode)) break;
    }
    restore(cutOff, barcode);
    return false;
}

PointF BarCodeReader::findSymbolCenter_noff(BarCode*, PointI p) {
    if (!frameValid()) return PointF(0.0, 0.0);
    const int r = searchRadius();
    RegionFill::Area area;
    area.left = PixelCoordinates::saturate(std::int64_t{p.x} - r);
    area.top = PixelCoordinates::saturate(std::int64_t{p.y} - r);
    area.right = PixelCoordinates::saturate(std::int64_t{p.x} + r);
    area.bottom = PixelCoordinates::saturate(std::int64_t{p.y} + r);
    binariseAround(p, r, area);

    if (!labels) labels = std::make_shared<GrayBuf>();
    const RegionFill::Tally tally = RegionFill::labelTally(*labels, area, labels->get(p.x, p.y));
    noteFill(area, tally, false);
    return tally.centroid();
}

bool BarCodeReader::readBullsEye(BarCode* barcode, PointI start) {
    if (barcode == nullptr) return false;
    barcode->center = findSymbolCenter(barcode, start);
    if (readBullsEyeAtCentre(*barcode)) return true;
    return windowCutOffRings(*barcode) && readBullsEyeInGrownWindows(*barcode);
}

bool BarCodeReader::readBullsEyeAtCentre(BarCode& barcode) {
    barcode.inverted = inverted;
    if (!frameValid()) return false;
    ensureMono();
    // Fills change no pixel's class, so both forms share one scan.
    const EdgeScan scan = scanEdges(PixelCoordinates::truncate(barcode.center.x), PixelCoordinates::truncate(barcode.center.y));
    if (const auto ring = locateBullsEye(barcode, true, scan)) {
        barcode.subtype = FullRange;
        return readLocatedBullsEye(barcode, *ring) || retryAsCompact(barcode, scan);
    }
    // The failed full-range fill must not leave ring marks for the compact
    // fine-tuning to fit: they would skew its sides.
    fill.undoLatestRingMarks(*mono);
    const auto ring = locateBullsEye(barcode, false, scan);
    barcode.subtype = Compact;
    return ring && readLocatedBullsEye(barcode, *ring);
}

bool BarCodeReader::readLocatedBullsEye(BarCode& barcode, const RegionFill::Area& ring) {
    fitCorners(barcode, ring);
    calcBullsEyeBB(&barcode);
    for (double scale : {1.0, 1.1, 0.9})
        if (readModeRing(barcode, scale, false)) return true;
    return readModeRingNearest(barcode) || (localThresholds && local.sawGlare() && readWithCornerRestored(barcode)) ||
           readModeRingOnFittedRings(barcode);
}

// Small modules and steep tilts leave the corners a pixel or more off, too far for the
// mode ring beyond them: the corners are fitted to the rings' grey values and the ring
// read once more, from the pixels nearest to the samples.
bool BarCodeReader::readModeRingOnFittedRings(BarCode& barcode) {
    if (!firstFitOf(barcode)) return false;
    const SamplingState failed = snapshot(barcode);
    if (!BullsEyeFit::fit(frame, inverted, barcode.subtype == FullRange, barcode.corners)) return false;
    calcBullsEyeBB(&barcode);
    if (readModeRing(barcode, 1.0, true)) return true;
    restore(failed, barcode);
    return false;
}

// Under a glare the ring fill reaches into the washed-out part or stops short of it, and
// the corners on that side land off the square; the mode ring is read once more through
// the corners the square restores. Only after every other reading of the ring failed.
bool BarCodeReader::readWithCornerRestored(BarCode& barcode) {
    const SamplingState failed = snapshot(barcode);
    for (const std::array<PointF, 4>& corners : RestoredCorners::candidates(failed.record.corners, failed.record.center)) {
        barcode.corners = corners;
        calcBullsEyeBB(&barcode);
        if (readModeRing(barcode, 1.0, false) || readModeRing(barcode, 1.0, true)) return true;
        restore(failed, barcode);
    }
    return false;
}

bool BarCodeReader::readBullsEyeFromCandidate(BarCode& barcode, const PointF& centre, double moduleSize,
                                              AztecSubtype form) {
    if (!frameValid() || !(moduleSize >= 1.0 && moduleSize < 1e4) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || seededFits >= maxSeededFits)
        return false;
    ++seededFits;
    const SamplingState failed = snapshot(barcode);
    barcode.inverted = inverted;
    const AztecSubtype other = form == Compact ? FullRange : Compact;
    for (AztecSubtype subtype : {form == Compact ? Compact : FullRange, other}) {
        barcode.subtype = subtype;
        if (readModeRingOnSeededRings(barcode, centre, moduleSize)) return true;
    }
    restore(failed, barcode);
    return false;
}

// The rings seeded round the candidate at their best turn, fitted, and the mode ring read.
bool BarCodeReader::readModeRingOnSeededRings(BarCode& barcode, const PointF& centre, double moduleSize) {
    const bool fullRange = barcode.subtype == FullRange;
    BullsEyeFit::Corners best = BullsEyeFit::turnedSeed(frame, inverted, fullRange, centre, moduleSize);
    if (!BullsEyeFit::fit(frame, inverted, fullRange, best)) return false;
    barcode.center = centre;
    barcode.corners = best;
    calcBullsEyeBB(&barcode);
    return readModeRing(barcode, 1.0, true) || readModeRing(barcode, 1.0, false);
}

bool BarCodeReader::readShearedBullsEye(BarCode& barcode, ShearedRings::Seed seed, AztecSubtype form) {
    if (!frameValid() || shearedFits++ >= maxShearedFits) return false;
    if (!BullsEyeFit::fit(frame, inverted, form == FullRange, seed.corners)) return false;
    return readModeRingThrough(barcode, seed.corners, form, seed.centre);
}

bool BarCodeReader::readModeRingThrough(BarCode& barcode, const std::array<PointF, 4>& corners, AztecSubtype form,
                                        PointF centre) {
    if (!frameValid()) return false;
    const SamplingState failed = snapshot(barcode);
    barcode.inverted = inverted;
    barcode.subtype = form;
    barcode.corners = corners;
    barcode.center = centre;
    calcBullsEyeBB(&barcode);
    if (readModeRing(barcode, 1.0, true) || readModeRing(barcode, 1.0, false)) return true;
    restore(failed, barcode);
    return false;
}

// With modules of about three pixels, truncated samples land on the mixed pixels at
// module edges; the ring is read once more from the pixels nearest to the samples.
bool BarCodeReader::readModeRingNearest(BarCode& barcode) {
    const SamplingState failed = snapshot(barcode);
    for (double scale : {1.0, 1.1, 0.9})
        if (readModeRing(barcode, scale, true)) return true;
    restore(failed, barcode);
    return false;
}

// The light margin around a small compact symbol can pass for the outer light ring of a
// full-range bull's-eye: without a full-range mode message the compact form gets its
// chance, and the full-range outcome and its ring marks return when it fails too.
bool BarCodeReader::retryAsCompact(BarCode& barcode, const EdgeScan& scan) {
    const SamplingState fullRangeOutcome = snapshot(barcode);
    RegionFill::RingMarks fullRangeMarks = fill.takeRingMarks();
    RegionFill::undoMarks(*mono, fullRangeMarks);
    if (const auto ring = locateBullsEye(barcode, false, scan)) {
        barcode.subtype = Compact;
        if (readLocatedBullsEye(barcode, *ring)) return true;
    }
    fill.undoLatestRingMarks(*mono);
    RegionFill::redoMarks(*mono, fullRangeMarks);
    fill.keepRingMarks(std::move(fullRangeMarks));
    restore(fullRangeOutcome, barcode);
    return false;
}

// Within a module of a bull's-eye fitted before, in the same form and polarity, the fit
// would repeat itself; beyond a few bull's-eyes a frame is clutter.
bool BarCodeReader::firstFitOf(const BarCode& barcode) {
    const bool fullRange = barcode.subtype == FullRange;
    if (fittedRings.size() >= maxFittedRings) return false;
    double sides = 0.0;
    for (std::size_t k = 0; k < 4; ++k) sides += barcode.corners[k].dist(barcode.corners[(k + 1) % 4]);
    const double module = sides / 4.0 / (fullRange ? 10.0 : 6.0);
    const double near = std::isfinite(module) ? std::max(2.0, module) : 2.0;
    for (const FittedRings& f : fittedRings)
        if (f.fullRange == fullRange && f.inverted == inverted && f.centre.dist(barcode.center) <= near) return false;
    fittedRings.push_back({barcode.center, fullRange, inverted});
    return true;
}

BarCodeReader::SamplingState BarCodeReader::snapshot(const BarCode& barcode) const {
    return {barcode, sampling, AztecDecoder::bugCounter};
}

void BarCodeReader::restore(const SamplingState& state, BarCode& barcode) {
    barcode = state.record;
    sampling = state.sampling;
    AztecDecoder::bugCounter = state.corrections;
}

std::array<PointI, 25> BarCodeReader::cameraStartPoints(PointI c) { return CameraSearch::startPoints(c); }

bool BarCodeReader::readBullsEye(BarCode* barcode) {
    if (barcode == nullptr || !frameValid()) return false;
    CameraSearch search(*this, *barcode);
    if (const std::optional<BarCode> found = search.next()) {
        *barcode = *found;
        return true;
    }
    *barcode = search.lastStartPoint();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Bull's-eye corners

bool BarCodeReader::findBullsEyeCorners(BarCode* barcode, bool fullRange) {
    if (barcode == nullptr) return false;
    ensureMono();
    const EdgeScan scan = scanEdges(PixelCoordinates::truncate(barcode->center.x), PixelCoordinates::truncate(barcode->center.y));
    return locateBullsEye(*barcode, fullRange, scan).has_value();
}

BarCodeReader::EdgeScan BarCodeReader::scanEdges(std::int64_t cx, std::int64_t cy) const {
    return BullsEyeRings::scanEdges(*mono, cx, cy);
}

std::optional<RegionFill::Area> BarCodeReader::locateBullsEye(BarCode& barcode, bool fullRange,
                                                              const EdgeScan& scan) {
    for (PointF& corner : barcode.corners) corner = PointF(-1.0, -1.0);
    const std::optional<BullsEyeRings::Ring> ring = BullsEyeRings::locate(*mono, fill, scan, fullRange);
    if (!ring) return std::nullopt;
    noteFill(ring->area, ring->tally, true);
    if (!ring->corners) return std::nullopt;
    barcode.corners = *ring->corners;
    return ring->area;
}

void BarCodeReader::finetuneBullsEyeCorners(BarCode* barcode) {
    if (barcode == nullptr) return;
    ensureMono();
    fitCorners(*barcode, latestFill.area);
}

void BarCodeReader::fitCorners(BarCode& barcode, const RegionFill::Area& ring) {
    BullsEyeRings::fitCorners(*mono, ring, barcode.corners);
}

void BarCodeReader::calcBullsEyeBB(BarCode* barcode) {
    if (barcode != nullptr) barcode->bullsEyeBox = BullsEyeRings::boundingBox(barcode->corners);
}

// ---------------------------------------------------------------------------------------------
// Sampling and the mode ring

void BarCodeReader::setTransform(PointF p1, PointF p2, PointF p3, PointF p4, PointF q1, PointF q2, PointF q3,
                                 PointF q4) {
    sampling.set(p1, p2, p3, p4, q1, q2, q3, q4);
}

std::uint32_t BarCodeReader::getPixel(double u, double v) {
    sampling.noteSample(PointF(u, v));
    const std::int32_t x = PixelCoordinates::truncate(sampling.sampleImagePoint.x);
    const std::int32_t y = PixelCoordinates::truncate(sampling.sampleImagePoint.y);
    if (!frame.contains(x, y)) return ModuleSampler::outsidePixel;
    return inverted ? 255u - frame.at(x, y) : frame.at(x, y);
}

// Only the last sample of a module passes through the sampling state.
std::uint32_t BarCodeReader::moduleMean(double u, double v, double offset) {
    const ModuleSampler sample(sampling.mapping, frame);
    std::uint32_t sum = sample.pixel(u, v);
    sum += sample.pixel(u - offset, v);
    sum += sample.pixel(u + offset, v);
    sum += sample.pixel(u, v - offset);
    sum += getPixel(u, v + offset);
    return sum / 5;
}

std::uint32_t BarCodeReader::getModule(double u, double v) { return moduleMean(u, v, 0.25); }

std::uint32_t BarCodeReader::getModuleCompact(double u, double v) { return moduleMean(u, v, 0.1); }

bool BarCodeReader::readBullsEyeData(BarCode* barcode, double scale) {
    return barcode != nullptr && readModeRing(*barcode, scale, false);
}

bool BarCodeReader::readModeRing(BarCode& barcode, double scale, bool nearestPixel) {
    int n;
    int h;
    int k;
    if (barcode.subtype == Compact) {
        n = 10;
        h = 5;
        k = 3;
    } else if (barcode.subtype == FullRange) {
        n = 14;
        h = 7;
        k = 5;
    } else {
        return false;
    }
    const double dk = k;
    const std::array<PointF, 4>& c = barcode.corners;
    sampling.mapping =
        modeRingMapping.of(PointF(-dk, -dk), PointF(dk, -dk), PointF(dk, dk), PointF(-dk, dk), c[0], c[1], c[2], c[3]);
    const Math::Transformation cornerMapping = sampling.mapping;
    if (nearestPixel) sampling.mapping = SampleMapping::shiftedByHalfPixel(cornerMapping);

    std::vector<std::uint32_t>& samples = ringSamples;
    samples.resize(static_cast<std::size_t>(4 * n));
    const double far = h * scale;
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) samples[at++] = getPixel(static_cast<double>(i - h) * scale, -far);
    for (int j = 0; j < n; ++j) samples[at++] = getPixel(far, static_cast<double>(j - h) * scale);
    for (int m = 0; m < n; ++m) samples[at++] = getPixel(static_cast<double>(h - m) * scale, far);
    for (int l = 0; l < n; ++l) samples[at++] = getPixel(-far, static_cast<double>(h - l) * scale);

    // The grid stages build on the corner mapping itself.
    sampling.mapping = cornerMapping;
    return ModeRing::read(barcode, samples, modeAcceptance);
}

void BarCodeReader::grayData2RawData(const std::vector<std::uint32_t>* samples, Common::BitCyclicArray*& bits,
                                     float fraction) {
    if (samples != nullptr && bits != nullptr) ModeRing::bits(*samples, fraction, *bits);
}

std::unique_ptr<GrayBuf> BarCodeReader::cutOut(std::int64_t left, std::int64_t top, std::int64_t width,
                                               std::int64_t height) const {
    return SymbolCutOut::copy(frame, {left, top, width, height});
}

std::unique_ptr<GrayBuf> BarCodeReader::getBullsEyeImage(BarCode* barcode) {
    if (barcode == nullptr) return std::make_unique<GrayBuf>();
    const std::array<std::int32_t, 4>& box = barcode->bullsEyeBox;
    return cutOut(box[0], box[2], std::int64_t{box[1]} - box[0] + 1, std::int64_t{box[3]} - box[2] + 1);
}

std::unique_ptr<GrayBuf> BarCodeReader::getSymbolImage(BarCode* barcode) {
    if (barcode == nullptr) return std::make_unique<GrayBuf>();
    const SymbolCutOut::Box box = SymbolCutOut::box(*barcode);
    return cutOut(box.left, box.top, box.width, box.height);
}

// ---------------------------------------------------------------------------------------------
// Reference grid

int BarCodeReader::processPhaseFilter2(std::vector<std::int32_t>* samples, int period) {
    return ReferenceGrid::processPhaseFilter2(samples, period);
}

int BarCodeReader::analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength) {
    return ReferenceGrid::analizePhaseFilter(scores, runLength);
}

double BarCodeReader::calcVPhaseFilter(int u, int v) { return grid.phaseFilter(sampling, frame, u, v, true); }

double BarCodeReader::calcHPhaseFilter(int u, int v) { return grid.phaseFilter(sampling, frame, u, v, false); }

void BarCodeReader::findReferenceModule(int u, int v, bool refine, PointF& out) {
    grid.findReferenceModule(sampling, frame, u, v, refine, out);
}

void BarCodeReader::findReferenceGridCell(BarCode* barcode, int ix, int iy, int dx, int dy) {
    if (barcode != nullptr) ReferenceGrid::findReferenceGridCell(*barcode, ix, iy, dx, dy);
}

bool BarCodeReader::findReferenceGridCompact(BarCode* barcode) {
    if (barcode == nullptr) return false;
    ReferenceGrid::crossingsFromMapping(*barcode, sampling.mapping);
    return true;
}

bool BarCodeReader::findReferenceGridFullrange(BarCode* barcode) {
    return barcode != nullptr && grid.findFullRange(*barcode, sampling, frame);
}

// ---------------------------------------------------------------------------------------------
// Data grid

namespace {

bool gridIndex(int i) { return i >= 0 && i < 20; }

// The sampled cells of a record: E cells from the centre each way, C = 32 E modules a
// side, the symbol's n × n modules from grey column and row o on.
struct GridLayout {
    int e;
    int c;
    int n;
    int o;
    bool symbolFits() const { return n >= 1 && o >= 0 && n - 1 + o <= c - 1; }
};

GridLayout layoutOf(const BarCode& barcode) {
    const int e = barcode.subtype == Compact ? 1 : (barcode.refLines() - 1) / 2 + 1;
    const int c = 32 * e;
    const int n = barcode.SS();
    return {e, c, n, (c - n) / 2 + 1};
}

}  // namespace

void BarCodeReader::readDataFromGridCell(BarCode* barcode, int ix, int iy, GreyGrid* grey, int ox, int oy) {
    if (barcode == nullptr || grey == nullptr) return;
    if (!gridIndex(ix) || !gridIndex(iy) || !gridIndex(ix + 1) || !gridIndex(iy + 1)) return;
    const auto& g = barcode->referenceGrid;
    setTransform(PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16), g[ix][iy], g[ix + 1][iy],
                 g[ix + 1][iy + 1], g[ix][iy + 1]);
    const double offset = barcode->subtype == Compact ? 0.1 : 0.25;
    ModuleSampler::CellMeans means;
    ModuleSampler(sampling.mapping, frame).cell(offset, means);
    for (int x = 0; x < 16; ++x) {
        const std::int64_t gx = std::int64_t{ox} + x;
        if (gx < 0 || static_cast<std::size_t>(gx) >= grey->size()) continue;
        std::vector<std::uint32_t>& column = (*grey)[static_cast<std::size_t>(gx)];
        for (int y = 0; y < 16; ++y) {
            const std::int64_t gy = std::int64_t{oy} + y;
            if (gy >= 0 && static_cast<std::size_t>(gy) < column.size())
                column[static_cast<std::size_t>(gy)] = means[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        }
    }
    // The cell's last sample, as module sampling leaves it.
    sampling.noteSample(PointF(15.0, 15.0 + offset));
}

bool BarCodeReader::_isModuleDark(const GreyGrid* grey, int a, int b) const {
    return grey != nullptr && ModuleSampler::isModuleDark(*grey, a, b);
}

std::unique_ptr<ModuleGrid> BarCodeReader::readBitGrid(BarCode* barcode) {
    if (barcode == nullptr) return nullptr;
    const bool compact = barcode->subtype == Compact;
    const bool located = compact ? findReferenceGridCompact(barcode) : findReferenceGridFullrange(barcode);
    if (!located) return nullptr;
    return sampleGrid(*barcode, *moduleImage);
}

std::unique_ptr<ModuleGrid> BarCodeReader::sampleGrid(BarCode& barcode, GrayBuf& modules) {
    const GridLayout layout = layoutOf(barcode);
    if (!layout.symbolFits()) return nullptr;
    const int e = layout.e;
    const int c = layout.c;
    const int n = layout.n;
    const int o = layout.o;

    GreyGrid& grey = greyGrid;
    grey.resize(static_cast<std::size_t>(c));
    for (auto& column : grey) column.assign(static_cast<std::size_t>(c), 0);
    for (int i = -e; i <= e - 1; ++i)
        for (int j = -e; j <= e - 1; ++j)
            readDataFromGridCell(&barcode, 10 + j, 10 + i, &grey, 16 * (e + j), 16 * (e + i));

    modules.setSize(n, n);
    modules.clear(255);
    auto grid = std::make_unique<ModuleGrid>(static_cast<std::size_t>(n), std::vector<bool>(static_cast<std::size_t>(n)));
    ModuleSampler::darkModules(grey, o, n, stripLow, stripHigh, *grid);
    for (int x = 0; x < n; ++x) {
        const std::vector<std::uint32_t>& greyColumn = grey[static_cast<std::size_t>(x + o)];
        for (int y = 0; y < n; ++y) modules.set(x, y, greyColumn[static_cast<std::size_t>(y + o)]);
    }
    return grid;
}

std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::readModules(BarCode* barcode) {
    if (barcode != nullptr && barcode->rune) return AztecDecoder::runePayload(barcode);  // no data layers
    if (barcode != nullptr && barcode->inverted && frameValid()) {
        const ViewScope scope(frame, inverted, invertedFrame.of(frame));
        return readData(barcode);
    }
    return readData(barcode);
}

std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::readData(BarCode* barcode) {
    const std::unique_ptr<ModuleGrid> grid = readBitGrid(barcode);
    if (!grid) return nullptr;
    std::unique_ptr<std::vector<std::uint8_t>> result = AztecDecoder::readModules(barcode, grid.get());
    if (result && AztecDecoder::bugCounter == 0) return result;
    result = redecideByRatios(*barcode, std::move(result));
    if (result && AztecDecoder::bugCounter == 0) return result;
    // What a glare left of the first sampling, for its erasures when nothing else reads.
    const GridLayout layout = layoutOf(*barcode);
    const bool saturated = !result && GlareErasures::anySaturated(greyGrid, layout.o, layout.n);
    const GreyGrid glared = saturated ? greyGrid : GreyGrid{};
    result = resampleFromBullsEye(*barcode, std::move(result));
    if (result || glared.empty()) return result;
    return GlareErasures::read(*this, *barcode, glared, layout.o, layout.n, *grid);
}

namespace {

// Each further reading is one more chance for a garbled block to land within reach of
// a wrong codeword; a fallback's reading must leave two check words beyond those its
// corrections used.
bool trustedAsFallback(const BarCode& barcode) {
    return barcode.K() - std::int64_t{2} * AztecDecoder::bugCounter >= 2;
}

}  // namespace

// A shadow's edge or a highlight's rim across the symbol puts the light modules on
// their darker side below the middle of their window's extremes. When the reading
// failed or needed corrections, the same module greys are decided once more by the
// window's ratios; that reading is taken when it decodes with fewer corrections.
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::redecideByRatios(
    BarCode& barcode, std::unique_ptr<std::vector<std::uint8_t>> result) {
    const GridLayout layout = layoutOf(barcode);
    if (!layout.symbolFits() || greyGrid.size() != static_cast<std::size_t>(layout.c)) return result;
    const SamplingState first = snapshot(barcode);
    const auto n = static_cast<std::size_t>(layout.n);
    ModuleGrid modules(n, std::vector<bool>(n));
    ModuleSampler::darkModulesInRatio(greyGrid, layout.o, layout.n, modules);
    std::unique_ptr<std::vector<std::uint8_t>> second = AztecDecoder::readModules(&barcode, &modules);
    if (second && (!result || AztecDecoder::bugCounter < first.corrections) && trustedAsFallback(barcode))
        return second;
    restore(first, barcode);
    return result;
}

// A fallback's reading: its module greys go to trialModules, where they wait until the
// fallback wins (then they trade places with moduleImage).
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::decodeTrial(BarCode& barcode) {
    if (!trialModules) trialModules = std::make_unique<GrayBuf>();
    const std::unique_ptr<ModuleGrid> modules = sampleGrid(barcode, *trialModules);
    if (!modules) return nullptr;
    return AztecDecoder::readModules(&barcode, modules.get());
}

// With small modules, a grid extrapolated or tracked from the bull's-eye corners
// misplaces the outer layers (a spurious perspective from the corners' errors, half-pixel
// truncation, a centre off the central module). When the reading failed or needed
// corrections, the symbol is sampled again from the corners' affine mapping at the
// nearest pixel (full-range: then from the corner mapping), the centre where the mapping
// puts it; such a reading is taken only when it decodes with fewer corrections.
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::resampleFromBullsEye(
    BarCode& barcode, std::unique_ptr<std::vector<std::uint8_t>> result) {
    const bool fromMapping = barcode.subtype == Compact || barcode.refLines() == 1;
    if (!fromMapping && !(barcode.subtype == FullRange && barcode.refLines() > 1 && barcode.refLines() <= 9))
        return result;
    const Math::Transformation mapping = SampleMapping::affineFromCorners(barcode.corners, barcode.subtype == Compact ? 3.0 : 5.0);
    if (!SampleMapping::allFinite(mapping)) return result;

    const SamplingState first = snapshot(barcode);
    std::vector<Math::Transformation> mappings{mapping};
    if (!fromMapping) {
        const std::array<PointF, 4>& c = barcode.corners;
        setTransform(PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5), c[0], c[1], c[2], c[3]);
        mappings.push_back(SampleMapping::shiftedByHalfPixel(sampling.mapping));
    }
    auto better = [&](const Math::Transformation& m,
                      bool extraTrial) -> std::unique_ptr<std::vector<std::uint8_t>> {
        sampling.mapping = m;
        if (fromMapping) {
            ReferenceGrid::crossingsAndCentreFromMapping(barcode, sampling.mapping);
        } else {
            grid.track(barcode, sampling, frame);
        }
        std::unique_ptr<std::vector<std::uint8_t>> second = decodeTrial(barcode);
        if (second && (!result || AztecDecoder::bugCounter < first.corrections) &&
            (!extraTrial || trustedAsFallback(barcode))) {
            std::swap(moduleImage, trialModules);
            return second;
        }
        barcode = first.record;
        return nullptr;
    };
    for (const Math::Transformation& m : mappings)
        if (auto second = better(m, false)) return second;
    // Then the corners fitted to the rings' grey values, through their own perspective:
    // one reading more, taken with check words to spare.
    std::array<PointF, 4> fitted = barcode.corners;
    if (BullsEyeFit::fit(frame, inverted, barcode.subtype == FullRange, fitted)) {
        const double k = barcode.subtype == Compact ? 3.0 : 5.0;
        setTransform(PointF(-k, -k), PointF(k, -k), PointF(k, k), PointF(-k, k), fitted[0], fitted[1], fitted[2],
                     fitted[3]);
        const Math::Transformation fittedMapping = SampleMapping::shiftedByHalfPixel(sampling.mapping);
        if (SampleMapping::allFinite(fittedMapping))
            if (auto second = better(fittedMapping, true)) return second;
    }
    restore(first, barcode);
    return result;
}

}  // namespace Barcode
}  // namespace AztecCore
