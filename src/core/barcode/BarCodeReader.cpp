#include "core/barcode/BarCodeReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>

#include "core/barcode/ByteScan.h"
#include "core/image/GrayView.h"
#include "core/math/Basic.h"
#include "core/math/LeastSquares.h"
#include "core/math/LinearAlgebra.h"
#include "core/math/StraightLine.h"

// The sampling loops are bound by double-precision arithmetic. On x86-64 Linux
// they are built a second time for AVX2, and the loader picks the variant that
// the processor runs: vector and scalar instructions round alike and contraction
// is off, so both variants compute the same bits. ThreadSanitizer cannot run the
// loader's choice, which happens before it starts.
#if defined(__x86_64__) && defined(__linux__) && !defined(__ANDROID__) && !defined(__SANITIZE_THREAD__) && \
    !defined(KAV_THREAD_SANITIZER)
#define KAV_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define KAV_ALSO_FOR_AVX2
#endif

namespace AztecCore {
namespace Barcode {

using Image::GrayBuf;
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

// Largest cut-out the reader hands out; beyond it the geometry is garbage.
constexpr std::int64_t maxCutOutPixels = std::int64_t{1} << 26;

constexpr std::array<float, 11> ringThresholds = {0.5f, 0.45f, 0.55f, 0.4f, 0.6f, 0.3f,
                                                  0.7f, 0.2f,  0.8f,  0.1f, 0.9f};

constexpr int phaseLines = 19;       // offsets -1.8 … 1.8 modules in steps of 0.2
constexpr int phaseSamples = 81;     // 16 modules, 5 samples per module
constexpr int phasePeriod = 5;
// A phase-filter line sample beyond the frame. Short samples let the line
// filter work on eight of them at once; see alternationErrors.
constexpr std::int16_t outsideLineSample = std::numeric_limits<std::int16_t>::max();

}  // namespace

BarCodeReader::BarCodeReader() : moduleImage(std::make_unique<GrayBuf>()) {}

BarCodeReader::~BarCodeReader() = default;

// ---------------------------------------------------------------------------------------------
// Frame, candidate and binarisation

void BarCodeReader::setGray(GrayBuf* image) {
    gray = image ? std::make_shared<GrayBuf>(image) : std::make_shared<GrayBuf>();
}

void BarCodeReader::setGray(FrameHandle image) {
    gray = image ? std::move(image) : std::make_shared<GrayBuf>();
}

std::unique_ptr<std::vector<std::unique_ptr<BarCode>>> BarCodeReader::findBarcodeSimple() {
    auto list = std::make_unique<std::vector<std::unique_ptr<BarCode>>>();
    auto record = std::make_unique<BarCode>();
    if (gray) record->center = PointF(gray->getWidth() / 2.0, gray->getHeight() / 2.0);
    list->push_back(std::move(record));
    return list;
}

void BarCodeReader::doInitialPreprocessing(PointI) {}

void BarCodeReader::calcMonoParamsSimple(const FrameHandle& source, int x0, int y0, int x1, int y1,
                                         std::uint32_t& low, std::uint32_t& mid, std::uint32_t& high) {
    if (!source || !source->isValid()) return;
    const int w = source->getWidth();
    if (!clipWindow(x0, y0, x1, y1, w, source->getHeight())) return;
    const ByteScan::GreyRange range = ByteScan::greyRange(Image::GrayView::of(*source), x0, y0, x1, y1);
    const std::uint32_t minimum = range.minimum;
    const std::uint32_t maximum = range.maximum;
    mid = (maximum + minimum) >> 1;
    low = (mid + minimum) >> 1;
    high = (maximum + low) >> 1;
}

void BarCodeReader::calcMono(const FrameHandle& source, int x0, int y0, int x1, int y1, std::uint32_t low,
                             std::uint32_t mid, std::uint32_t high) {
    ensureMono();
    if (!source) return;
    const int w = source->getWidth();
    const int h = source->getHeight();
    if (mono->getWidth() != w || mono->getHeight() != h) mono->setSize(w, h);
    if (!source->isValid()) return;
    if (!clipWindow(x0, y0, x1, y1, w, h)) return;
    ByteScan::quantise(Image::GrayView::of(*source), x0, y0, x1, y1, {low, mid, high}, mono->getChannel()->pixels());
}

bool BarCodeReader::_isDark(int x, int y) const { return mono && mono->get(x, y) < 128; }

void BarCodeReader::ensureMono() {
    if (!mono) mono = std::make_shared<GrayBuf>();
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

void BarCodeReader::noteFill(const RegionFill::Area& area, const RegionFill::Tally& tally) {
    latestFill = {area, tally};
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
    return fill.labelRegions(Image::GrayView::of(*source), x0, y0, x1, y1, *labelImage);
}

// ---------------------------------------------------------------------------------------------
// Bull's-eye centre

void BarCodeReader::quantiseAround(PointI p, int r, const RegionFill::Area& window) {
    std::uint32_t low = 0;
    std::uint32_t mid = 128;
    std::uint32_t high = 255;
    const int q = r / 4;
    calcMonoParamsSimple(gray, saturate(std::int64_t{p.x} - q), saturate(std::int64_t{p.y} - q),
                         saturate(std::int64_t{p.x} + q), saturate(std::int64_t{p.y} + q), low, mid, high);
    calcMono(gray, window.left, window.top, window.right, window.bottom, low, mid, high);
}

PointF BarCodeReader::findSymbolCenter(BarCode*, PointI p) {
    if (!grayValid()) return PointF(0.0, 0.0);
    const int w = gray->getWidth();
    const int h = gray->getHeight();
    const int r = std::min((w - 1) / 6, (h - 1) / 6);
    RegionFill::Area area;
    area.left = clipWide(std::int64_t{p.x} - r, 0, w - 1);
    area.top = clipWide(std::int64_t{p.y} - r, 0, h - 1);
    area.right = clipWide(std::int64_t{p.x} + r, 0, w - 1);
    area.bottom = clipWide(std::int64_t{p.y} + r, 0, h - 1);
    quantiseAround(p, r, area);
    const FillKind kind = mono->get(p.x, p.y) > 127 ? FillKind::Light : FillKind::Dark;
    const RegionFill::Tally tally = fillOrNothing(kind, area, p);
    noteFill(area, tally);
    return tally.centroid();
}

PointF BarCodeReader::findSymbolCenter_noff(BarCode*, PointI p) {
    if (!grayValid()) return PointF(0.0, 0.0);
    const int w = gray->getWidth();
    const int h = gray->getHeight();
    const int r = std::min((w - 1) / 6, (h - 1) / 6);
    RegionFill::Area area;
    area.left = saturate(std::int64_t{p.x} - r);
    area.top = saturate(std::int64_t{p.y} - r);
    area.right = saturate(std::int64_t{p.x} + r);
    area.bottom = saturate(std::int64_t{p.y} + r);
    quantiseAround(p, r, area);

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
    noteFill(area, tally);
    return tally.centroid();
}

bool BarCodeReader::readBullsEye(BarCode* barcode, PointI start) {
    if (barcode == nullptr) return false;
    barcode->center = findSymbolCenter(barcode, start);
    if (!grayValid()) return false;
    ensureMono();
    // Fills change no pixel's class, so both forms share one scan.
    const EdgeScan scan = scanEdges(toCoordinate(barcode->center.x), toCoordinate(barcode->center.y));
    if (const auto ring = locateBullsEye(*barcode, true, scan)) {
        barcode->subtype = FullRange;
        return readLocatedBullsEye(barcode, *ring) || retryAsCompact(barcode, scan);
    }
    // The failed full-range fill must not leave ring marks for the compact
    // fine-tuning to fit: they would skew its sides.
    fill.undoLatestRingMarks(*mono);
    const auto ring = locateBullsEye(*barcode, false, scan);
    barcode->subtype = Compact;
    return ring && readLocatedBullsEye(barcode, *ring);
}

bool BarCodeReader::readLocatedBullsEye(BarCode* barcode, const RegionFill::Area& ring) {
    fitCorners(*barcode, ring);
    calcBullsEyeBB(barcode);
    for (double scale : {1.0, 1.1, 0.9})
        if (readBullsEyeData(barcode, scale)) return true;
    return readModeRingNearest(barcode);
}

// Truncating the mapped coordinates moves every single-pixel sample by half a
// pixel on average; with modules of three pixels that lands ring samples on the
// mixed pixels at module edges, and the orientation marks no longer match.
// After the specified readings failed, the ring is read once more with each
// sample taken from the pixel nearest to its position. When that fails too,
// the record and the mapping are left as the specified readings left them.
bool BarCodeReader::readModeRingNearest(BarCode* barcode) {
    const BarCode failed = *barcode;
    const Math::Transformation failedMapping = transformation;
    const PointF failedSample = samplePoint;
    const PointF failedImageSample = sampleImagePoint;
    for (double scale : {1.0, 1.1, 0.9})
        if (readModeRing(barcode, scale, true)) return true;
    *barcode = failed;
    transformation = failedMapping;
    samplePoint = failedSample;
    sampleImagePoint = failedImageSample;
    return false;
}

// The light margin around a small compact symbol can pass for the outer light
// ring of a full-range bull's-eye. When no full-range mode message is found,
// the compact form gets its chance; if it fails as well, the record and the
// binarised image return to the full-range outcome.
bool BarCodeReader::retryAsCompact(BarCode* barcode, const EdgeScan& scan) {
    const BarCode fullRangeOutcome = *barcode;
    RegionFill::RingMarks fullRangeMarks = fill.takeRingMarks();
    RegionFill::undoMarks(*mono, fullRangeMarks);
    if (const auto ring = locateBullsEye(*barcode, false, scan)) {
        barcode->subtype = Compact;
        if (readLocatedBullsEye(barcode, *ring)) return true;
    }
    fill.undoLatestRingMarks(*mono);
    RegionFill::redoMarks(*mono, fullRangeMarks);
    fill.keepRingMarks(std::move(fullRangeMarks));
    *barcode = fullRangeOutcome;
    return false;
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
    if (barcode == nullptr || !grayValid()) return false;
    const PointI centre(gray->getWidth() / 2, gray->getHeight() / 2);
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
    noteFill(area, ring);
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
// Sampling

void BarCodeReader::setTransform(PointF p1, PointF p2, PointF p3, PointF p4, PointF q1, PointF q2, PointF q3,
                                 PointF q4) {
    transformation = Math::LinearAlgebra::calc4PointsTransformation(p1, p2, p3, p4, q1, q2, q3, q4);
}

namespace {

// The current mapping and frame, held in locals so that the sampling loops keep
// them in registers. Every position is mapped as Transformation::transform maps
// it, operation for operation: x = ((c0·u + c1·v) + c2) / ((c6·u + c7·v) + 1).
// The loops below only compute the products of a coordinate once for all the
// positions that share it and swap the operands of single sums (a + b is
// b + a exactly), which leaves every rounding step as it was.
class Sampler {
public:
    Sampler(const Math::Transformation& t, const GrayBuf* frame) : t(t) {
        if (frame != nullptr && frame->isValid()) {
            pixels = frame->getChannel()->pixels();
            width = frame->getWidth();
            height = frame->getHeight();
            widthLimit = width;
            heightLimit = height;
        }
    }

    std::uint32_t operator()(double u, double v) const {
        return mapped(t.c0 * u, t.c1 * v, t.c3 * u, t.c4 * v, t.c6 * u, t.c7 * v);
    }

    // From the six products c0·u, c1·v, c3·u, c4·v, c6·u, c7·v.
    std::uint32_t mapped(double au, double bv, double du, double ev, double gu, double hv) const {
        const double den = gu + hv + 1.0;
        return pixelAtPoint((au + bv + t.c2) / den, (du + ev + t.c5) / den);
    }

    // The pixel at (toCoordinate(x), toCoordinate(y)), outsideValue beyond the
    // frame, with fewer tests: a coordinate truncates into 0 … size - 1 exactly
    // when it lies in (-1, size); NaN and the values toCoordinate sends outside
    // fail that test as well.
    std::uint32_t pixelAtPoint(double x, double y) const {
        if (!(x > -1.0 && x < widthLimit && y > -1.0 && y < heightLimit)) return GrayBuf::outsideValue;
        return pixels[pixelIndex(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width)];
    }

    // The pixel that pixelAtPoint(x, y) reads, as a column and a row; column -1
    // beyond the frame. Free of branches, so that loops over positions vectorise.
    void locate(double x, double y, std::int32_t& column, std::int32_t& row) const {
        const bool inside = (x > -1.0) & (x < widthLimit) & (y > -1.0) & (y < heightLimit);
        column = static_cast<std::int32_t>(inside ? x : -1.0);
        row = static_cast<std::int32_t>(inside ? y : 0.0);
    }

    std::uint32_t pixelAt(std::int32_t column, std::int32_t row) const {
        return column < 0 ? GrayBuf::outsideValue : pixels[pixelIndex(column, row, width)];
    }

    // Products of module-space coordinates w[i] with the three coefficients that
    // multiply u (c0, c3, c6) or v (c1, c4, c7).
    template <std::size_t N>
    struct Products {
        std::array<double, N> a, b, c;
    };

    template <std::size_t N>
    Products<N> products(const std::array<double, N>& w, bool ofU) const {
        const double ka = ofU ? t.c0 : t.c1;
        const double kb = ofU ? t.c3 : t.c4;
        const double kc = ofU ? t.c6 : t.c7;
        Products<N> p;
        for (std::size_t i = 0; i < N; ++i) {
            p.a[i] = ka * w[i];
            p.b[i] = kb * w[i];
            p.c[i] = kc * w[i];
        }
        return p;
    }

    // Locates the positions first … first + count - 1 of a run that shares one
    // coordinate, whose products are fa, fb, fc, and takes the other one's
    // from varying (the sums keep their operands: a + b is b + a exactly).
    template <std::size_t N>
    void locateRun(const Products<N>& varying, double fa, double fb, double fc, std::size_t first,
                   std::size_t count, std::int32_t* columns, std::int32_t* rows) const {
        for (std::size_t i = first; i < first + count; ++i) {
            const double den = varying.c[i] + fc + 1.0;
            locate((varying.a[i] + fa + t.c2) / den, (varying.b[i] + fb + t.c5) / den, columns[i - first],
                   rows[i - first]);
        }
    }

    // Samples first … first + count - 1 of a phase-filter line, outsideLineSample
    // beyond the frame: the positions first, the lookups after, so that the
    // first loop has no branches and runs several divisions at once. The line's
    // own coordinate is fixed (of u when fixedIsU) and the other one's products
    // come from varying.
    void line(const Products<phaseSamples>& varying, double fixed, bool fixedIsU, std::size_t first,
              std::size_t count, std::int16_t* out) const {
        std::array<std::int32_t, phaseSamples> columns;
        std::array<std::int32_t, phaseSamples> rows;
        count = std::min(count, phaseSamples - std::min<std::size_t>(first, phaseSamples));
        const double fa = (fixedIsU ? t.c0 : t.c1) * fixed;
        const double fb = (fixedIsU ? t.c3 : t.c4) * fixed;
        const double fc = (fixedIsU ? t.c6 : t.c7) * fixed;
        locateRun(varying, fa, fb, fc, first, count, columns.data(), rows.data());
        for (std::size_t i = 0; i < count; ++i)
            out[i] = columns[i] < 0 ? outsideLineSample : pixels[pixelIndex(columns[i], rows[i], width)];
    }

    // Mean of the five-sample crosses of the 16 × 16 modules of a cell, by rows,
    // into out[y][x].
    void cell(double offset, std::array<std::array<std::uint32_t, 16>, 16>& out) const {
        // Module coordinates k, k - offset and k + offset.
        std::array<std::array<double, 16>, 3> q;
        for (std::size_t k = 0; k < 16; ++k) {
            const double base = static_cast<double>(k);
            q[0][k] = base;
            q[1][k] = base - offset;
            q[2][k] = base + offset;
        }
        std::array<Products<16>, 3> us;
        std::array<Products<16>, 3> vs;
        for (std::size_t j = 0; j < 3; ++j) {
            us[j] = products(q[j], true);
            vs[j] = products(q[j], false);
        }
        // Per row of modules: the five positions of each module first, lookups after.
        constexpr std::size_t crossPoints = 5;
        const std::size_t crossU[crossPoints] = {0, 1, 2, 0, 0};
        const std::size_t crossV[crossPoints] = {0, 0, 0, 1, 2};
        std::array<std::int32_t, 16 * crossPoints> columns;
        std::array<std::int32_t, 16 * crossPoints> rows;
        for (std::size_t y = 0; y < 16; ++y) {
            for (std::size_t p = 0; p < crossPoints; ++p) {
                const Products<16>& pv = vs[crossV[p]];
                locateRun(us[crossU[p]], pv.a[y], pv.b[y], pv.c[y], 0, 16, &columns[p * 16], &rows[p * 16]);
            }
            for (std::size_t x = 0; x < 16; ++x) {
                std::uint32_t sum = 0;
                for (std::size_t p = 0; p < crossPoints; ++p) sum += pixelAt(columns[p * 16 + x], rows[p * 16 + x]);
                out[y][x] = sum / 5;
            }
        }
    }

private:
    const Math::Transformation t;
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    double widthLimit = 0.0;
    double heightLimit = 0.0;
};

// e / 5.0 for e = -40 … 40: the positions of a phase-filter line's samples.
std::array<double, 81> lineSteps() {
    std::array<double, 81> steps{};
    for (int e = -40; e <= 40; ++e) steps[static_cast<std::size_t>(e + 40)] = e / 5.0;
    return steps;
}

const std::array<double, 81>& phaseLineSteps() {
    static const std::array<double, 81> steps = lineSteps();
    return steps;
}

}  // namespace

std::uint32_t BarCodeReader::getPixel(double u, double v) {
    samplePoint = PointF(u, v);
    transformation.transform(&samplePoint, &sampleImagePoint);
    if (!gray) return GrayBuf::outsideValue;
    return gray->get(toCoordinate(sampleImagePoint.x), toCoordinate(sampleImagePoint.y));
}

std::uint32_t BarCodeReader::moduleMean(double u, double v, double offset) {
    const Sampler sample(transformation, gray.get());
    std::uint32_t sum = sample(u, v);
    sum += sample(u - offset, v);
    sum += sample(u + offset, v);
    sum += sample(u, v - offset);
    sum += getPixel(u, v + offset);  // the last sample stays in the scratch points
    return sum / 5;
}

std::uint32_t BarCodeReader::getModule(double u, double v) { return moduleMean(u, v, 0.25); }

std::uint32_t BarCodeReader::getModuleCompact(double u, double v) { return moduleMean(u, v, 0.1); }

bool BarCodeReader::readBullsEyeData(BarCode* barcode, double scale) { return readModeRing(barcode, scale, false); }

namespace {

// The mapping followed by a shift of half a pixel in x and y, so that
// truncating its results picks the pixel nearest to the mapped point.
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

// A mode message that gives more data codewords than its layers hold comes
// from something other than a mode ring (the light margin of a small compact
// symbol passes for a full-range ring, and its check words can be matched by
// chance): its data can never be read, so the search goes on as if it had
// not been read.
bool dataFitsLayers(const BarCode& barcode) { return barcode.dataCodewords <= barcode.C_w(); }

}  // namespace

bool BarCodeReader::readModeRing(BarCode* barcode, double scale, bool nearestPixel) {
    if (barcode == nullptr) return false;
    int n;
    int h;
    int k;
    if (barcode->subtype == Compact) {
        n = 10;
        h = 5;
        k = 3;
    } else if (barcode->subtype == FullRange) {
        n = 14;
        h = 7;
        k = 5;
    } else {
        return false;
    }
    const double dk = k;
    const std::array<PointF, 4>& c = barcode->corners;
    setTransform(PointF(-dk, -dk), PointF(dk, -dk), PointF(dk, dk), PointF(-dk, dk), c[0], c[1], c[2], c[3]);
    const Math::Transformation cornerMapping = transformation;
    if (nearestPixel) transformation = shiftedByHalfPixel(cornerMapping);

    std::vector<std::uint32_t>& samples = ringSamples;
    samples.resize(static_cast<std::size_t>(4 * n));
    const double far = h * scale;
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) samples[at++] = getPixel(static_cast<double>(i - h) * scale, -far);
    for (int j = 0; j < n; ++j) samples[at++] = getPixel(far, static_cast<double>(j - h) * scale);
    for (int m = 0; m < n; ++m) samples[at++] = getPixel(static_cast<double>(h - m) * scale, far);
    for (int l = 0; l < n; ++l) samples[at++] = getPixel(-far, static_cast<double>(h - l) * scale);

    // The grid stages build on the corner mapping itself.
    transformation = cornerMapping;
    Common::BitCyclicArray bits(4 * n);
    Common::BitCyclicArray* bitsView = &bits;
    for (float fraction : ringThresholds) {
        grayData2RawData(&samples, bitsView, fraction);
        if (AztecDecoder::processBullsEyeData(barcode, &bits, false) && dataFitsLayers(*barcode)) return true;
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
    for (std::size_t i = 0; i < samples->size(); ++i)
        bits->set(static_cast<int>(i), (*samples)[i] < threshold);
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
    if (!grayValid()) return image;
    // Copy the part that overlaps the frame; the rest reads 999999999 and keeps
    // its low byte 255.
    const std::int64_t fx0 = std::max<std::int64_t>(left, 0);
    const std::int64_t fx1 = std::min<std::int64_t>(left + width, gray->getWidth());
    const std::int64_t fy0 = std::max<std::int64_t>(top, 0);
    const std::int64_t fy1 = std::min<std::int64_t>(top + height, gray->getHeight());
    if (fx1 <= fx0 || fy1 <= fy0) return image;
    const std::uint8_t* src = gray->getChannel()->pixels();
    std::uint8_t* dst = image->getChannel()->pixels();
    for (std::int64_t y = fy0; y < fy1; ++y)
        std::memcpy(dst + pixelIndex(fx0 - left, y - top, w), src + pixelIndex(fx0, y, gray->getWidth()),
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
    const PointF& tl = barcode->corners[0];
    const PointF& tr = barcode->corners[1];
    const PointF& br = barcode->corners[2];
    const PointF& bl = barcode->corners[3];
    const double mx = ((br.x - bl.x) + (tr.x - tl.x)) / 2 / 10;
    const double my = ((br.y - tr.y) + (bl.y - tl.y)) / 2 / 10;
    const std::int64_t width = toCoordinate(100 * mx);
    const std::int64_t height = toCoordinate(100 * my);
    const std::int64_t x0 = toCoordinate(barcode->center.x - 50 * mx);
    const std::int64_t y0 = toCoordinate(barcode->center.y - 50 * my);
    return cutOut(x0, y0, width, height);
}

// ---------------------------------------------------------------------------------------------
// Reference grid

int BarCodeReader::processPhaseFilter2(std::vector<std::int32_t>* samples, int period) {
    if (samples == nullptr) return -1;
    std::vector<std::int32_t>& s = *samples;
    std::int64_t lo = 255;
    std::int64_t hi = 0;
    for (std::int32_t v : s) {
        lo = std::min<std::int64_t>(lo, v);
        hi = std::max<std::int64_t>(hi, v);
    }
    const std::int64_t mid = (lo + hi) / 2;
    if (hi - mid < 16 || mid - lo < 16) return -1;
    for (std::int32_t& v : s)
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(mid));
    if (period <= 0) return 999999999;
    const std::size_t n = s.size();
    const std::size_t p = static_cast<std::size_t>(period);
    int best = std::numeric_limits<int>::max();
    for (std::size_t q = 0; q < p; ++q) {
        int errors = 0;
        if (q < n) {
            bool expected = s[q] < 0;
            for (std::size_t idx = q + p; idx < n; idx += p) {
                expected = !expected;
                if ((s[idx] < 0) != expected) ++errors;
            }
        }
        best = std::min(best, errors);
    }
    return best;
}

int BarCodeReader::analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength) {
    if (scores == nullptr || scores->size() < 2) return 0;
    std::vector<std::int32_t>& e = *scores;
    std::int64_t lo = e[0];
    std::int64_t hi = e[0];
    for (std::size_t i = 1; i < e.size(); ++i) {
        if (e[i] < 0) continue;
        lo = std::min<std::int64_t>(lo, e[i]);
        hi = std::max<std::int64_t>(hi, e[i]);
    }
    const std::int64_t limit = lo + (hi - lo) / 5;
    for (std::int32_t& v : e) v = (v < 0 || v > limit) ? -1 : saturate(hi - v);

    float bestQuality = 0.0f;
    int best = 0;
    auto judge = [&](std::size_t start, std::size_t length, std::int64_t sum) {
        float r = runLength == 0 ? 0.0f : static_cast<float>(length) / static_cast<float>(runLength);
        if (r > 1.0f) r = 1.0f / r;
        const float quality = static_cast<float>(sum) / static_cast<float>(length) * r;
        if (quality > bestQuality) {
            bestQuality = quality;
            best = static_cast<int>(start + length / 2);
        }
    };
    std::size_t start = 0;
    std::size_t length = 0;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] >= 0) {
            if (length == 0) start = i;
            ++length;
            sum += e[i];
        } else if (length > 0) {
            judge(start, length, sum);
            length = 0;
            sum = 0;
        }
    }
    if (length > 0) judge(start, length, sum);
    return best;
}

