#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/BullsEyeRings.h"
#include "core/barcode/ByteScan.h"
#include "core/barcode/InvertedFrame.h"
#include "core/barcode/LocalThresholds.h"
#include "core/barcode/ModeRing.h"
#include "core/barcode/ModuleSampler.h"
#include "core/barcode/PlanePool.h"
#include "core/barcode/ReferenceGrid.h"
#include "core/barcode/RegionFill.h"
#include "core/barcode/LatestMapping.h"
#include "core/barcode/SampleMapping.h"
#include "core/barcode/ShearedRings.h"
#include "core/barcode/WrittenRows.h"
#include "core/common/BitCyclicArray.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Barcode {

// Finds one Aztec symbol in a grey image and samples it: it grows the rings of the
// bull's-eye by flood fill from a point near the middle of the frame, finds the
// pattern's centre, corners and form, samples the mode-message ring through a
// perspective mapping, locates the reference grid and samples every module. Decoding
// what it samples is left to AztecDecoder.
//
// Stages: binarisation, centre search, corners and mode ring live here; the fills in
// RegionFill, sampling through a mapping and the module decisions in ModuleSampler,
// the reference grid in ReferenceGrid, the byte scans in ByteScan.
//
// Module space: one unit per module, origin at the centre of the central bull's-eye
// module, u towards the bull's-eye's top-right and v towards its bottom-left corner
// as seen in the image.
//
// One reader serves one thread at a time.
class BarCodeReader {
public:
    using GrayHandle = std::shared_ptr<Image::GrayBuf>;
    // The frame is only ever read, so a reader may share it with its caller.
    using FrameHandle = std::shared_ptr<const Image::GrayBuf>;
    using GreyGrid = ModuleSampler::GreyGrid;

    // Values of the binarised image: four grey levels and three fill marks.
    // Values below 128 count as dark.
    static constexpr std::uint32_t darkMark = RegionFill::darkMark;
    static constexpr std::uint32_t lightMark = RegionFill::lightMark;
    static constexpr std::uint32_t ringMark = RegionFill::ringMark;

    BarCodeReader();
    ~BarCodeReader();
    BarCodeReader(const BarCodeReader&) = delete;
    BarCodeReader& operator=(const BarCodeReader&) = delete;

    // --- Frame, candidate and binarisation -------------------------------------------------

    // Takes a copy of the frame; the caller keeps its image. A null image gives an
    // empty frame, on which every search fails.
    void setGray(Image::GrayBuf* image);
    // Shares the frame instead of copying it; nobody may change it while the
    // reader holds it. A null handle gives an empty frame.
    void setGray(FrameHandle image);
    // Reads the frame in place: the caller keeps the pixels alive and unchanged until
    // the reader gets another frame or is destroyed.
    void setFrame(const Image::GrayView& frame);
    // The single candidate of a camera frame: a record centred on the frame.
    std::unique_ptr<std::vector<std::unique_ptr<BarCode>>> findBarcodeSimple();
    void doInitialPreprocessing(Math::PointI point);
    // Thresholds from the darkest and brightest pixel of the window (both corners
    // included). The outputs stay untouched when the clipped window is empty.
    void calcMonoParamsSimple(const FrameHandle& source, int x0, int y0, int x1, int y1, std::uint32_t& low,
                              std::uint32_t& mid, std::uint32_t& high);
    void calcMonoParamsSimple(const Image::GrayView& source, int x0, int y0, int x1, int y1, std::uint32_t& low,
                              std::uint32_t& mid, std::uint32_t& high);
    // Writes the four-level image of the window (its last row and column excluded)
    // into the binarised image, which takes the source's size.
    void calcMono(const FrameHandle& source, int x0, int y0, int x1, int y1, std::uint32_t low, std::uint32_t mid,
                  std::uint32_t high);
    void calcMono(const Image::GrayView& source, int x0, int y0, int x1, int y1, std::uint32_t low,
                  std::uint32_t mid, std::uint32_t high);
    bool _isDark(int x, int y) const;

    // --- Flood fills (RegionFill) ------------------------------------------------------------
    // Step by step from the window, split point, budget and sums that the latest centre
    // or corner search left: a fill adds to those sums.

    // Queues (x, y) when it lies strictly inside the fill window (and in the image).
    void floodFillFastAddSeed(int x, int y);
    void floodFillFastDark(int x, int y);
    void floodFillFastLight(int x, int y);
    void floodFillFastLightMM(int x, int y);
    // One span step of the fill.
    void floodFillFastDark_inter(int x, int y);
    void floodFillFastLight_inter(int x, int y);
    void floodFillFastLightMM_inter(int x, int y);
    // 4-connected labels of the dark and light regions of a window of source;
    // returns the number of regions.
    int labelizeRegions(const FrameHandle& source, int x0, int y0, int x1, int y1, const GrayHandle& labelImage);

