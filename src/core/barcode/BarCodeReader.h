#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/common/BitCyclicArray.h"
#include "core/image/GrayBuf.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"
#include "core/math/Transformation.h"

namespace AztecCore {
namespace Barcode {

// Finds one Aztec symbol in a grey image and samples it: it grows the rings of
// the bull's-eye by flood fill from a point near the middle of the frame, finds
// the pattern's centre, corners and form, samples the mode-message ring through
// a perspective mapping, locates the reference grid and samples every module.
// Decoding what it samples is left to AztecDecoder.
//
// Module space: one unit per module, origin at the centre of the central
// bull's-eye module, u towards the bull's-eye's top-right and v towards its
// bottom-left corner as seen in the image.
//
// One reader serves one thread at a time.
class BarCodeReader {
public:
    using GrayHandle = std::shared_ptr<Image::GrayBuf>;
    // The frame is only ever read, so a reader may share it with its caller.
    using FrameHandle = std::shared_ptr<const Image::GrayBuf>;
    // Sampled grey values of modules, indexed [X][Y].
    using GreyGrid = std::vector<std::vector<std::uint32_t>>;

    // Values of the binarised image: four grey levels and three fill marks.
    // Values below 128 count as dark.
    static constexpr std::uint32_t darkMark = 120;
    static constexpr std::uint32_t lightMark = 140;
    static constexpr std::uint32_t ringMark = 150;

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
    // The single candidate of a camera frame: a record centred on the frame.
    std::unique_ptr<std::vector<std::unique_ptr<BarCode>>> findBarcodeSimple();
    void doInitialPreprocessing(Math::PointI point);
    // Thresholds from the darkest and brightest pixel of the window (both corners
    // included). The outputs stay untouched when the clipped window is empty.
    void calcMonoParamsSimple(const FrameHandle& source, int x0, int y0, int x1, int y1, std::uint32_t& low,
                              std::uint32_t& mid, std::uint32_t& high);
    // Writes the four-level image of the window (its last row and column excluded)
    // into the binarised image.
    void calcMono(const FrameHandle& source, int x0, int y0, int x1, int y1, std::uint32_t low, std::uint32_t mid,
                  std::uint32_t high);
    bool _isDark(int x, int y) const;

    // --- Flood fills -----------------------------------------------------------------------

    // Queues (x, y) when it lies strictly inside the fill window (and in the image).
    void floodFillFastAddSeed(int x, int y);
    // Fills from a seed. The caller sets the window, the budget and the split point
    // and resets the accumulators and queues first.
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

    // Centroid of the region under the point; (-1, -1) when nothing was filled,
    // (0, 0) without a valid frame.
    Math::PointF findSymbolCenter(BarCode* barcode, Math::PointI point);
    // Centroid of the labelled region under the point, from the label image.
    Math::PointF findSymbolCenter_noff(BarCode* barcode, Math::PointI point);
    // Reads the bull's-eye around a starting point; true when its mode message
    // was accepted.
    bool readBullsEye(BarCode* barcode, Math::PointI start);
    // Tries the frame centre and the two square rings around it.
    bool readBullsEye(BarCode* barcode);
    // The 25 starting points of the camera search around a centre, in the order tried.
    static std::array<Math::PointI, 25> cameraStartPoints(Math::PointI centre);

    bool findBullsEyeCorners(BarCode* barcode, bool fullRange);
    void finetuneBullsEyeCorners(BarCode* barcode);
    void calcBullsEyeBB(BarCode* barcode);

    // --- Sampling ---------------------------------------------------------------------------

    // Sampling mapping from module space (p) to the image (q).
    void setTransform(Math::PointF p1, Math::PointF p2, Math::PointF p3, Math::PointF p4, Math::PointF q1,
                      Math::PointF q2, Math::PointF q3, Math::PointF q4);
    // Grey value of the pixel under a module-space position (999999999 outside).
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

    // --- Reference grid ---------------------------------------------------------------------

    // Fewest alternation errors over the period's phases; -1 without contrast.
    // The samples are changed in place.
    int processPhaseFilter2(std::vector<std::int32_t>* samples, int period);
    // Centre index of the best run of good entries, 0 when none. Changes the entries.
    int analizePhaseFilter(std::vector<std::int32_t>* scores, int runLength);
    double calcVPhaseFilter(int u, int v);
    double calcHPhaseFilter(int u, int v);
    void findReferenceModule(int u, int v, bool refine, Math::PointF& out);
    void findReferenceGridCell(BarCode* barcode, int ix, int iy, int dx, int dy);
    bool findReferenceGridCompact(BarCode* barcode);
    bool findReferenceGridFullrange(BarCode* barcode);

    // --- Data grid --------------------------------------------------------------------------