namespace {

// 1 where sample i of a phase-filter line lies in an odd period (i / 5 odd).
constexpr std::array<std::int16_t, phaseSamples> oddPeriods() {
    std::array<std::int16_t, phaseSamples> odd{};
    for (int i = 0; i < phaseSamples; ++i)
        odd[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i / phasePeriod) % 2);
    return odd;
}

// v[i] += v[i + Half] for i < Half.
template <std::size_t Half>
void foldHalves(std::int16_t* v) {
    for (std::size_t i = 0; i < Half; ++i) v[i] = static_cast<std::int16_t>(v[i] + v[i + Half]);
}

// processPhaseFilter2 on one phase-filter line with period 5, without writing
// the centred samples back: a centred sample is negative exactly when the
// sample lies below mid. Samples beyond the frame are outsideLineSample here
// instead of 999999999; the result is the same. With any of them present, hi
// is that value either way and mid lies more than 16 above every pixel (at
// most 255) and more than 16 below hi, so that pixels lie below mid and the
// samples beyond the frame do not, as they did.
int alternationErrors(const std::int16_t* samples) {
    std::int16_t lo = 255;
    std::int16_t hi = 0;
    for (int i = 0; i < phaseSamples; ++i) {
        lo = std::min(lo, samples[i]);
        hi = std::max(hi, samples[i]);
    }
    const int mid32 = (lo + hi) / 2;
    if (hi - mid32 < 16 || mid32 - lo < 16) return -1;
    const auto mid = static_cast<std::int16_t>(mid32);  // lies between lo and hi
    // Phase q expects its k-th sample on the side of its first one for even k
    // and on the other side for odd k; k = i / 5 for sample i. So an error is a
    // sample whose side, flipped for odd k, differs from the first one's. The
    // flipped sides are padded with zeros to whole periods.
    static constexpr std::array<std::int16_t, phaseSamples> odd = oddPeriods();
    constexpr std::size_t periods = (phaseSamples + phasePeriod - 1) / phasePeriod;
    static_assert(periods == 17, "the folds below add up periods 1 … 16");
    std::array<std::int16_t, periods * phasePeriod> flippedSide{};
    for (std::size_t i = 0; i < odd.size(); ++i)
        flippedSide[i] = static_cast<std::int16_t>((samples[i] < mid ? 1 : 0) ^ odd[i]);
    // The counts of periods 1 … 16, folded onto period 1 by halves: every fold
    // adds entries a multiple of 5 apart, so each phase keeps to its own.
    std::int16_t* later = flippedSide.data() + phasePeriod;
    foldHalves<40>(later);
    foldHalves<20>(later);
    foldHalves<10>(later);
    foldHalves<5>(later);
    int best = std::numeric_limits<int>::max();
    for (std::size_t q = 0; q < phasePeriod; ++q) {
        const int count = (phaseSamples - 1 - static_cast<int>(q)) / phasePeriod;  // samples after the first
        const int errors = samples[q] < mid ? count - later[q] : later[q];
        best = std::min(best, errors);
    }
    return best;
}

}  // namespace

