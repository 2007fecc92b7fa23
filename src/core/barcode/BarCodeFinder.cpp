#include "core/barcode/BarCodeFinder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/barcode/Position.h"
#include "core/image/Channel32.h"

namespace AztecCore {
namespace Barcode {

using Image::Channel32;
using Image::GrayBuf;
using Math::PointI;

namespace {

constexpr uint32_t blockPixelShift = 12;  // 64 x 64 = 4096 pixels per block
constexpr uint8_t darkBelow = 128;

void requireImage(const GrayBuf* image, const char* operation) {
    if (image == nullptr)
        throw std::invalid_argument(std::string("BarCodeFinder::") + operation + ": null image");
}

void requireValidImage(const GrayBuf* image, const char* operation) {
    requireImage(image, operation);
    if (!image->isValid())
        throw std::invalid_argument(std::string("BarCodeFinder::") + operation + ": empty image");
}

bool holdsFullBlock(const GrayBuf& image) {
    return image.getWidth() >= BarCodeFinder::blockSize &&
           image.getHeight() >= BarCodeFinder::blockSize;
}

std::unique_ptr<GrayBuf> newImage(int w, int h) {
    auto image = std::make_unique<GrayBuf>();
    image->setSize(w, h);
    return image;
}

int blockCount(int length) {
    const int full = length / BarCodeFinder::blockSize;
    return length % BarCodeFinder::blockSize > 0 ? full + 1 : full;
}

// The first `length` elements of row y of a plane. The row's first and last elements are
// tested against the plane's storage like any single access (std::out_of_range beyond it),
// which covers every element between them, so scans need not test each pixel.
uint8_t* planeRow(Channel32& plane, int y, int length) {
    plane.selectRow(y);
    plane.rowGet(0);
    plane.rowGet(length - 1);
    return plane.pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.getWidth());
}

// Sum, minimum and maximum of the pixels of one block, gathered row by row.
struct BlockStats {
    uint32_t sum = 0;
    uint32_t minimum = 255;
    uint32_t maximum = 0;