    // --- Bull's-eye --------------------------------------------------------------------------

    // Centroid of the region under the point; (-1, -1) when nothing was filled (or, with
    // start-point fills limited, more than a sixth of the window), (0, 0) without a
    // valid frame.
    Math::PointF findSymbolCenter(BarCode* barcode, Math::PointI point);
    // The camera search's start points fill with that limit, its later searches without.
    void limitStartFills(bool on) { startFillsLimited = on; }
    // Whether the latest centre search, from `seed`, filled `other` (inside its freshly
    // binarised window).
    bool centreFillTook(Math::PointI seed, Math::PointI other) const;
    // The thresholds that a centre search from p binarises its window with.
    ByteScan::Thresholds centreSearchThresholds(Math::PointI p) const { return thresholdsAround(p, searchRadius()); }
    // Centroid of the labelled region under the point, from the label image.
    Math::PointF findSymbolCenter_noff(BarCode* barcode, Math::PointI point);
    // Reads the bull's-eye around a starting point; true when its mode message
    // was accepted. When the search window cut its rings off, the windows grow
    // (readBullsEyeInGrownWindows).
    bool readBullsEye(BarCode* barcode, Math::PointI start);
    // The same from the centre the record holds, as the centre search left it, in
    // the windows that search binarised.
    bool readBullsEyeAtCentre(BarCode& barcode);
    // Whether the latest centre search's window cut off the rings around the record's
    // centre: changes in every direction inside it, but a form's outermost light ring
    // or its ring fill beyond it.
    bool windowCutOffRings(const BarCode& barcode) const;
    // Whether the changes around the record's centre in the latest centre search's window
    // look like a bull's-eye's rings.
    bool ringsAroundCentre(const BarCode& barcode) const;
    // The centre search again around the record's centre, binarised afresh in windows
    // of twice and then four times the search radius, each followed by the reading of
    // the bull's-eye; the record is put back when none reads.
    bool readBullsEyeInGrownWindows(BarCode& barcode);
    // When no ring fill found the corners (a blurred centre module reads lighter than
    // the rings): the bull's-eye's corners seeded from a whole-frame candidate's centre
    // and module size, turned to where the rings fit best, fitted and the mode ring
    // read. At most maxSeededFits per frame; the record is put back when none reads.
    bool readBullsEyeFromCandidate(BarCode& barcode, const Math::PointF& centre, double moduleSize,
                                   AztecSubtype form);
    // A steep tilt shears the rings past the ring fill's tests: the corners seeded from
    // the rings' changes along rays through the record's centre in the latest centre
    // search's window (ShearedRings), none for a form whose rings they do not show.
    ShearedRings::Seeds shearedSeeds(const BarCode& barcode) const {
        return frameValid() && mono ? ShearedRings::seeds(*mono, centreWindow, barcode.center) : ShearedRings::Seeds{};
    }
    // Such a seed fitted to the rings (BullsEyeFit) and the mode ring read, at most
    // maxShearedFits times per frame; the record is put back when none reads.
    bool readShearedBullsEye(BarCode& barcode, ShearedRings::Seed seed, AztecSubtype form);
    // The mode ring read through corners located otherwise (GlareBullsEye, ShearedRings)
    // in the given form around the given centre; the record is put back when it does not
    // read.
    bool readModeRingThrough(BarCode& barcode, const std::array<Math::PointF, 4>& corners, AztecSubtype form,
                             Math::PointF centre);
    // The camera search (CameraSearch): true at its first accepted bull's-eye. When
    // none is, the record describes the last start point tried.
    bool readBullsEye(BarCode* barcode);
    // The 25 starting points of the camera search around a centre, in the order tried.
    static std::array<Math::PointI, 25> cameraStartPoints(Math::PointI centre);

    bool findBullsEyeCorners(BarCode* barcode, bool fullRange);
    // Fits the corners to the ring marks in the window of the latest corner search.
    void finetuneBullsEyeCorners(BarCode* barcode);
    void calcBullsEyeBB(BarCode* barcode);

    // --- Sampling (ModuleSampler) ----------------------------------------------------------

    // Sampling mapping from module space (p) to the image (q).
    void setTransform(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4, Math::PointF q1,
                      Math::PointF q2, Math::PointF q3, Math::PointF q4);
    // Grey value of the pixel under a module-space position (255, light, outside).
    std::uint32_t getPixel(double u, double v);
    // Mean of five samples in a cross of half-width 0.25 (getModule) or 0.1
    // (getModuleCompact) modules.
    std::uint32_t getModule(double u, double v);
    std::uint32_t getModuleCompact(double u, double v);
    bool readBullsEyeData(BarCode* barcode, double scale);
    // One bit per sample: dark when below min + (max - min) * fraction.
    void grayData2RawData(const std::vector<std::uint32_t>* samples, Common::BitCyclicArray*& bits, float fraction);
    std::unique_ptr<Image::GrayBuf> getBullsEyeImage(BarCode* barcode);
    std::unique_ptr<Image::GrayBuf> getSymbolImage(BarCode* barcode);