// The 19 lines of 81 samples of a phase filter at (u, v), line after line:
// u + d/5 fixed (vertical) or v + d/5 fixed, d = -9 … 9, the samples at
// e/5 along the line, e = -40 … 40. The middle 19 samples of a horizontal
// line lie where the vertical lines cross it, and the vertical lines sampled
// those positions through the very same operations; given the vertical lines,
// the horizontal ones take these samples from them.
KAV_ALSO_FOR_AVX2 void BarCodeReader::samplePhaseLines(int u, int v, bool vertical, std::int16_t* lines,
                                                       const std::int16_t* verticalLines) {
    const Sampler sample(transformation, gray.get());
    const std::array<double, phaseSamples>& steps = phaseLineSteps();
    std::array<double, phaseSamples> along{};  // the other coordinate at every sample
    for (std::size_t i = 0; i < along.size(); ++i) along[i] = (vertical ? v : u) + steps[i];
    const auto varying = sample.products(along, !vertical);
    constexpr std::size_t crossed = phaseLines;
    constexpr std::size_t outer = (phaseSamples - crossed) / 2;
    for (int d = -9; d <= 9; ++d) {
        const double fixed = (vertical ? u : v) + d / 5.0;
        std::int16_t* out = lines + static_cast<std::size_t>(d + 9) * phaseSamples;
        if (vertical || verticalLines == nullptr) {
            sample.line(varying, fixed, vertical, 0, phaseSamples, out);
        } else {
            sample.line(varying, fixed, false, 0, outer, out);
            sample.line(varying, fixed, false, outer + crossed, outer, out + outer + crossed);
            for (int e = -9; e <= 9; ++e)
                out[static_cast<std::size_t>(40 + e)] =
                    verticalLines[static_cast<std::size_t>(e + 9) * phaseSamples + static_cast<std::size_t>(40 + d)];
        }
    }
}