    void add(const uint8_t* pixels) {
        for (int i = 0; i < BarCodeFinder::blockSize; ++i) {
            const uint32_t v = pixels[i];
            sum += v;
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
    uint32_t mean() const { return sum >> blockPixelShift; }
    uint32_t lowThreshold() const { return (7 * mean() + minimum) >> 3; }
    uint32_t highThreshold() const { return (7 * mean() + maximum) >> 3; }
};

// Gathers the statistics of the full blocks of block row by, one image row at a time.
void gatherBlockRow(Channel32& pixels, int by, std::vector<BlockStats>& stats) {
    std::fill(stats.begin(), stats.end(), BlockStats{});
    const int fullWidth = static_cast<int>(stats.size()) * BarCodeFinder::blockSize;
    const int top = by * BarCodeFinder::blockSize;
    for (int y = top; y < top + BarCodeFinder::blockSize; ++y) {
        const uint8_t* row = planeRow(pixels, y, fullWidth);
        for (BlockStats& block : stats) {
            block.add(row);
            row += BarCodeFinder::blockSize;
        }
    }
}

void copyColumn(Channel32& plane, int from, int to, int height) {
    for (int y = 0; y < height; ++y)
        plane.set(to, y, plane.get(from, y));
}

void copyRow(Channel32& plane, int from, int to, int width) {
    for (int x = 0; x < width; ++x)
        plane.set(x, to, plane.get(x, from));
}

// Lowers value in steps of 2 until it exceeds neighbour by at most 1, as a loop of
// "while (value >= neighbour + 2) value -= 2" would. Counters stay far below 2^31, and
// the form without a branch keeps noisy photos fast.
uint32_t withinOneOf(uint32_t value, uint32_t neighbour) {
    const int32_t excess = static_cast<int32_t>(value) - static_cast<int32_t>(neighbour);
    const int32_t steps = excess >= 2 ? (excess & ~1) : 0;
    return value - static_cast<uint32_t>(steps);
}

// Counters limited a block at a time: a block in which no counter rises by 2 or more over
// the one before it (the one before the block already limited) stays as it is, since each
// step of the sweep then keeps its value; only the other blocks are swept counter by
// counter. The test is a plain maximum, which the compiler turns into vector instructions,
// and in most rows of a photo few blocks need the sweep.
constexpr std::size_t limitBlock = 32;

// The largest c[i] - c[i - 1] for i in from ... to - 1, as a signed difference (counters
// stay far below 2^31).
int32_t largestRise(const uint32_t* c, std::size_t from, std::size_t to) {
    int32_t largest = std::numeric_limits<int32_t>::min();
    for (std::size_t i = from; i < to; ++i) {
        const auto rise = static_cast<int32_t>(c[i] - c[i - 1]);
        largest = rise > largest ? rise : largest;
    }
    return largest;
}

// The largest c[i] - c[i + 1] for i in from ... to - 1.
int32_t largestFall(const uint32_t* c, std::size_t from, std::size_t to) {
    int32_t largest = std::numeric_limits<int32_t>::min();
    for (std::size_t i = from; i < to; ++i) {
        const auto fall = static_cast<int32_t>(c[i] - c[i + 1]);
        largest = fall > largest ? fall : largest;
    }
    return largest;
}

// Keeps neighbouring counters within one of each other and the outermost ones at 0 or 1,
// so that a counter stays high only inside an area that is wide as well as dense: the
// left border, a sweep to the right, the right border, a sweep to the left.
void limitCounters(std::vector<uint32_t>& counters) {
    uint32_t* c = counters.data();
    const std::size_t count = counters.size();
    const std::size_t last = count - 1;
    if (c[0] >= 2)
        c[0] = 0;
    for (std::size_t from = 1; from < count; from += limitBlock) {
        const std::size_t to = std::min(count, from + limitBlock);
        if (largestRise(c, from, to) < 2)
            continue;
        uint32_t previous = c[from - 1];
        for (std::size_t x = from; x < to; ++x)
            c[x] = previous = withinOneOf(c[x], previous);
    }
    if (c[last] >= 2)
        c[last] = 0;
    for (std::size_t to = last; to > 0;) {
        const std::size_t from = to > limitBlock ? to - limitBlock : 0;
        if (largestFall(c, from, to) >= 2) {
            uint32_t previous = c[to];
            for (std::size_t x = to; x-- > from;)
                c[x] = previous = withinOneOf(c[x], previous);
        }
        to = from;
    }
}

// The counters of one isolation-map pass over the binary image: how many transitions each
// column has met so far. Map values are stored as their low 8 bits.
class IsolationPass {
public:
    IsolationPass(GrayBuf& binary, GrayBuf& map)
        : bits(*binary.getChannel()), out(*map.getChannel()), width(binary.getWidth()),
          counters(static_cast<std::size_t>(width)) {}

    // A dark pixel in the pass's first row counts as a transition.
    void start(int y) {
        const uint8_t* row = planeRow(bits, y, width);
        uint32_t* c = counters.data();
        for (int x = 0, n = width; x < n; ++x)
            c[x] = row[x] < darkBelow ? 1 : 0;
    }

    // Counts the transitions between row y and the row before it in the pass.
    void countTransitions(int y, int before) {
        const uint8_t* previous = planeRow(bits, before, width);
        const uint8_t* row = planeRow(bits, y, width);
        uint32_t* c = counters.data();
        for (int x = 0, n = width; x < n; ++x)
            c[x] += row[x] != previous[x] ? 1 : 0;
    }

    void addToMap(int y) {
        uint8_t* row = planeRow(out, y, width);
        const uint32_t* c = counters.data();
        for (int x = 0, n = width; x < n; ++x)
            row[x] = static_cast<uint8_t>(row[x] + c[x]);
    }

    std::vector<uint32_t>& values() { return counters; }

private:
    Channel32& bits;
    Channel32& out;
    int width;
    std::vector<uint32_t> counters;
};

// The strongest pixel of one cell; ties keep the pixel met first.
struct CellMaximum {
    uint32_t value = 0;
    PointI point;
};

// Scans the cells of cell row cy row by row; within a cell the pixels are met in the same
// row-major order as when scanning the cell on its own.
void scanCellRow(Channel32& map, int cy, int cellWidth, int cellHeight,
                 std::vector<CellMaximum>& cells) {
    std::fill(cells.begin(), cells.end(), CellMaximum{});
    const int scannedWidth = static_cast<int>(cells.size()) * cellWidth;
    const int top = cy * cellHeight;
    for (int y = top; y < top + cellHeight; ++y) {
        const uint8_t* row = planeRow(map, y, scannedWidth);
        int x = 0;
        for (CellMaximum& cell : cells) {
            for (const int end = x + cellWidth; x < end; ++x) {
                if (row[x] > cell.value)
                    cell = CellMaximum{row[x], PointI(x, y)};
            }
        }
    }
}

std::unique_ptr<std::vector<PointI>> bestPoints(std::vector<Position>& positions) {
    // A stable sort keeps equal scores in cell order, so the result does not depend on the
    // standard library's sort.
    std::stable_sort(positions.begin(), positions.end(), Position::sortFunction);
    if (positions.size() > BarCodeFinder::maxCandidates)
        positions.resize(BarCodeFinder::maxCandidates);
    auto points = std::make_unique<std::vector<PointI>>();
    points->reserve(positions.size());
    for (const Position& p : positions)
        points->push_back(p.point);
    return points;
}

} // namespace

std::unique_ptr<std::vector<PointI>> BarCodeFinder::find(GrayBuf* image) const {
    requireImage(image, "find");
    // Without one full block there is no threshold to take.
    if (!holdsFullBlock(*image))
        return std::make_unique<std::vector<PointI>>();
    std::unique_ptr<GrayBuf> low;
    std::unique_ptr<GrayBuf> high;
    average(image, low, high);
    high.reset();
    auto binary = threshold(image, low.get());
    low.reset();
    auto map = isolationMap(binary.get());
    binary.reset();
    return findLocalSuppremum(map.get());
}

void BarCodeFinder::average(GrayBuf* image, std::unique_ptr<GrayBuf>& low,
                            std::unique_ptr<GrayBuf>& high) {
    requireImage(image, "average");
    // The partial blocks copy the thresholds of full ones, so there must be one.
    if (!holdsFullBlock(*image))
        throw std::invalid_argument("BarCodeFinder::average: image smaller than one block");
    const int fullCols = image->getWidth() / blockSize;
    const int fullRows = image->getHeight() / blockSize;
    const int blockCols = blockCount(image->getWidth());
    const int blockRows = blockCount(image->getHeight());
    auto lowBlocks = newImage(blockCols, blockRows);
    auto highBlocks = newImage(blockCols, blockRows);
    Channel32& pixels = *image->getChannel();
    Channel32& lowPlane = *lowBlocks->getChannel();
    Channel32& highPlane = *highBlocks->getChannel();

    std::vector<BlockStats> stats(static_cast<std::size_t>(fullCols));
    for (int by = 0; by < fullRows; ++by) {
        gatherBlockRow(pixels, by, stats);
        lowPlane.selectRow(by);
        highPlane.selectRow(by);
        for (const BlockStats& block : stats) {
            lowPlane.rowPut(block.lowThreshold());
            highPlane.rowPut(block.highThreshold());
        }
    }
    if (fullCols < blockCols) {
        copyColumn(lowPlane, fullCols - 1, fullCols, blockRows);
        copyColumn(highPlane, fullCols - 1, fullCols, blockRows);
    }
    if (fullRows < blockRows) {
        copyRow(lowPlane, fullRows - 1, fullRows, blockCols);
        copyRow(highPlane, fullRows - 1, fullRows, blockCols);
    }
    low = std::move(lowBlocks);
    high = std::move(highBlocks);
}

std::unique_ptr<GrayBuf> BarCodeFinder::threshold(GrayBuf* image, GrayBuf* low) const {
    requireValidImage(image, "threshold");
    requireImage(low, "threshold");
    const int w = image->getWidth();
    const int h = image->getHeight();
    const int thresholdsPerRow = (w - 1) / blockSize + 1;
    auto binary = newImage(w, h);
    Channel32& pixels = *image->getChannel();
    Channel32& thresholds = *low->getChannel();
    Channel32& out = *binary->getChannel();
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = planeRow(pixels, y, w);
        const uint8_t* t = planeRow(thresholds, y / blockSize, thresholdsPerRow);
        uint8_t* row = planeRow(out, y, w);
        for (int x = 0; x < w; ++x)
            row[x] = in[x] < t[x / blockSize] ? 0 : 255;
    }
    return binary;
}

std::unique_ptr<GrayBuf> BarCodeFinder::isolationMap(GrayBuf* binary) const {
    requireValidImage(binary, "isolationMap");
    const int w = binary->getWidth();
    const int h = binary->getHeight();
    auto map = newImage(w, h);
    // The top-down pass counts the transitions above each pixel, the bottom-up pass those
    // below it. Both add onto the new map, which is all 0, so their rows can be processed
    // side by side: top-down row i together with bottom-up row h - 1 - i.
    IsolationPass down(*binary, *map);
    IsolationPass up(*binary, *map);
    down.start(0);
    up.start(h - 1);
    down.addToMap(0);
    up.addToMap(h - 1);
    for (int i = 1; i < h; ++i) {
        const int upRow = h - 1 - i;
        down.countTransitions(i, i - 1);
        up.countTransitions(upRow, upRow + 1);
        limitCounters(down.values());
        limitCounters(up.values());
        down.addToMap(i);
        up.addToMap(upRow);
    }
    map->normalize();
    return map;
}

std::unique_ptr<std::vector<PointI>> BarCodeFinder::findLocalSuppremum(GrayBuf* map) const {
    requireImage(map, "findLocalSuppremum");
    const int cellWidth = map->getWidth() / gridCells;
    const int cellHeight = map->getHeight() / gridCells;
    std::vector<Position> positions;
    if (cellWidth == 0 || cellHeight == 0)
        return bestPoints(positions);
    const int cellsWide = map->getWidth() / cellWidth;
    const int cellsHigh = map->getHeight() / cellHeight;
    Channel32& plane = *map->getChannel();
    std::vector<CellMaximum> cells(static_cast<std::size_t>(cellsWide));
    for (int cy = 0; cy < cellsHigh; ++cy) {
        scanCellRow(plane, cy, cellWidth, cellHeight, cells);
        for (const CellMaximum& cell : cells) {
            if (cell.value >= minCandidateValue)
                positions.emplace_back(cell.point, cell.value);
        }
    }
    return bestPoints(positions);
}

} // namespace Barcode
} // namespace AztecCore