    // --- Reference grid (ReferenceGrid) ----------------------------------------------------

    int processPhaseFilter2(std::vector<std::int32_t>* samples, int period);
    int analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength);
    double calcVPhaseFilter(int u, int v);
    double calcHPhaseFilter(int u, int v);
    void findReferenceModule(int u, int v, bool refine, Math::PointF& out);
    void findReferenceGridCell(BarCode* barcode, int ix, int iy, int dx, int dy);
    bool findReferenceGridCompact(BarCode* barcode);
    bool findReferenceGridFullrange(BarCode* barcode);

    // --- Data grid ---------------------------------------------------------------------------

    void readDataFromGridCell(BarCode* barcode, int ix, int iy, GreyGrid* grey, int ox, int oy);
    bool _isModuleDark(const GreyGrid* grey, int a, int b) const;
    // Every module of the symbol, grid[x][y] as seen in the image; null when the
    // record cannot be sampled.
    std::unique_ptr<ModuleGrid> readBitGrid(BarCode* barcode);
    // The decoded payload, or null. An inverted record's data is read from the frame's
    // inverted copy.
    std::unique_ptr<std::vector<std::uint8_t>> readModules(BarCode* barcode);

    // --- Fallbacks -------------------------------------------------------------------------------

    // What a fallback may have to put back: the record, the mapping and last sample,
    // the decoder's count of corrected codewords.
    struct SamplingState {
        BarCode record;
        SampleMapping sampling;
        std::int32_t corrections;
    };
    SamplingState snapshot(const BarCode& barcode) const;
    void restore(const SamplingState& state, BarCode& barcode);
    // Samples every cell of the record's grid, writes the module greys into modules and
    // decides each module.
    std::unique_ptr<ModuleGrid> sampleGrid(BarCode& barcode, Image::GrayBuf& modules);
    // The module greys of the latest sampling, [X][Y] over the sampled cells.
    const GreyGrid& getGreyGrid() const { return greyGrid; }

    // --- Polarity ------------------------------------------------------------------------------

    // Reads light-on-dark symbols: the binarisation and the mode ring take every pixel v
    // as 255 - v (beyond the frame stays light), and the records found say so.
    void setInverted(bool on) { inverted = on; }
    bool isInverted() const { return inverted; }
    // Binarises with thresholds that follow the light (LocalThresholds).
    void setLocalThresholds(bool on) { localThresholds = on; }
    // What the mode ring's readings take besides what its check words vouch for.
    void acceptModes(const ModeRing::Acceptance& acceptance) { modeAcceptance = acceptance; }
    // The frame as the record's symbol was read: the inverted copy for an inverted one.
    const Image::GrayView& frameFor(const BarCode& barcode);

    // --- What the reader holds ---------------------------------------------------------------

    // One pixel per sampled module of the last symbol (its grey value).
    const Image::GrayBuf* getModuleImage() const { return moduleImage.get(); }
    const Image::GrayView& getFrame() const { return frame; }
    const GrayHandle& getMono() const { return mono; }
    // The binarised plane comes from the pool and goes back to it, its written bytes set
    // back to 0, when the reader is destroyed (unless someone else holds it then). Before
    // the first binarisation.
    void takePlanesFrom(std::shared_ptr<PlanePool> pool) {
        planes = std::move(pool);
        fill.noteWritesIn(planes ? &written : nullptr);
    }
    // The label image that findSymbolCenter_noff reads.
    void setLabels(GrayHandle image) { labels = std::move(image); }
    // The mapping of the latest setTransform and the last single sample.
    const SampleMapping& getSampling() const { return sampling; }
    int getGridCalls() const { return grid.calls(); }