KAV_ALSO_FOR_AVX2 double BarCodeReader::phaseFromLines(int u, int v, bool vertical, const std::int16_t* lines) {
    phaseErrors.resize(phaseLines);
    for (std::size_t l = 0; l < phaseErrors.size(); ++l) phaseErrors[l] = alternationErrors(lines + l * phaseSamples);
    // The scratch points hold the last sample, as single-pixel sampling leaves them.
    samplePoint = vertical ? PointF(u + 9 / 5.0, v + 40 / 5.0) : PointF(u + 40 / 5.0, v + 9 / 5.0);
    transformation.transform(&samplePoint, &sampleImagePoint);
    const int best = analizePhaseFilter(&phaseErrors, phasePeriod);
    return (vertical ? u : v) + (best - 9) / 5.0;
}

double BarCodeReader::phaseFilter(int u, int v, bool vertical) {
    phaseLine.resize(phaseLines * phaseSamples);
    samplePhaseLines(u, v, vertical, phaseLine.data(), nullptr);
    return phaseFromLines(u, v, vertical, phaseLine.data());
}

double BarCodeReader::calcVPhaseFilter(int u, int v) { return phaseFilter(u, v, true); }

double BarCodeReader::calcHPhaseFilter(int u, int v) { return phaseFilter(u, v, false); }

