#include "core/barcode/BarCodeReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "core/barcode/SymbolCutOut.h"
#include "core/math/Basic.h"
#include "core/math/LeastSquares.h"
#include "core/math/LinearAlgebra.h"
#include "core/math/StraightLine.h"

namespace AztecCore {
namespace Barcode {

using Image::GrayBuf;
using Image::GrayView;
using Math::PointF;
using Math::PointI;
using FillKind = RegionFill::Kind;

namespace {

// Where a non-finite or out-of-range position lands: far outside any image,
// with room for the small offsets the scans add to it.
constexpr std::int32_t outsideCoordinate = std::numeric_limits<std::int32_t>::min() / 2;

// Truncation toward zero of an image coordinate. Degenerate mappings produce
// NaN and infinities; they must read as "outside", never as undefined behaviour.
std::int32_t toCoordinate(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return outsideCoordinate;
    return static_cast<std::int32_t>(v);
}

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

int clipWide(std::int64_t v, int low, int high) { return Math::Basic::clip(saturate(v), low, high); }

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

std::size_t pixelIndex(std::int64_t x, std::int64_t y, int width) {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

bool insideImage(std::int64_t x, std::int64_t y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; }

// Euclidean distance as the point types compute it (power function, exponent 2).
double distance(std::int64_t dx, std::int64_t dy) {
    return std::sqrt(std::pow(static_cast<double>(dx), 2.0) + std::pow(static_cast<double>(dy), 2.0));
}

GrayView viewOf(const BarCodeReader::FrameHandle& image) { return image ? GrayView::of(*image) : GrayView(); }

// Largest cut-out the reader hands out; beyond it the geometry is garbage.
constexpr std::int64_t maxCutOutPixels = std::int64_t{1} << 26;

constexpr std::array<float, 11> ringThresholds = {0.5f, 0.45f, 0.55f, 0.4f, 0.6f, 0.3f,
                                                  0.7f, 0.2f,  0.8f,  0.1f, 0.9f};

}  // namespace

BarCodeReader::BarCodeReader() : moduleImage(std::make_unique<GrayBuf>()) {}

BarCodeReader::~BarCodeReader() = default;

// ---------------------------------------------------------------------------------------------
// Frame, candidate and binarisation

void BarCodeReader::setGray(GrayBuf* image) {
    setGray(image ? std::make_shared<const GrayBuf>(image) : nullptr);
}

void BarCodeReader::setGray(FrameHandle image) {
    frameOwner = image ? std::move(image) : std::make_shared<const GrayBuf>();
    frame = GrayView::of(*frameOwner);
}

void BarCodeReader::setFrame(const GrayView& view) {
    frameOwner.reset();
    frame = view;
}

std::unique_ptr<std::vector<std::unique_ptr<BarCode>>> BarCodeReader::findBarcodeSimple() {
    auto list = std::make_unique<std::vector<std::unique_ptr<BarCode>>>();
    auto record = std::make_unique<BarCode>();
    record->center = PointF(frame.width() / 2.0, frame.height() / 2.0);
    list->push_back(std::move(record));
    return list;
}

void BarCodeReader::doInitialPreprocessing(PointI) {}

BarCodeReader::Thresholds BarCodeReader::windowThresholds(const GrayView& source, int x0, int y0, int x1, int y1,
                                                          Thresholds preset) {
    if (!source.isValid() || !clipWindow(x0, y0, x1, y1, source.width(), source.height())) return preset;
    const ByteScan::GreyRange range = ByteScan::greyRange(source, x0, y0, x1, y1);
    const std::uint32_t minimum = range.minimum;
    const std::uint32_t maximum = range.maximum;
    const std::uint32_t mid = (maximum + minimum) >> 1;
    const std::uint32_t low = (mid + minimum) >> 1;
    return {low, mid, (maximum + low) >> 1};
}

void BarCodeReader::calcMonoParamsSimple(const FrameHandle& source, int x0, int y0, int x1, int y1,
                                         std::uint32_t& low, std::uint32_t& mid, std::uint32_t& high) {
    calcMonoParamsSimple(viewOf(source), x0, y0, x1, y1, low, mid, high);
}

void BarCodeReader::calcMonoParamsSimple(const GrayView& source, int x0, int y0, int x1, int y1,
                                         std::uint32_t& low, std::uint32_t& mid, std::uint32_t& high) {
    const Thresholds t = windowThresholds(source, x0, y0, x1, y1, {low, mid, high});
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
    ensureMono();
    const int w = source.width();
    const int h = source.height();
    if (mono->getWidth() != w || mono->getHeight() != h) mono->setSize(w, h);
    if (!source.isValid() || !clipWindow(x0, y0, x1, y1, w, h)) return;
    ByteScan::quantise(source, x0, y0, x1, y1, {low, mid, high}, mono->getChannel()->pixels());
}

bool BarCodeReader::_isDark(int x, int y) const { return mono && mono->get(x, y) < 128; }

void BarCodeReader::ensureMono() {
    if (!mono) mono = std::make_shared<GrayBuf>();
}

void BarCodeReader::binariseAround(PointI p, int r, const RegionFill::Area& window) {
    const int q = r / 4;
    const Thresholds t =
        windowThresholds(frame, saturate(std::int64_t{p.x} - q), saturate(std::int64_t{p.y} - q),
                         saturate(std::int64_t{p.x} + q), saturate(std::int64_t{p.y} + q), {0, 128, 255});
    calcMono(frame, window.left, window.top, window.right, window.bottom, t.low, t.mid, t.high);
}

// ---------------------------------------------------------------------------------------------
// Flood fills

// The only exception a fill can raise is the queue's allocation failure; the fill then
// counts as empty.
RegionFill::Tally BarCodeReader::fillOrNothing(FillKind kind, const RegionFill::Area& area, PointI seed) {
    try {
        return fill.run(kind, *mono, area, seed);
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
    const int w = frame.width();
    const int h = frame.height();
    const int r = std::min((w - 1) / 6, (h - 1) / 6);
    RegionFill::Area area;
    area.left = clipWide(std::int64_t{p.x} - r, 0, w - 1);
    area.top = clipWide(std::int64_t{p.y} - r, 0, h - 1);
    area.right = clipWide(std::int64_t{p.x} + r, 0, w - 1);
    area.bottom = clipWide(std::int64_t{p.y} + r, 0, h - 1);
    binariseAround(p, r, area);
    const FillKind kind = mono->get(p.x, p.y) > 127 ? FillKind::Light : FillKind::Dark;
    const RegionFill::Tally tally = fillOrNothing(kind, area, p);
    noteFill(area, tally, false);
    return tally.centroid();
}

PointF BarCodeReader::findSymbolCenter_noff(BarCode*, PointI p) {
    if (!frameValid()) return PointF(0.0, 0.0);
    const int w = frame.width();
    const int h = frame.height();
    const int r = std::min((w - 1) / 6, (h - 1) / 6);
    RegionFill::Area area;
    area.left = saturate(std::int64_t{p.x} - r);
    area.top = saturate(std::int64_t{p.y} - r);
    area.right = saturate(std::int64_t{p.x} + r);
    area.bottom = saturate(std::int64_t{p.y} + r);
    binariseAround(p, r, area);

    if (!labels) labels = std::make_shared<GrayBuf>();
    const std::uint32_t label = labels->get(p.x, p.y);
    RegionFill::Tally tally;
    // The label plane is read through its checked row cursor: a label image smaller
    // than the window raises std::out_of_range.
    Image::Channel32* plane = labels->getChannel();
    for (std::int64_t y = area.top; y <= area.bottom; ++y) {
        plane->selectRow(static_cast<int>(y));
        for (std::int64_t x = area.left; x <= area.right; ++x) {
            if (plane->rowGet(static_cast<int>(x)) != label) continue;
            tally.sumX += x;
            tally.sumY += y;
            ++tally.count;
        }
    }
    noteFill(area, tally, false);
    return tally.centroid();
}

bool BarCodeReader::readBullsEye(BarCode* barcode, PointI start) {
    if (barcode == nullptr) return false;
    barcode->center = findSymbolCenter(barcode, start);
    if (!frameValid()) return false;
    ensureMono();
    // Fills change no pixel's class, so both forms share one scan.
    const EdgeScan scan = scanEdges(toCoordinate(barcode->center.x), toCoordinate(barcode->center.y));
    if (const auto ring = locateBullsEye(*barcode, true, scan)) {
        barcode->subtype = FullRange;
        return readLocatedBullsEye(*barcode, *ring) || retryAsCompact(*barcode, scan);
    }
    // The failed full-range fill must not leave ring marks for the compact
    // fine-tuning to fit: they would skew its sides.
    fill.undoLatestRingMarks(*mono);
    const auto ring = locateBullsEye(*barcode, false, scan);
    barcode->subtype = Compact;
    return ring && readLocatedBullsEye(*barcode, *ring);
}

bool BarCodeReader::readLocatedBullsEye(BarCode& barcode, const RegionFill::Area& ring) {
    fitCorners(barcode, ring);
    calcBullsEyeBB(&barcode);
    for (double scale : {1.0, 1.1, 0.9})
        if (readModeRing(barcode, scale, false)) return true;
    return readModeRingNearest(barcode);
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

BarCodeReader::SamplingState BarCodeReader::snapshot(const BarCode& barcode) const {
    return {barcode, sampling, AztecDecoder::bugCounter};
}

void BarCodeReader::restore(const SamplingState& state, BarCode& barcode) {
    barcode = state.record;
    sampling = state.sampling;
    AztecDecoder::bugCounter = state.corrections;
}

std::array<PointI, 25> BarCodeReader::cameraStartPoints(PointI c) {
    constexpr int step = 24;
    std::array<PointI, 25> points;
    std::size_t k = 0;
    auto add = [&](int dx, int dy) {
        points[k++] = PointI(saturate(std::int64_t{c.x} + step * dx), saturate(std::int64_t{c.y} + step * dy));
    };
    add(0, 0);
    for (int i = 1; i <= 2; ++i) {
        for (int dx = -i; dx <= i - 1; ++dx) add(dx, -i);     // top side, left to right
        for (int dx = i; dx >= -i + 1; --dx) add(dx, i);      // bottom side, right to left
        for (int dy = -i + 1; dy <= i; ++dy) add(-i, dy);     // left side, downwards
        for (int dy = i - 1; dy >= -i; --dy) add(i, dy);      // right side, upwards
    }
    return points;
}

bool BarCodeReader::readBullsEye(BarCode* barcode) {
    if (barcode == nullptr || !frameValid()) return false;
    const PointI centre(frame.width() / 2, frame.height() / 2);
    for (const PointI& start : cameraStartPoints(centre))
        if (readBullsEye(barcode, start)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Bull's-eye corners

// Beyond the image every pixel reads light, so the scans start where the image
// begins: no change can happen between two outside pixels.
BarCodeReader::EdgeScan BarCodeReader::scanEdges(std::int64_t cx, std::int64_t cy) const {
    EdgeScan scan;
    scan.cx = cx;
    scan.cy = cy;
    for (auto& direction : scan.changes) direction.fill(-1);
    const int w = mono->getWidth();
    const int h = mono->getHeight();
    const std::uint8_t* pixels = mono->getChannel()->pixels();
    if (cy >= 0 && cy < h) {
        const std::uint8_t* row = pixels + pixelIndex(0, cy, w);
        ByteScan::recordChanges(row, w, 1, std::min<std::int64_t>(cx - 1, w - 1), 1, -1, scan.changes[0]);
        ByteScan::recordChanges(row, w, 1, std::max<std::int64_t>(cx + 1, 0), w - 1, 1, scan.changes[1]);
    }
    if (cx >= 0 && cx < w) {
        const std::uint8_t* column = pixels + cx;
        ByteScan::recordChanges(column, h, w, std::min<std::int64_t>(cy - 1, h - 1), 1, -1, scan.changes[2]);
        ByteScan::recordChanges(column, h, w, std::max<std::int64_t>(cy + 1, 0), h - 1, 1, scan.changes[3]);
    }
    return scan;
}

bool BarCodeReader::findBullsEyeCorners(BarCode* barcode, bool fullRange) {
    if (barcode == nullptr) return false;
    ensureMono();
    const EdgeScan scan = scanEdges(toCoordinate(barcode->center.x), toCoordinate(barcode->center.y));
    return locateBullsEye(*barcode, fullRange, scan).has_value();
}

std::optional<RegionFill::Area> BarCodeReader::locateBullsEye(BarCode& barcode, bool fullRange,
                                                              const EdgeScan& scan) {
    for (PointF& corner : barcode.corners) corner = PointF(-1.0, -1.0);
    const int w = mono->getWidth();
    const int h = mono->getHeight();
    const std::size_t wanted = fullRange ? 5 : 3;  // the sixth or the fourth change
    const std::int64_t cx = scan.cx;
    const std::int64_t cy = scan.cy;
    auto dark = [&](std::int64_t x, std::int64_t y) {
        return insideImage(x, y, w, h) && mono->getChannel()->pixels()[pixelIndex(x, y, w)] < 128;
    };
    auto bound = [&](int direction, std::int64_t fallback) {
        const std::int64_t at = scan.changes[static_cast<std::size_t>(direction)][wanted];
        return at >= 0 ? at : fallback;
    };
    const std::int64_t left = bound(0, 0);
    const std::int64_t right = bound(1, w - 1);
    const std::int64_t top = bound(2, 0);
    const std::int64_t bottom = bound(3, h - 1);

    if (bottom == top) return std::nullopt;  // the aspect would be infinite or undefined
    const double aspect = static_cast<double>(right - left) / static_cast<double>(bottom - top);
    if (!(aspect >= 0.5 && aspect <= 2.0)) return std::nullopt;

    const double vertical = static_cast<double>(2 * cy - top - bottom);
    const double horizontal = static_cast<double>(2 * cx - left - right);
    const std::int64_t ex = vertical * vertical < horizontal * horizontal ? cx : left;
    const std::int64_t ey = vertical * vertical < horizontal * horizontal ? top : cy;
    const double f = fullRange ? 0.9090909090909091 : 0.8571428571428571;
    const std::int64_t gx = cx - static_cast<std::int64_t>(static_cast<double>(cx - ex) * f);
    const std::int64_t gy = cy - static_cast<std::int64_t>(static_cast<double>(cy - ey) * f);
    if (dark(gx, gy)) return std::nullopt;

    const std::int64_t radius = toCoordinate(1.5 * distance(cx - gx, cy - gy));
    RegionFill::Area area;
    area.split = PointI(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
    area.left = clipWide(cx - radius, 0, w);
    area.top = clipWide(cy - radius, 0, h);
    area.right = clipWide(cx + radius, 0, w);
    area.bottom = clipWide(cy + radius, 0, h);
    area.limit = saturate((std::int64_t{area.right} - area.left) * (std::int64_t{area.bottom} - area.top));
    const RegionFill::Tally ring =
        fillOrNothing(FillKind::Ring, area, PointI(static_cast<int>(gx), static_cast<int>(gy)));
    noteFill(area, ring, true);
    if (ring.count == 0) return std::nullopt;

    // The ring must be centred on c to within a fifth of the scanned width.
    if (ring.centroid().dist(PointF(static_cast<double>(cx), static_cast<double>(cy))) >
        static_cast<double>(right - left) / 5.0)
        return std::nullopt;

    const std::array<PointI, 4>& p = ring.extremes;
    if (formsSquare(p)) {
        barcode.corners[0] = PointF(p[3].x, p[3].y);
        barcode.corners[1] = PointF(p[0].x, p[0].y);
        barcode.corners[2] = PointF(p[1].x, p[1].y);
        barcode.corners[3] = PointF(p[2].x, p[2].y);
        return area;
    }
    // A ring turned by about 45 degrees has its corners on the axes through the centre,
    // where two quadrants share one. The quadrants turned by 45 degrees hold one corner
    // each: top, right, bottom, left, taken as top-left, top-right, bottom-right, bottom-left.
    const std::array<PointI, 4>& t = ring.turnedExtremes;
    if (!formsSquare(t)) return std::nullopt;
    for (std::size_t k = 0; k < 4; ++k) barcode.corners[k] = PointF(t[k].x, t[k].y);
    return area;
}

// The side test (shortest / longest side at least 0.5) and the diagonal test
// (ratio within 0.5 … 2.0) on four points in cyclic order.
bool BarCodeReader::formsSquare(const std::array<PointI, 4>& p) {
    const double sides[4] = {p[0].dist(p[1]), p[1].dist(p[2]), p[2].dist(p[3]), p[3].dist(p[0])};
    const double longest = *std::max_element(sides, sides + 4);
    const double shortest = *std::min_element(sides, sides + 4);
    if (longest <= 1e-6 || shortest / longest < 0.5) return false;
    const double diagonal2 = p[1].dist(p[3]);
    if (diagonal2 <= 1e-6) return false;
    const double diagonals = p[0].dist(p[2]) / diagonal2;
    return diagonals >= 0.5 && diagonals <= 2.0;
}

void BarCodeReader::finetuneBullsEyeCorners(BarCode* barcode) {
    if (barcode == nullptr) return;
    ensureMono();
    fitCorners(*barcode, latestFill.area);
}

// One line through each side of the ring marks in the ring's window, the sides told
// apart by the diagonals; neighbouring sides meet at the new corners.
void BarCodeReader::fitCorners(BarCode& barcode, const RegionFill::Area& ring) {
    PointF& tl = barcode.corners[0];
    PointF& tr = barcode.corners[1];
    PointF& br = barcode.corners[2];
    PointF& bl = barcode.corners[3];
    const Math::StraightLine diagonalA(tl, br);
    const Math::StraightLine diagonalB(bl, tr);
    Math::LeastSquares bottom, left, right, top;

    const int w = mono->getWidth();
    const int h = mono->getHeight();
    const int x0 = std::max(ring.left, 0);
    const int x1 = std::min(ring.right, w - 1);
    const int y0 = std::max(ring.top, 0);
    const int y1 = std::min(ring.bottom, h - 1);
    const std::uint8_t* pixels = mono->getChannel()->pixels();
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* row = pixels + pixelIndex(0, y, w);
        for (int x = x0; x <= x1; ++x) {
            if (row[x] != ringMark) continue;
            const PointF point(x, y);
            const int sideA = Math::LinearAlgebra::sideOfLine(diagonalA, point);
            const int sideB = Math::LinearAlgebra::sideOfLine(diagonalB, point);
            if (sideA < 0)
                (sideB < 0 ? bottom : left).addPoint(x, y);
            else
                (sideB < 0 ? right : top).addPoint(x, y);
        }
    }

    auto fit = [](const Math::LeastSquares& side, PointF from, PointF to) {
        const bool steep = std::fabs(from.y - to.y) > std::fabs(from.x - to.x);
        return steep ? side.getLinev() : side.getLine();
    };
    const auto bottomLine = fit(bottom, bl, br);
    const auto leftLine = fit(left, tl, bl);
    const auto rightLine = fit(right, tr, br);
    const auto topLine = fit(top, tl, tr);
    Math::StraightLine::intersect(*bottomLine, *leftLine, bl);
    Math::StraightLine::intersect(*bottomLine, *rightLine, br);
    Math::StraightLine::intersect(*topLine, *leftLine, tl);
    Math::StraightLine::intersect(*topLine, *rightLine, tr);
}

void BarCodeReader::calcBullsEyeBB(BarCode* barcode) {
    if (barcode == nullptr) return;
    const std::array<PointF, 4>& c = barcode->corners;
    const std::int64_t left = toCoordinate(std::min(c[0].x, c[3].x));
    const std::int64_t right = toCoordinate(std::max(c[1].x, c[2].x));
    const std::int64_t top = toCoordinate(std::min(c[0].y, c[1].y));
    const std::int64_t bottom = toCoordinate(std::max(c[3].y, c[2].y));
    const float mx = static_cast<float>(right - left) / 11.0f;
    const float my = static_cast<float>(bottom - top) / 11.0f;
    barcode->bullsEyeBox[0] = toCoordinate(static_cast<double>(left) - 4.0 * static_cast<double>(mx));
    barcode->bullsEyeBox[1] = toCoordinate(static_cast<double>(right) + 4.0 * static_cast<double>(mx));
    barcode->bullsEyeBox[2] = toCoordinate(static_cast<double>(top) - 4.0 * static_cast<double>(my));
    barcode->bullsEyeBox[3] = toCoordinate(static_cast<double>(bottom) + 4.0 * static_cast<double>(my));
}

// ---------------------------------------------------------------------------------------------
// Sampling and the mode ring

void BarCodeReader::setTransform(PointF p1, PointF p2, PointF p3, PointF p4, PointF q1, PointF q2, PointF q3,
                                 PointF q4) {
    sampling.set(p1, p2, p3, p4, q1, q2, q3, q4);
}

std::uint32_t BarCodeReader::getPixel(double u, double v) {
    sampling.noteSample(PointF(u, v));
    const std::int32_t x = toCoordinate(sampling.sampleImagePoint.x);
    const std::int32_t y = toCoordinate(sampling.sampleImagePoint.y);
    return frame.contains(x, y) ? frame.at(x, y) : ModuleSampler::outsidePixel;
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

namespace {

// The mapping followed by a shift of half a pixel in x and y, so that truncating its
// results picks the pixel nearest to the mapped point.
Math::Transformation shiftedByHalfPixel(const Math::Transformation& t) {
    Math::Transformation s = t;
    s.c0 = t.c0 + 0.5 * t.c6;
    s.c1 = t.c1 + 0.5 * t.c7;
    s.c2 = t.c2 + 0.5;
    s.c3 = t.c3 + 0.5 * t.c6;
    s.c4 = t.c4 + 0.5 * t.c7;
    s.c5 = t.c5 + 0.5;
    return s;
}

// A mode message with more data codewords than its layers hold is no mode ring (the
// margin of a small compact symbol can pass for a full-range one, and check words can
// match by chance); the search goes on as if it had not been read.
bool dataFitsLayers(const BarCode& barcode) { return barcode.dataCodewords <= barcode.C_w(); }

}  // namespace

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
    setTransform(PointF(-dk, -dk), PointF(dk, -dk), PointF(dk, dk), PointF(-dk, dk), c[0], c[1], c[2], c[3]);
    const Math::Transformation cornerMapping = sampling.mapping;
    if (nearestPixel) sampling.mapping = shiftedByHalfPixel(cornerMapping);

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
    Common::BitCyclicArray bits(4 * n);
    Common::BitCyclicArray* bitsView = &bits;
    for (float fraction : ringThresholds) {
        grayData2RawData(&samples, bitsView, fraction);
        if (AztecDecoder::processBullsEyeData(&barcode, &bits, false) && dataFitsLayers(barcode)) return true;
    }
    // No mode message: a compact ring may be a rune, whose ring is all there is.
    if (barcode.subtype == Compact)
        for (float fraction : ringThresholds) {
            grayData2RawData(&samples, bitsView, fraction);
            if (AztecDecoder::processRuneRing(&barcode, &bits)) return true;
        }
    return false;
}

void BarCodeReader::grayData2RawData(const std::vector<std::uint32_t>* samples, Common::BitCyclicArray*& bits,
                                     float fraction) {
    if (samples == nullptr || samples->empty() || bits == nullptr) return;
    const auto [lo, hi] = std::minmax_element(samples->begin(), samples->end());
    const double f = fraction;
    const double t = static_cast<double>(*lo) * (1.0 - f) + static_cast<double>(*hi) * f;
    // t lies between two unsigned samples, so it converts without overflow
    // (for fractions within 0 … 1; others are clamped).
    const std::uint32_t threshold =
        static_cast<std::uint32_t>(std::clamp(t, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
    for (std::size_t i = 0; i < samples->size(); ++i) bits->set(static_cast<int>(i), (*samples)[i] < threshold);
}

std::unique_ptr<GrayBuf> BarCodeReader::cutOut(std::int64_t left, std::int64_t top, std::int64_t width,
                                               std::int64_t height) const {
    auto image = std::make_unique<GrayBuf>();
    if (width <= 0 || height <= 0 || width > maxCutOutPixels || height > maxCutOutPixels ||
        width * height > maxCutOutPixels)
        return image;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    image->setSize(w, h);
    image->clear(255);
    if (!frameValid()) return image;
    // Copy the part that overlaps the frame; the rest reads 999999999 and keeps its
    // low byte 255.
    const std::int64_t fx0 = std::max<std::int64_t>(left, 0);
    const std::int64_t fx1 = std::min<std::int64_t>(left + width, frame.width());
    const std::int64_t fy0 = std::max<std::int64_t>(top, 0);
    const std::int64_t fy1 = std::min<std::int64_t>(top + height, frame.height());
    if (fx1 <= fx0 || fy1 <= fy0) return image;
    std::uint8_t* dst = image->getChannel()->pixels();
    for (std::int64_t y = fy0; y < fy1; ++y)
        std::memcpy(dst + pixelIndex(fx0 - left, y - top, w), frame.row(static_cast<int>(y)) + fx0,
                    static_cast<std::size_t>(fx1 - fx0));
    return image;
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
    const bool compact = barcode.subtype == Compact;
    const int e = compact ? 1 : (barcode.refLines() - 1) / 2 + 1;
    const int c = 32 * e;
    const int n = barcode.SS();
    const int o = (c - n) / 2 + 1;
    // The symbol must fit the sampled cells.
    if (n < 1 || o < 0 || n - 1 + o > c - 1) return nullptr;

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
    const std::unique_ptr<ModuleGrid> grid = readBitGrid(barcode);
    if (!grid) return nullptr;
    std::unique_ptr<std::vector<std::uint8_t>> result = AztecDecoder::readModules(barcode, grid.get());
    if (result && AztecDecoder::bugCounter == 0) return result;
    result = resampleFromBullsEye(*barcode, std::move(result));
    if (result) return result;
    return retrackWithBoundedFilters(*barcode);
}

// A fallback's reading: its module greys go to trialModules, where they wait until the
// fallback wins (then they trade places with moduleImage).
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::decodeTrial(BarCode& barcode) {
    if (!trialModules) trialModules = std::make_unique<GrayBuf>();
    const std::unique_ptr<ModuleGrid> modules = sampleGrid(barcode, *trialModules);
    if (!modules) return nullptr;
    return AztecDecoder::readModules(&barcode, modules.get());
}

namespace {

// The affine mapping closest to the bull's-eye corners (at module positions (±k, ±k)),
// with the origin at their mean. Its image coordinates are moved by half a pixel so that
// truncating them picks the pixel nearest to the point.
Math::Transformation affineFromCorners(const std::array<PointF, 4>& c, double k) {
    const PointF& tl = c[0];
    const PointF& tr = c[1];
    const PointF& br = c[2];
    const PointF& bl = c[3];
    Math::Transformation t;
    t.c0 = ((tr.x + br.x) - (tl.x + bl.x)) / (4.0 * k);
    t.c1 = ((bl.x + br.x) - (tl.x + tr.x)) / (4.0 * k);
    t.c2 = (tl.x + tr.x + br.x + bl.x) / 4.0 + 0.5;
    t.c3 = ((tr.y + br.y) - (tl.y + bl.y)) / (4.0 * k);
    t.c4 = ((bl.y + br.y) - (tl.y + tr.y)) / (4.0 * k);
    t.c5 = (tl.y + tr.y + br.y + bl.y) / 4.0 + 0.5;
    return t;
}

bool allFinite(const Math::Transformation& t) {
    for (double c : {t.c0, t.c1, t.c2, t.c3, t.c4, t.c5, t.c6, t.c7})
        if (!std::isfinite(c)) return false;
    return true;
}

// A retracked reading is one more chance for a garbled block to lie within reach of a
// wrong codeword; it must leave two check words beyond those its corrections used.
bool trustedAsRetracked(const BarCode& barcode) {
    return barcode.K() - std::int64_t{2} * AztecDecoder::bugCounter >= 2;
}

}  // namespace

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
    const Math::Transformation mapping = affineFromCorners(barcode.corners, barcode.subtype == Compact ? 3.0 : 5.0);
    if (!allFinite(mapping)) return result;

    const SamplingState first = snapshot(barcode);
    std::vector<Math::Transformation> mappings{mapping};
    if (!fromMapping) {
        const std::array<PointF, 4>& c = barcode.corners;
        setTransform(PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5), c[0], c[1], c[2], c[3]);
        mappings.push_back(shiftedByHalfPixel(sampling.mapping));
    }
    for (const Math::Transformation& m : mappings) {
        sampling.mapping = m;
        const PointF origin(m.c2, m.c5);
        if (fromMapping) {
            ReferenceGrid::crossingsFromMapping(barcode, sampling.mapping);
            barcode.referenceGrid[10][10] = origin;
        } else {
            grid.track(barcode, sampling, frame, origin, true, nullptr);
        }
        std::unique_ptr<std::vector<std::uint8_t>> second = decodeTrial(barcode);
        if (second && (!result || AztecDecoder::bugCounter < first.corrections)) {
            std::swap(moduleImage, trialModules);
            return second;
        }
        barcode = first.record;
    }
    restore(first, barcode);
    return result;
}

// Near the symbol's edge the phase filters' windows reach into the quiet zone, and inside
// it a data column can alternate almost as well as a reference line; both misplace
// crossings. When every reading failed, the grid is tracked once more from the bull's-eye
// mapping with every window moved along its line to end at the outermost modules, and
// corrections beyond half a module dropped once the mapping is fixed.
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::retrackWithBoundedFilters(BarCode& barcode) {
    if (barcode.subtype != FullRange || barcode.refLines() < 3 || barcode.refLines() > 9) return nullptr;
    // Modules from a filter line's centre to its last sample, and to the outermost modules.
    constexpr int lineReach = (ModuleSampler::phaseSamples - 1) / 2 / ModuleSampler::phasePeriod;
    const int outermostModule = (barcode.SS() - 1) / 2;
    const ReferenceGrid::FilterBounds bounds{std::max(0, outermostModule - lineReach), 0.5};

    const SamplingState failed = snapshot(barcode);
    const std::array<PointF, 4>& c = barcode.corners;
    setTransform(PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5), c[0], c[1], c[2], c[3]);
    grid.track(barcode, sampling, frame, barcode.center, false, &bounds);
    std::unique_ptr<std::vector<std::uint8_t>> result = decodeTrial(barcode);
    if (result && trustedAsRetracked(barcode)) {
        std::swap(moduleImage, trialModules);
        return result;
    }
    restore(failed, barcode);
    return nullptr;
}

}  // namespace Barcode
}  // namespace AztecCore