    void readDataFromGridCell(BarCode* barcode, int ix, int iy, GreyGrid* grey, int ox, int oy);
    bool _isModuleDark(const GreyGrid* grey, int a, int b) const;
    // Every module of the symbol, grid[x][y] as seen in the image; null when the
    // record cannot be sampled.
    std::unique_ptr<ModuleGrid> readBitGrid(BarCode* barcode);
    // The decoded payload, or null.
    std::unique_ptr<std::vector<std::uint8_t>> readModules(BarCode* barcode);

    // --- Inspection -------------------------------------------------------------------------

    // One pixel per sampled module of the last symbol (its grey value).
    const Image::GrayBuf* getModuleImage() const { return moduleImage.get(); }
    const FrameHandle& getGray() const { return gray; }
    const GrayHandle& getMono() const { return mono; }
    const GrayHandle& getLabels() const { return labels; }
    void setLabels(GrayHandle image) { labels = std::move(image); }
    const Math::Transformation& getTransformation() const { return transformation; }
    Math::PointF getSamplePoint() const { return samplePoint; }
    Math::PointF getSampleImagePoint() const { return sampleImagePoint; }
    int getGridCalls() const { return gridCalls; }

    // Fill state, for driving the fills directly.
    void setFillWindow(int left, int top, int right, int bottom);
    void setFillLimit(int limit) { fillLimit = limit; }
    void setSplitPoint(int x, int y);
    // Zeroes the accumulators and empties the seed queues.
    void resetFill();
    std::int64_t getFillSumX() const { return fillSumX; }
    std::int64_t getFillSumY() const { return fillSumY; }
    std::int64_t getFillCount() const { return fillCount; }
    Math::PointI getRingExtreme(int quadrant) const { return ringExtremes.at(static_cast<std::size_t>(quadrant)); }
    std::int32_t getRingExtremeDist(int quadrant) const {
        return ringExtremeDist.at(static_cast<std::size_t>(quadrant));
    }
    std::size_t pendingSeeds() const { return seedX.size() - seedHead; }

private:
    enum class FillKind { Dark, Light, Ring };

    // Beside each seed: the marked span [from, to) on the neighbouring row that
    // queued it (empty when it came from elsewhere). A span lying within it needs
    // no look at that row: its only run there starts on a marked pixel, and a
    // seed there would be taken without effect.
    struct SeedOrigin {
        std::int32_t row;
        std::int32_t from;
        std::int32_t to;
    };

    // Positions of the first six dark/light changes along the row and the column
    // through a centre, outwards in each direction (-1 where none came).
    struct EdgeScan {
        std::int64_t cx = 0;
        std::int64_t cy = 0;
        std::array<std::array<std::int64_t, 6>, 4> changes{};  // left, right, top, bottom
    };
    EdgeScan scanEdges(std::int64_t cx, std::int64_t cy) const;
    bool locateBullsEye(BarCode* barcode, bool fullRange, const EdgeScan& scan);

    template <FillKind K>
    void fillFrom(int x, int y);
    template <FillKind K>
    void spanStep(std::int64_t x, std::int64_t y, SeedOrigin origin = {});
    template <FillKind K>
    std::int64_t walkLeft(std::int64_t x, std::int64_t y) const;
    template <FillKind K>
    void spanInImage(std::int64_t s, std::int64_t y);
    template <FillKind K>
    void spanAnywhere(std::int64_t s, std::int64_t y);
    template <FillKind K>
    void fastSpan(std::int64_t s, std::int64_t y, SeedOrigin origin);
    template <FillKind K>
    bool fillableAt(std::int64_t x, std::int64_t y) const;
    void noteRingPixel(std::int64_t x, std::int64_t y);
    // Pixels a ring fill marked, with their previous values: runs of
    // consecutive pixel indexes, one byte per pixel for the old values.
    struct RingLog {
        struct Run {
            std::size_t start;
            std::size_t length;
        };
        std::vector<Run> runs;
        std::vector<std::uint8_t> previous;
        void clear() {
            runs.clear();
            previous.clear();
        }
    };
    void logRingMark(std::size_t index, std::uint8_t previous);
    // Takes the marks of the latest ring fill back out of the binarised image, or
    // puts them in again.
    void undoRingMarks(const RingLog& log);
    void redoRingMarks(const RingLog& log);
    static bool formsSquare(const std::array<Math::PointI, 4>& p);
    bool readLocatedBullsEye(BarCode* barcode);
    bool readModeRing(BarCode* barcode, double scale, bool nearestPixel);
    bool readModeRingNearest(BarCode* barcode);
    bool retryAsCompact(BarCode* barcode, const EdgeScan& scan);
    void pushSeed(std::int64_t x, std::int64_t y, SeedOrigin origin = {});
    void seedRunStart(bool seedable, bool& open, std::int64_t x, std::int64_t ny);
    void clearSeeds();
    // Thresholds from the quarter-size neighbourhood of p, then the four-level image of
    // the current fill window: the binarisation that every centre search starts with.
    void quantiseAround(Math::PointI p, int r);
    void resetFillSums();
    // The centroid of what the latest fill or count took; (-1, -1) when it took nothing.
    Math::PointF fillCentroid() const;
    void ensureMono();
    bool grayValid() const { return gray && gray->isValid(); }