void BarCodeReader::findReferenceModule(int u, int v, bool refine, PointF& out) {
    PointF position(u, v);
    if (refine) {
        // calcVPhaseFilter, then calcHPhaseFilter, sharing the samples where their lines cross.
        constexpr std::size_t lineSamples = phaseLines * phaseSamples;
        phaseLine.resize(2 * lineSamples);
        std::int16_t* verticalLines = phaseLine.data();
        std::int16_t* horizontalLines = verticalLines + lineSamples;
        samplePhaseLines(u, v, true, verticalLines, nullptr);
        const double refinedU = phaseFromLines(u, v, true, verticalLines);
        samplePhaseLines(u, v, false, horizontalLines, verticalLines);
        const double refinedV = phaseFromLines(u, v, false, horizontalLines);
        position = PointF(refinedU, refinedV);
    }
    transformation.transform(&position, &out);
}

struct BarCodeReader::FilterBounds {
    // Each window is moved along its own line so that it stays within this many
    // modules of the centre.
    int windowReach;
    // Once the mapping is fixed, a correction larger than this many modules is dropped.
    double largestCorrection;
};

void BarCodeReader::findBoundedReferenceModule(int u, int v, const FilterBounds& bounds, bool mappingFixed,
                                               PointF& out) {
    const int reach = bounds.windowReach;
    double refinedU = calcVPhaseFilter(u, std::clamp(v, -reach, reach));
    double refinedV = calcHPhaseFilter(std::clamp(u, -reach, reach), v);
    if (mappingFixed && std::fabs(refinedU - u) > bounds.largestCorrection) refinedU = u;
    if (mappingFixed && std::fabs(refinedV - v) > bounds.largestCorrection) refinedV = v;
    const PointF position(refinedU, refinedV);
    transformation.transform(&position, &out);
}

namespace {

bool gridIndex(int i) { return i >= 0 && i < 20; }

}  // namespace

void BarCodeReader::findReferenceGridCell(BarCode* barcode, int ix, int iy, int dx, int dy) {
    if (barcode == nullptr) return;
    if (!gridIndex(ix) || !gridIndex(iy) || !gridIndex(ix + 1) || !gridIndex(iy + 1) || !gridIndex(ix + dx) ||
        !gridIndex(iy + dy))
        return;
    auto& g = barcode->referenceGrid;
    const Math::Transformation cell = Math::LinearAlgebra::calc4PointsTransformation(
        PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16), g[ix][iy], g[ix + 1][iy], g[ix + 1][iy + 1],
        g[ix][iy + 1]);
    const PointF source(16.0 * dx, 16.0 * dy);
    cell.transform(&source, &g[ix + dx][iy + dy]);
}