private:
    using Thresholds = ByteScan::Thresholds;

    using EdgeScan = BullsEyeRings::EdgeScan;
    // The area and tally of the latest fill, which the step-by-step fill operations
    // continue and finetuneBullsEyeCorners(BarCode*) fits.
    struct LatestFill {
        RegionFill::Area area;
        RegionFill::Tally tally;
    };

    bool frameValid() const { return frame.isValid(); }
    void ensureMono();
    // Sizes the binarised plane to w x h and notes the box x0 … x1 - 1, y0 … y1 - 1 as
    // written when the plane goes back to a pool.
    void prepareMono(int w, int h, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    static Thresholds windowThresholds(const Image::GrayView& source, int x0, int y0, int x1, int y1,
                                       Thresholds preset, bool inverted);
    void binarise(const Image::GrayView& source, int x0, int y0, int x1, int y1, const Thresholds& t);
    bool binariseLocally(int x0, int y0, int x1, int y1);
    // Thresholds from the quarter-size neighbourhood of p, then the four-level image of
    // the window: the binarisation that every centre search starts with.
    // False when the thresholds that follow the light found too little contrast.
    bool binariseAround(Math::PointI p, int r, const RegionFill::Area& window);
    // The thresholds of the centre search from p: those of p ± r / 4.
    Thresholds thresholdsAround(Math::PointI p, int r) const;
    int searchRadius() const;
    bool ringsAround(Math::PointI p) const;
    Math::PointF findCentreInWindow(Math::PointI c, int radius);
    RegionFill::Tally fillOrNothing(RegionFill::Kind kind, const RegionFill::Area& area, Math::PointI seed,
                                    std::int64_t most = 0);
    std::int64_t startFillLimit(const RegionFill::Area& area) const;
    void noteFill(const RegionFill::Area& area, const RegionFill::Tally& tally, bool ringFill);
    void fillStep(RegionFill::Kind kind, Math::PointI at, bool wholeFill);

    EdgeScan scanEdges(std::int64_t cx, std::int64_t cy) const;
    // The ring fill's area when a bull's-eye of the form surrounds the record's centre
    // (its corners then in the record).
    std::optional<RegionFill::Area> locateBullsEye(BarCode& barcode, bool fullRange, const EdgeScan& scan);
    void fitCorners(BarCode& barcode, const RegionFill::Area& ring);
    bool readLocatedBullsEye(BarCode& barcode, const RegionFill::Area& ring);
    bool readModeRing(BarCode& barcode, double scale, bool nearestPixel);
    bool readModeRingNearest(BarCode& barcode);
    bool readModeRingOnFittedRings(BarCode& barcode);
    bool readWithCornerRestored(BarCode& barcode);
    bool retryAsCompact(BarCode& barcode, const EdgeScan& scan);

    std::uint32_t moduleMean(double u, double v, double offset);
    std::unique_ptr<Image::GrayBuf> cutOut(std::int64_t left, std::int64_t top, std::int64_t width,
                                           std::int64_t height) const;
    std::unique_ptr<std::vector<std::uint8_t>> readData(BarCode* barcode);
    std::unique_ptr<std::vector<std::uint8_t>> decodeTrial(BarCode& barcode);
    std::unique_ptr<std::vector<std::uint8_t>> redecideByRatios(BarCode& barcode,
                                                                std::unique_ptr<std::vector<std::uint8_t>> result);
    std::unique_ptr<std::vector<std::uint8_t>> resampleFromBullsEye(BarCode& barcode,
                                                                   std::unique_ptr<std::vector<std::uint8_t>> result);

    FrameHandle frameOwner;  // keeps a frame given by handle alive
    Image::GrayView frame;
    bool inverted = false;
    InvertedFrame invertedFrame;
    bool localThresholds = false;
    bool startFillsLimited = false;
    ModeRing::Acceptance modeAcceptance;
    LocalThresholds local;
    GrayHandle mono;
    std::shared_ptr<PlanePool> planes;
    WrittenRows written;
    GrayHandle labels;
    std::unique_ptr<Image::GrayBuf> moduleImage;
    // A fallback's module greys, taken for moduleImage only when the fallback wins.
    std::unique_ptr<Image::GrayBuf> trialModules;
    SampleMapping sampling;
    // The mode ring's corner mapping, solved once for the readings of one bull's-eye.
    LatestMapping modeRingMapping;
    RegionFill fill;
    LatestFill latestFill;
    // The pixels the latest centre search binarised.
    BullsEyeRings::Window centreWindow;
    ReferenceGrid grid;

    // Buffers reused from one reading to the next.
    std::vector<std::uint32_t> ringSamples;
    // The bull's-eyes whose corners this frame has fitted: every start point and
    // candidate on one bull's-eye would fit it again, and clutter must stay cheap.
    struct FittedRings {
        Math::PointF centre;
        bool fullRange;
        bool inverted;
    };
    std::vector<FittedRings> fittedRings;
    static constexpr std::size_t maxFittedRings = 2;
    std::size_t seededFits = 0;
    static constexpr std::size_t maxSeededFits = 2;
    std::size_t shearedFits = 0;
    static constexpr std::size_t maxShearedFits = 2;
    bool readModeRingOnSeededRings(BarCode& barcode, const Math::PointF& centre, double moduleSize);
    bool firstFitOf(const BarCode& barcode);
    GreyGrid greyGrid;
    std::vector<std::uint32_t> stripLow;
    std::vector<std::uint32_t> stripHigh;
};

}  // namespace Barcode
}  // namespace AztecCore