    // Sampling through the current mapping; only the last sample of a module
    // passes through the scratch points.
    std::uint32_t moduleMean(double u, double v, double offset);
    // Phase-filter lines and the phase they show; see the .cpp.
    void samplePhaseLines(int u, int v, bool vertical, std::int16_t* lines, const std::int16_t* verticalLines);
    double phaseFromLines(int u, int v, bool vertical, const std::int16_t* lines);
    double phaseFilter(int u, int v, bool vertical);
    void fillCrossingsFromMapping(BarCode* barcode);
    std::unique_ptr<ModuleGrid> sampleGrid(BarCode* barcode);
    std::unique_ptr<std::vector<std::uint8_t>> resampleFromBullsEye(BarCode* barcode,
                                                                   std::unique_ptr<std::vector<std::uint8_t>> result);
    // Limits on where the phase filters look and how far they may move a crossing.
    struct FilterBounds;
    // findReferenceModule with refinement, within the bounds.
    void findBoundedReferenceModule(int u, int v, const FilterBounds& bounds, bool mappingFixed,
                                    Math::PointF& out);
    // bounds: null for filters centred on their crossings and corrections of any size.
    void trackFullRangeGrid(BarCode* barcode, Math::PointF centre, bool diagonal, bool measuredCornerCell,
                            const FilterBounds* bounds);
    std::unique_ptr<std::vector<std::uint8_t>> retrackWithBoundedFilters(BarCode* barcode);
    // What a data reading leaves behind, so that a fallback that fails can put it back.
    struct DataReading {
        BarCode record;
        Image::GrayBuf modules;
        Math::Transformation mapping;
        Math::PointF sample;
        Math::PointF imageSample;
        std::int32_t corrections;
    };
    DataReading keepDataReading(const BarCode& barcode) const;
    void restoreDataReading(const DataReading& reading, BarCode& barcode);
    void stripExtremes(const GreyGrid& grey);
    bool moduleDark(const GreyGrid& grey, int a, int b) const;
    void darkModulesOfColumn(const GreyGrid& grey, int a, int first, int count, std::vector<bool>& out) const;
    std::unique_ptr<Image::GrayBuf> cutOut(std::int64_t left, std::int64_t top, std::int64_t width,
                                           std::int64_t height) const;

    std::unique_ptr<Image::GrayBuf> moduleImage;
    std::array<Math::PointI, 4> ringExtremes;
    std::array<std::int32_t, 4> ringExtremeDist{};
    // Farthest ring pixels in the quadrants turned by 45 degrees (top, right,
    // bottom, left), for rings whose corners lie on the axes.
    std::array<Math::PointI, 4> turnedExtremes;
    std::array<std::int32_t, 4> turnedExtremeDist{};
    Math::PointF samplePoint;
    Math::PointF sampleImagePoint;
    FrameHandle gray;
    GrayHandle mono;
    GrayHandle labels;
    // 64-bit: fills over large frames overflow 32-bit coordinate sums.
    std::int64_t fillSumX = 0;
    std::int64_t fillSumY = 0;
    std::int64_t fillCount = 0;
    std::int32_t fillLimit = 0;
    std::int32_t winLeft = 0;
    std::int32_t winRight = 0;
    std::int32_t winTop = 0;
    std::int32_t winBottom = 0;
    // FIFO of pending seeds: entries before seedHead have been taken.
    std::vector<std::int32_t> seedX;
    std::vector<std::int32_t> seedY;
    std::size_t seedHead = 0;
    std::vector<SeedOrigin> seedOrigins;
    std::int32_t splitX = 0;
    std::int32_t splitY = 0;
    std::shared_ptr<std::vector<std::uint32_t>> labelTable;
    Math::Transformation transformation;
    std::int32_t gridCalls = 0;

    // Buffers reused from one reading to the next.
    std::vector<std::uint32_t> ringSamples;
    std::vector<std::int16_t> phaseLine;
    std::vector<std::int32_t> phaseErrors;
    GreyGrid greyGrid;
    // Extremes of the column strips of the grey grid's module windows.
    std::vector<std::uint32_t> stripLow;
    std::vector<std::uint32_t> stripHigh;
    // Run starts in the rows above and below a span, in ascending x.
    std::vector<std::int32_t> startsAbove;
    std::vector<std::int32_t> startsBelow;
    // Pixels the latest ring fill marked, with their previous values.
    RingLog ringLog;
};

}  // namespace Barcode
}  // namespace AztecCore