// The 3 x 3 crossings around the centre straight from the current (bull's-eye) mapping.
void BarCodeReader::fillCrossingsFromMapping(BarCode* barcode) {
    auto& g = barcode->referenceGrid;
    g[10][10] = barcode->center;
    findReferenceModule(0, -16, false, g[10][9]);
    findReferenceModule(0, 16, false, g[10][11]);
    findReferenceModule(-16, 0, false, g[9][10]);
    findReferenceModule(16, 0, false, g[11][10]);
    findReferenceModule(-16, -16, false, g[9][9]);
    findReferenceModule(16, -16, false, g[11][9]);
    findReferenceModule(16, 16, false, g[11][11]);
    findReferenceModule(-16, 16, false, g[9][11]);
}

bool BarCodeReader::findReferenceGridCompact(BarCode* barcode) {
    if (barcode == nullptr) return false;
    fillCrossingsFromMapping(barcode);
    return true;
}

bool BarCodeReader::findReferenceGridFullrange(BarCode* barcode) {
    if (barcode == nullptr) return false;
    gridCalls = static_cast<std::int32_t>(static_cast<std::uint32_t>(gridCalls) + 1u);
    const int lines = barcode->refLines();
    if (lines < 1 || lines > 9) return false;  // no symbol has such a grid
    // With a single reference line there is nothing to measure against; the
    // crossings around the centre come from the bull's-eye mapping instead.
    if (lines == 1) {
        fillCrossingsFromMapping(barcode);
        return true;
    }
    trackFullRangeGrid(barcode, barcode->center, gridCalls % 2 != 0, false, nullptr);
    return true;
}

// Steps of the full-range grid after the count: the centre, the four crossings
// that fix the mapping (diagonal or axis ones), the measured block and the
// extrapolated ring around it. The specified order takes the two upper-right
// crossings of the ring from the cell right of the measured block, whose own
// right crossings are extrapolated already, so their errors compound; with
// measuredCornerCell they come from the measured upper-right cell instead, as
// the other three corners of the ring do.
// With bounds, the crossings are measured by findBoundedReferenceModule; corrections are
// limited only once the four crossings have fixed the mapping.
void BarCodeReader::trackFullRangeGrid(BarCode* barcode, PointF centre, bool diagonal, bool measuredCornerCell,
                                       const FilterBounds* bounds) {
    const int lines = barcode->refLines();
    const bool refine = lines > 1;
    const int n = lines / 2;
    auto& g = barcode->referenceGrid;
    g[10][10] = centre;
    auto measure = [&](int u, int v, bool mappingFixed, PointF& out) {
        if (refine && bounds != nullptr)
            findBoundedReferenceModule(u, v, *bounds, mappingFixed, out);
        else
            findReferenceModule(u, v, refine, out);
    };

    if (diagonal) {
        measure(-16, -16, false, g[9][9]);
        measure(16, -16, false, g[11][9]);
        measure(16, 16, false, g[11][11]);
        measure(-16, 16, false, g[9][11]);
        setTransform(PointF(-16, -16), PointF(16, -16), PointF(16, 16), PointF(-16, 16), g[9][9], g[11][9],
                     g[11][11], g[9][11]);
    } else {
        measure(0, -16, false, g[10][9]);
        measure(0, 16, false, g[10][11]);
        measure(-16, 0, false, g[9][10]);
        measure(16, 0, false, g[11][10]);
        setTransform(PointF(0, -16), PointF(16, 0), PointF(0, 16), PointF(-16, 0), g[10][9], g[11][10], g[10][11],
                     g[9][10]);
    }

    for (int j = -n; j <= n; ++j)
        for (int i = -n; i <= n; ++i)
            if (i != 0 || j != 0) measure(16 * i, 16 * j, true, g[10 + i][10 + j]);

    for (int k = -n; k <= n - 1; ++k) {
        findReferenceGridCell(barcode, 10 - n, 10 + k, -1, 0);
        findReferenceGridCell(barcode, 9 + n, 10 + k, 2, 0);
        findReferenceGridCell(barcode, 10 + k, 10 - n, 0, -1);
        findReferenceGridCell(barcode, 10 + k, 9 + n, 0, 2);
    }
    findReferenceGridCell(barcode, 10 - n, 9 + n, -1, 1);
    findReferenceGridCell(barcode, 10 - n, 9 + n, -1, 2);
    findReferenceGridCell(barcode, 9 + n, 9 + n, 2, 1);
    findReferenceGridCell(barcode, 9 + n, 9 + n, 2, 2);
    findReferenceGridCell(barcode, 10 - n, 10 - n, -1, -1);
    if (measuredCornerCell) {
        findReferenceGridCell(barcode, 9 + n, 10 - n, 1, -1);
        findReferenceGridCell(barcode, 9 + n, 10 - n, 2, -1);
    } else {
        findReferenceGridCell(barcode, 10 + n, 10 - n, 0, -1);
        findReferenceGridCell(barcode, 10 + n, 10 - n, 1, -1);
    }
    findReferenceGridCell(barcode, 9 + n, 9 + n, 1, 2);
}

// ---------------------------------------------------------------------------------------------
// Data grid

KAV_ALSO_FOR_AVX2 void BarCodeReader::readDataFromGridCell(BarCode* barcode, int ix, int iy, GreyGrid* grey, int ox,
                                                           int oy) {
    if (barcode == nullptr || grey == nullptr) return;
    if (!gridIndex(ix) || !gridIndex(iy) || !gridIndex(ix + 1) || !gridIndex(iy + 1)) return;
    const auto& g = barcode->referenceGrid;
    setTransform(PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16), g[ix][iy], g[ix + 1][iy],
                 g[ix + 1][iy + 1], g[ix][iy + 1]);
    const double offset = barcode->subtype == Compact ? 0.1 : 0.25;
    std::array<std::array<std::uint32_t, 16>, 16> means;
    Sampler(transformation, gray.get()).cell(offset, means);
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
    // The scratch points hold the cell's last sample, as module sampling leaves them.
    samplePoint = PointF(15.0, 15.0 + offset);
    transformation.transform(&samplePoint, &sampleImagePoint);
}

bool BarCodeReader::_isModuleDark(const GreyGrid* grey, int a, int b) const {
    if (grey == nullptr || grey->empty()) return false;
    const int cols = static_cast<int>(grey->size());
    const int rows = static_cast<int>((*grey)[0].size());
    if (a < 0 || a >= cols || b < 0 || static_cast<std::size_t>(b) >= (*grey)[static_cast<std::size_t>(a)].size())
        return false;
    int x0 = a - 2;
    int x1 = a + 2;
    int y0 = b - 2;
    int y1 = b + 2;
    if (x0 < 0) {
        x0 = 0;
        x1 = 7;
    }
    if (y0 < 0) {
        y0 = 0;
        y1 = 7;
    }
    if (x1 >= cols) {
        x1 = cols - 1;
        x0 = x1 - 7;
    }
    if (y1 >= rows) {
        y1 = rows - 1;
        y0 = y1 - 7;
    }
    // Grids narrower than the window: keep it inside.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    const std::uint32_t value = (*grey)[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    std::uint32_t lo = value;
    std::uint32_t hi = value;
    for (int x = x0; x < x1; ++x) {
        const std::vector<std::uint32_t>& column = (*grey)[static_cast<std::size_t>(x)];
        const int end = std::min(y1, static_cast<int>(column.size()));
        for (int y = y0; y < end; ++y) {
            lo = std::min(lo, column[static_cast<std::size_t>(y)]);
            hi = std::max(hi, column[static_cast<std::size_t>(y)]);
        }
    }
    return value < ((lo + hi) >> 1);
}

// For every column x and row b with 2 <= b < rows - 2, the smallest and largest
// of grey[x][b - 2 … b + 1]: the column strip of an interior module's window.
void BarCodeReader::stripExtremes(const GreyGrid& grey) {
    const std::size_t cols = grey.size();
    const std::size_t rows = cols == 0 ? 0 : grey[0].size();
    stripLow.assign(cols * rows, 0);
    stripHigh.assign(cols * rows, 0);
    for (std::size_t x = 0; x < cols; ++x) {
        const std::vector<std::uint32_t>& column = grey[x];
        if (column.size() != rows) continue;
        const std::uint32_t* c = column.data();
        std::uint32_t* low = &stripLow[x * rows];
        std::uint32_t* high = &stripHigh[x * rows];
        for (std::size_t b = 2; b + 2 < rows; ++b) {
            low[b] = std::min(std::min(c[b - 2], c[b - 1]), std::min(c[b], c[b + 1]));
            high[b] = std::max(std::max(c[b - 2], c[b - 1]), std::max(c[b], c[b + 1]));
        }
    }
}

// _isModuleDark, with the 4 × 4 window of an interior module taken from the
// column strips (the minimum and maximum do not depend on the order of visits).
bool BarCodeReader::moduleDark(const GreyGrid& grey, int a, int b) const {
    const int cols = static_cast<int>(grey.size());
    const int rows = cols == 0 ? 0 : static_cast<int>(grey[0].size());
    const bool interior = a - 2 >= 0 && a + 2 < cols && b - 2 >= 0 && b + 2 < rows &&
                          stripLow.size() == static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    if (!interior) return _isModuleDark(&grey, a, b);
    const std::size_t r = static_cast<std::size_t>(rows);
    const std::uint32_t value = grey[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
    std::uint32_t lo = value;
    std::uint32_t hi = value;
    for (int x = a - 2; x <= a + 1; ++x) {
        const std::size_t at = static_cast<std::size_t>(x) * r + static_cast<std::size_t>(b);
        lo = std::min(lo, stripLow[at]);
        hi = std::max(hi, stripHigh[at]);
    }
    return value < ((lo + hi) >> 1);
}

// moduleDark for the modules (a, first … first + count - 1), into out[0 … count - 1];
// a run of interior modules reads the grey column and the four strips directly.
void BarCodeReader::darkModulesOfColumn(const GreyGrid& grey, int a, int first, int count,
                                        std::vector<bool>& out) const {
    const int cols = static_cast<int>(grey.size());
    const int rows = cols == 0 ? 0 : static_cast<int>(grey[0].size());
    const bool interior = count > 0 && a - 2 >= 0 && a + 2 < cols && first - 2 >= 0 &&
                          std::int64_t{first} + count + 1 < rows &&
                          grey[static_cast<std::size_t>(a)].size() == static_cast<std::size_t>(rows) &&
                          stripLow.size() == static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    if (!interior) {
        for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = moduleDark(grey, a, first + i);
        return;
    }
    const std::size_t r = static_cast<std::size_t>(rows);
    const std::size_t at = static_cast<std::size_t>(a - 2) * r + static_cast<std::size_t>(first);
    const std::uint32_t* value = grey[static_cast<std::size_t>(a)].data() + first;
    const std::uint32_t* low = &stripLow[at];
    const std::uint32_t* high = &stripHigh[at];
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const std::uint32_t lo =
            std::min(std::min(value[i], std::min(low[i], low[i + r])), std::min(low[i + 2 * r], low[i + 3 * r]));
        const std::uint32_t hi = std::max(std::max(value[i], std::max(high[i], high[i + r])),
                                          std::max(high[i + 2 * r], high[i + 3 * r]));
        out[i] = value[i] < ((lo + hi) >> 1);
    }
}

std::unique_ptr<ModuleGrid> BarCodeReader::readBitGrid(BarCode* barcode) {
    if (barcode == nullptr) return nullptr;
    const bool compact = barcode->subtype == Compact;
    const bool located = compact ? findReferenceGridCompact(barcode) : findReferenceGridFullrange(barcode);
    if (!located) return nullptr;
    return sampleGrid(barcode);
}

// Samples every cell of the record's reference grid and decides each module.
std::unique_ptr<ModuleGrid> BarCodeReader::sampleGrid(BarCode* barcode) {
    const bool compact = barcode->subtype == Compact;
    const int e = compact ? 1 : (barcode->refLines() - 1) / 2 + 1;
    const int c = 32 * e;
    const int n = barcode->SS();
    const int o = (c - n) / 2 + 1;
    // The symbol must fit the sampled cells.
    if (n < 1 || o < 0 || n - 1 + o > c - 1) return nullptr;

    GreyGrid& grey = greyGrid;
    grey.resize(static_cast<std::size_t>(c));
    for (auto& column : grey) column.assign(static_cast<std::size_t>(c), 0);
    for (int i = -e; i <= e - 1; ++i)
        for (int j = -e; j <= e - 1; ++j) readDataFromGridCell(barcode, 10 + j, 10 + i, &grey, 16 * (e + j), 16 * (e + i));

    moduleImage->setSize(n, n);
    moduleImage->clear(255);
    auto grid = std::make_unique<ModuleGrid>(static_cast<std::size_t>(n), std::vector<bool>(static_cast<std::size_t>(n)));
    stripExtremes(grey);
    // Column by column, as the grey grid and the strips are laid out.
    for (int x = 0; x < n; ++x) {
        darkModulesOfColumn(grey, x + o, o, n, (*grid)[static_cast<std::size_t>(x)]);
        const std::vector<std::uint32_t>& greyColumn = grey[static_cast<std::size_t>(x + o)];
        for (int y = 0; y < n; ++y) moduleImage->set(x, y, greyColumn[static_cast<std::size_t>(y + o)]);
    }
    return grid;
}

std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::readModules(BarCode* barcode) {
    const std::unique_ptr<ModuleGrid> grid = readBitGrid(barcode);
    if (!grid) return nullptr;
    std::unique_ptr<std::vector<std::uint8_t>> result = AztecDecoder::readModules(barcode, grid.get());
    if (result && AztecDecoder::bugCounter == 0) return result;
    result = resampleFromBullsEye(barcode, std::move(result));
    if (result) return result;
    return retrackWithBoundedFilters(barcode);
}

namespace {

// The affine mapping closest to the bull's-eye corners (at module positions
// (±k, ±k)), with the origin at their mean. Its image coordinates are moved by
// half a pixel so that truncating them picks the pixel nearest to the point
// (pixel i spans i - 0.5 … i + 0.5 in the coordinates the corners are given in).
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

}  // namespace

BarCodeReader::DataReading BarCodeReader::keepDataReading(const BarCode& barcode) const {
    return {barcode, GrayBuf(*moduleImage), transformation, samplePoint, sampleImagePoint, AztecDecoder::bugCounter};
}

void BarCodeReader::restoreDataReading(const DataReading& reading, BarCode& barcode) {
    barcode = reading.record;
    *moduleImage = reading.modules;
    transformation = reading.mapping;
    samplePoint = reading.sample;
    sampleImagePoint = reading.imageSample;
    AztecDecoder::bugCounter = reading.corrections;
}

// Symbols whose grid comes straight from the bull's-eye mapping (compact ones
// and full-range ones with a single reference line) extrapolate the four
// corners of the bull's-eye to the whole symbol. Small errors of those corners
// become a spurious perspective that grows with the distance from the centre,
// and truncating the mapped coordinates shifts every sample by half a pixel on
// average; on small modules both together misplace the outer layers. Full-range
// symbols with more reference lines start their grid search from the same
// mapping, whose error at the first crossings can exceed the phase filters'
// reach; and their centre is the centroid of the first fill, which lies modules
// away from the central module when the search started off it.
// When the specified reading fails or needs corrections, the symbol is sampled
// once more from the affine mapping of the corners with nearest-pixel sampling
// (full-range: then also from the corner mapping), the centre placed where the
// mapping puts it; such a reading is taken only when it decodes with fewer
// corrections.
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::resampleFromBullsEye(
    BarCode* barcode, std::unique_ptr<std::vector<std::uint8_t>> result) {
    const bool fromMapping = barcode->subtype == Compact || barcode->refLines() == 1;
    if (!fromMapping && !(barcode->subtype == FullRange && barcode->refLines() > 1 && barcode->refLines() <= 9))
        return result;
    const Math::Transformation mapping =
        affineFromCorners(barcode->corners, barcode->subtype == Compact ? 3.0 : 5.0);
    if (!allFinite(mapping)) return result;

    const DataReading first = keepDataReading(*barcode);

    std::vector<Math::Transformation> mappings{mapping};
    if (!fromMapping) {
        // The tracked grid corrects a perspective that the affine start lacks;
        // the corner mapping itself, sampled at the nearest pixel, is the second start.
        const std::array<PointF, 4>& c = barcode->corners;
        setTransform(PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5), c[0], c[1], c[2], c[3]);
        mappings.push_back(shiftedByHalfPixel(transformation));
    }
    for (const Math::Transformation& m : mappings) {
        transformation = m;
        const PointF origin(m.c2, m.c5);
        if (fromMapping) {
            fillCrossingsFromMapping(barcode);
            barcode->referenceGrid[10][10] = origin;
        } else {
            trackFullRangeGrid(barcode, origin, gridCalls % 2 != 0, true, nullptr);
        }
        std::unique_ptr<std::vector<std::uint8_t>> second;
        if (const std::unique_ptr<ModuleGrid> grid = sampleGrid(barcode))
            second = AztecDecoder::readModules(barcode, grid.get());
        if (second && (!result || AztecDecoder::bugCounter < first.corrections)) return second;
        *barcode = first.record;
    }

    restoreDataReading(first, *barcode);
    return result;
}

namespace {

// The retracked reading must leave two check words beyond those its corrections
// used up. It is a further sampling of a symbol that failed, and every one is
// another chance for a garbled block to lie within reach of a wrong codeword;
// with few check words that chance is far from small (three check words and
// one correction catch about one garbled block in 4000 per codeword).
bool trustedAsRetracked(const BarCode& barcode) {
    return barcode.K() - std::int64_t{2} * AztecDecoder::bugCounter >= 2;
}

}  // namespace

// The phase filters mislocate crossings in two ways that the readings above do not
// repair. Near the symbol's edge their 16-module windows reach into the quiet zone. A
// line's alternation is counted from its first sample; when that lies in the quiet
// zone, the light run costs an error every other module, and where its parity differs
// from the reference line's, every module inside the symbol counts as an error too. The
// line then scores no better than the data beside it, the crossing lands modules away,
// and the mapping fixed from it misplaces the crossings measured next. Inside the
// symbol, a data column beside a reference line can alternate almost as well over a
// window; its offsets join the line's run of good ones, whose centre then lies half a
// module off, and the ring extrapolated beyond the measured block doubles that error.
// When the readings above found nothing, the grid is tracked once more from the
// bull's-eye mapping with every window moved along its line so that it ends at the
// outermost modules, and with corrections beyond half a module dropped once the
// mapping is fixed (the filters move in steps of 0.2 modules, so a true correction of
// 0.4 is kept). When that fails as well, the record, the mapping and the correction
// count stay as the failed readings left them.
std::unique_ptr<std::vector<std::uint8_t>> BarCodeReader::retrackWithBoundedFilters(BarCode* barcode) {
    if (barcode->subtype != FullRange || barcode->refLines() < 3 || barcode->refLines() > 9) return nullptr;
    // Modules from a filter line's centre to its last sample, and to the outermost modules.
    constexpr int lineReach = (phaseSamples - 1) / 2 / phasePeriod;
    const int outermostModule = (barcode->SS() - 1) / 2;
    const FilterBounds bounds{std::max(0, outermostModule - lineReach), 0.5};

    const DataReading failed = keepDataReading(*barcode);

    const std::array<PointF, 4>& c = barcode->corners;
    setTransform(PointF(-5, -5), PointF(5, -5), PointF(5, 5), PointF(-5, 5), c[0], c[1], c[2], c[3]);
    trackFullRangeGrid(barcode, barcode->center, gridCalls % 2 != 0, false, &bounds);
    if (const std::unique_ptr<ModuleGrid> grid = sampleGrid(barcode)) {
        std::unique_ptr<std::vector<std::uint8_t>> result = AztecDecoder::readModules(barcode, grid.get());
        if (result && trustedAsRetracked(*barcode)) return result;
    }

    restoreDataReading(failed, *barcode);
    return nullptr;
}

}  // namespace Barcode
}  // namespace AztecCore
