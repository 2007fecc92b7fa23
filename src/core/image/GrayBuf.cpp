#include "core/image/GrayBuf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/image/Channel8.h"
#include "core/image/RGBBuf.h"

namespace AztecCore {
namespace Image {

namespace {

void checkSize(int w, int h) {
    if (w < 0 || h < 0)
        throw std::invalid_argument("GrayBuf: negative image size");
}

uint64_t pixelCountOf(int w, int h) {
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
}

uint8_t lowByte(uint32_t v) {
    return static_cast<uint8_t>(v & 0xFFu);
}

} // namespace

GrayBuf::GrayBuf() : channel(std::make_unique<Channel32>()) {}

GrayBuf::GrayBuf(const GrayBuf* other) {
    if (other == nullptr)
        throw std::invalid_argument("GrayBuf: cannot copy a null image");
    channel = std::make_unique<Channel32>(other->channel.get());
    width = other->width;
    height = other->height;
}

GrayBuf::GrayBuf(const GrayBuf& other) : GrayBuf(&other) {}

GrayBuf& GrayBuf::operator=(const GrayBuf& other) {
    if (this != &other) {
        channel = std::make_unique<Channel32>(other.channel.get());
        width = other.width;
        height = other.height;
        filterSource = nullptr;
        endResample();
    }
    return *this;
}

GrayBuf::GrayBuf(const std::vector<uint8_t>& bytes, int w, int h) : GrayBuf() {
    checkSize(w, h);
    if (bytes.size() < pixelCountOf(w, h))
        throw std::invalid_argument("GrayBuf: byte vector shorter than width * height");
    channel->assign(bytes.data(), w, h);
    width = w;
    height = h;
}

GrayBuf::GrayBuf(const unsigned char* bytes, int w, int h) : GrayBuf() {
    checkSize(w, h);
    if (bytes == nullptr && pixelCountOf(w, h) > 0)
        throw std::invalid_argument("GrayBuf: null pixel buffer");
    channel->assign(bytes, w, h);
    width = w;
    height = h;
}

GrayBuf::~GrayBuf() = default;

void GrayBuf::setSize(int w, int h) {
    checkSize(w, h);
    if (w == width && h == height)
        return;
    channel->setSize(w, h);
    width = w;
    height = h;
}

void GrayBuf::clear(uint32_t v) {
    std::fill_n(channel->pixels(), pixelCount(), lowByte(v));
}

void GrayBuf::normalize() {
    const std::size_t count = pixelCount();
    if (count == 0)
        return;
    uint8_t* pixels = channel->pixels();
    // Plain value loops, which the compiler turns into vector min/max instructions.
    uint8_t lowest = pixels[0];
    uint8_t highest = pixels[0];
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t p = pixels[i];
        lowest = p < lowest ? p : lowest;
        highest = p > highest ? p : highest;
    }
    const uint32_t minimum = lowest;
    const uint32_t range = std::max<uint32_t>(highest - minimum, 1u);
    // The stretch of every byte value, computed once: a table read per pixel
    // instead of a division.
    std::array<uint8_t, 256> stretched{};
    for (uint32_t v = minimum; v <= highest; ++v)
        stretched[v] = lowByte((v - minimum) * 255u / range);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = stretched[pixels[i]];
}

int GrayBuf::clipValue(int v) {
    if (v < 0)
        return 0;
    if (v < 256)
        return v;
    return 255;
}

int GrayBuf::modulate(uint32_t v, int amount) {
    const float factor = std::clamp(static_cast<float>(amount) / 512.0f, -1.0f, 1.0f) + 1.0f;
    // v * factor lies in 0 ... 2 * 2^32, so it fits a 64-bit integer; clip before narrowing.
    const auto scaled = static_cast<int64_t>(static_cast<double>(v) * static_cast<double>(factor));
    return clipValue(static_cast<int>(std::min<int64_t>(scaled, 256)));
}

GrayBuf& GrayBuf::fromBuf(RGBBuf* rgb) {
    if (rgb == nullptr)
        throw std::invalid_argument("GrayBuf::fromBuf: null colour image");
    const int w = rgb->getWidth();
    const int h = rgb->getHeight();
    if (w != width || h != height)
        setSize(w, h);
    const Channel8* red = rgb->getRed();
    const Channel8* green = rgb->getGreen();
    const Channel8* blue = rgb->getBlue();
    checkPlaneHoldsImage();
    for (int y = 0; y < h; ++y) {
        const uint8_t* r = red->rowPixels(y, w);
        const uint8_t* g = green->rowPixels(y, w);
        const uint8_t* b = blue->rowPixels(y, w);
        uint8_t* out = channel->pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        // Whole rows in plain loops, which the compiler turns into vector arithmetic.
        for (int x = 0; x < w; ++x)
            out[x] = lowByte((2125u * r[x] + 7154u * g[x] + 721u * b[x]) / 10000u);
    }
    width = w;
    height = h;
    return *this;
}

const GrayBuf& GrayBuf::validFilterSource() const {
    if (filterSource == nullptr || !filterSource->isValid())
        throw std::logic_error("GrayBuf: the filter source is not a valid image");
    return *filterSource;
}

uint32_t GrayBuf::getClippedPixel(int x, int y) const {
    const GrayBuf& source = validFilterSource();
    return source.get(std::clamp(x, 0, source.width - 1), std::clamp(y, 0, source.height - 1));
}

// The weights run over scale - 1 steps, not scale: at the last fraction the result already
// equals the next pixel. Unsigned arithmetic throughout, so negative fractions wrap.
uint32_t GrayBuf::bilinearRead(int x, int y, int scale) const {
    const int cx = x / scale;
    const int cy = y / scale;
    const auto fx = static_cast<uint32_t>(x - scale * cx);
    const auto fy = static_cast<uint32_t>(y - scale * cy);
    const auto steps = static_cast<uint32_t>(scale - 1);
    const uint32_t p00 = getClippedPixel(cx, cy);
    const uint32_t p10 = getClippedPixel(cx + 1, cy);
    const uint32_t p01 = getClippedPixel(cx, cy + 1);
    const uint32_t p11 = getClippedPixel(cx + 1, cy + 1);
    const uint32_t top = p00 * (steps - fx) + p10 * fx;
    const uint32_t bottom = p01 * (steps - fx) + p11 * fx;
    return (top * (steps - fy) + bottom * fy) / (steps * steps);
}

uint32_t GrayBuf::getBilinearFilteredPixel8X(int x, int y) const {
    return bilinearRead(x, y, 8);
}

uint32_t GrayBuf::GetBilinearFilteredPixel4X(int x, int y) const {
    return bilinearRead(x, y, 4);
}

GrayBuf* GrayBuf::resampleBinaryImage(GrayBuf* source) {
    if (source == nullptr)
        throw std::invalid_argument("GrayBuf::resampleBinaryImage: null source image");
    if (!source->isValid())
        throw std::invalid_argument("GrayBuf::resampleBinaryImage: empty source image");
    // The working arrays live only for this run, whichever way it ends.
    struct ResampleState {
        GrayBuf* image;
        ~ResampleState() { image->endResample(); }
    } state{this};

    GrayBuf temp;
    temp.setSize(width, source->height);
    initResample(source->width);
    resampleRowsInto(*source, temp);
    initResample(temp.height);
    resampleColumnsInto(temp, *this);
    return this;
}

GrayBuf* GrayBuf::initResample(int n) {
    if (n < 0)
        throw std::invalid_argument("GrayBuf::initResample: negative line length");
    const auto length = static_cast<std::size_t>(n);
    resampleDiffs.assign(length, 0);
    resamplePositions.assign(length, 0.0f);
    resampleSteps.assign(length, 0);
    resampleLength = n;
    return this;
}

void GrayBuf::endResample() {
    resampleLength = 0;
    std::vector<int32_t>().swap(resampleDiffs);
    std::vector<float>().swap(resamplePositions);
    std::vector<int32_t>().swap(resampleSteps);
}

// Each run of same-signed differences (zeros join the current run) is one edge, placed at
// the difference-weighted mean of its indexes: a sub-pixel estimate of the brightness step.
int GrayBuf::resampleProcessData() {
    const int n = resampleLength;
    if (n <= 0)
        return 0;
    const std::vector<int32_t>& d = resampleDiffs;
    int count = 0;
    bool negative = d[0] < 0;
    int64_t sum = 0;
    int64_t total = d[0];
    auto storeEdge = [&] {
        resamplePositions[count] = static_cast<float>(sum) / static_cast<float>(total);
        resampleSteps[count] = static_cast<int32_t>(total);
        ++count;
    };
    for (int i = 1; i < n; ++i) {
        // A zero difference changes neither the run nor its sums; few-level lines are
        // mostly zeros.
        if (d[i] == 0)
            continue;
        if ((negative && d[i] > 0) || (!negative && d[i] < 0)) {
            if (total != 0)
                storeEdge();
            negative = d[i] < 0;
            sum = 0;
            total = 0;
        }
        sum += int64_t{i} * d[i];
        total += d[i];
    }
    if (total != 0)
        storeEdge();
    const float inverseLength = 1.0f / static_cast<float>(n);
    for (int k = 0; k < count; ++k)
        resamplePositions[k] = (resamplePositions[k] - 0.5f) * inverseLength;
    return count;
}

void GrayBuf::checkResampleLine(int lineLength, int lineIndex, int lineCount) const {
    if (resampleLength <= 0 || resampleLength != lineLength)
        throw std::invalid_argument(
            "GrayBuf: the resampling arrays were not prepared for this line length");
    if (lineIndex < 0 || lineIndex >= lineCount)
        throw std::invalid_argument("GrayBuf: resampled line lies outside the image");
}

// The pixel arrays are read and written through raw pointers, line by line; this is the
// one check that makes those accesses safe.
void GrayBuf::checkPlaneHoldsImage() const {
    if (channel->length() < pixelCount())
        throw std::out_of_range("GrayBuf: the pixel plane is smaller than the image");
}

namespace {

// i / length for every output index i, in single precision. Every line of a pass has the
// same output length, so the divisions are done once per pass.
std::vector<float> lineFractions(int length) {
    std::vector<float> fractions(static_cast<std::size_t>(std::max(length, 0)));
    for (int i = 0; i < length; ++i)
        fractions[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(length);
    return fractions;
}

// Columns resampled together: their pixels are gathered row by row into contiguous lines
// and written back row by row, so that neither image is walked with a stride of a row.
constexpr std::size_t columnBlock = 64;

// Where a run of one value begins in a resampled column of a block; the runs that begin
// on the same output row are chained through next.
struct ColumnRunStart {
    std::size_t next;
    std::size_t column;
    uint8_t value;
};
constexpr std::size_t noRunStart = ~std::size_t{0};

// Copies count columns of rows pixels (rows stride bytes apart) into contiguous lines of
// rows bytes each, tile by tile so that the rows read and the lines written stay cached.
void gatherColumns(const uint8_t* in, std::size_t stride, std::size_t count, std::size_t rows,
                   uint8_t* columns) {
    constexpr std::size_t tileRows = 64;
    for (std::size_t r0 = 0; r0 < rows; r0 += tileRows) {
        const std::size_t r1 = std::min(rows, r0 + tileRows);
        for (std::size_t b = 0; b < count; ++b) {
            uint8_t* column = columns + b * rows;
            for (std::size_t r = r0; r < r1; ++r)
                column[r] = in[r * stride + b];
        }
    }
}

} // namespace

// Resamples a contiguous line of resampleLength pixels into fractions.size() pixels, handed
// over as runs of one value: onRun(first pixel, length, value), in order. The line is read
// completely before the first run is handed over.
template <typename RunSink>
void GrayBuf::resampleLine(const uint8_t* line, const std::vector<float>& fractions,
                           RunSink&& onRun) {
    const auto n = static_cast<std::size_t>(resampleLength);
    int32_t* diffs = resampleDiffs.data();
    diffs[0] = 0;
    for (std::size_t i = 1; i < n; ++i)
        diffs[i] = int32_t{line[i]} - int32_t{line[i - 1]};
    int32_t value = line[0];
    const int edgeCount = resampleProcessData();

    // Pixel by pixel this is: apply every pending edge whose position is at most i / W, then
    // store the value. The fractions never decrease, so the pixels up to the next edge's
    // first fraction form a run of one value, found by bisection and filled at once.
    const float* positions = resamplePositions.data();
    const int32_t* steps = resampleSteps.data();
    const float* fraction = fractions.data();
    const float* end = fraction + fractions.size();
    int edge = 0;
    while (fraction != end) {
        while (edge < edgeCount && positions[edge] <= *fraction) {
            value = static_cast<int32_t>(static_cast<uint32_t>(value) +
                                         static_cast<uint32_t>(steps[edge]));
            ++edge;
        }
        const float* runEnd = end;
        if (edge < edgeCount) {
            const float position = positions[edge];
            runEnd = std::partition_point(fraction + 1, end,
                                          [position](float f) { return !(position <= f); });
        }
        onRun(static_cast<std::size_t>(fraction - fractions.data()),
              static_cast<std::size_t>(runEnd - fraction), lowByte(static_cast<uint32_t>(value)));
        fraction = runEnd;
    }
}

// The same into a contiguous output line; out may be the line itself.
void GrayBuf::resampleLineInto(const uint8_t* line, const std::vector<float>& fractions,
                               uint8_t* out) {
    resampleLine(line, fractions, [out](std::size_t first, std::size_t length, uint8_t value) {
        std::memset(out + first, value, length);
    });
}

void GrayBuf::resampleRow(GrayBuf* from, GrayBuf* to, int y) {
    if (from == nullptr || to == nullptr)
        throw std::invalid_argument("GrayBuf::resampleRow: null image");
    checkResampleLine(from->width, y, from->height);
    from->checkPlaneHoldsImage();
    to->checkPlaneHoldsImage();
    // A row outside the target is computed but not stored.
    std::vector<uint8_t> row(static_cast<std::size_t>(to->width));
    resampleLineInto(from->channel->pixels() + from->pixelIndex(0, y), lineFractions(to->width),
                     row.data());
    if (y < to->height)
        std::copy(row.begin(), row.end(), to->channel->pixels() + to->pixelIndex(0, y));
}

void GrayBuf::resampleCol(GrayBuf* from, GrayBuf* to, int x) {
    if (from == nullptr || to == nullptr)
        throw std::invalid_argument("GrayBuf::resampleCol: null image");
    checkResampleLine(from->height, x, from->width);
    from->checkPlaneHoldsImage();
    to->checkPlaneHoldsImage();
    std::vector<uint8_t> column(static_cast<std::size_t>(from->height));
    for (int i = 0; i < from->height; ++i)
        column[static_cast<std::size_t>(i)] = from->channel->pixels()[from->pixelIndex(x, i)];
    std::vector<uint8_t> resampled(static_cast<std::size_t>(to->height));
    resampleLineInto(column.data(), lineFractions(to->height), resampled.data());
    // A column outside the target is computed but not stored.
    if (x >= to->width)
        return;
    for (int i = 0; i < to->height; ++i)
        to->channel->pixels()[to->pixelIndex(x, i)] = resampled[static_cast<std::size_t>(i)];
}

// Every row of from into the row of the same index of to, which has from's height.
void GrayBuf::resampleRowsInto(const GrayBuf& from, GrayBuf& to) {
    from.checkPlaneHoldsImage();
    to.checkPlaneHoldsImage();
    const std::vector<float> fractions = lineFractions(to.width);
    for (int y = 0; y < from.height; ++y)
        resampleLineInto(from.channel->pixels() + from.pixelIndex(0, y), fractions,
                         to.channel->pixels() + to.pixelIndex(0, y));
}

// Every column of from into the column of the same index of to, which has from's width.
// Each column goes through exactly the arithmetic of resampleCol. The resampled columns of
// a block are kept as the rows where their runs begin, so that each output row of the
// block is a copy of the block's current values, updated only where a run begins.
void GrayBuf::resampleColumnsInto(const GrayBuf& from, GrayBuf& to) {
    from.checkPlaneHoldsImage();
    to.checkPlaneHoldsImage();
    const auto inLength = static_cast<std::size_t>(from.height);
    const auto outLength = static_cast<std::size_t>(to.height);
    const auto fromWidth = static_cast<std::size_t>(from.width);
    const auto toWidth = static_cast<std::size_t>(to.width);
    const std::vector<float> fractions = lineFractions(to.height);
    std::vector<uint8_t> columns(columnBlock * inLength);
    std::vector<std::size_t> firstRunStart(outLength);
    std::vector<ColumnRunStart> runStarts;
    std::array<uint8_t, columnBlock> current{};
    const uint8_t* in = from.channel->pixels();
    uint8_t* out = to.channel->pixels();
    for (std::size_t x0 = 0; x0 < fromWidth; x0 += columnBlock) {
        const std::size_t count = std::min(columnBlock, fromWidth - x0);
        gatherColumns(in + x0, fromWidth, count, inLength, columns.data());
        std::fill(firstRunStart.begin(), firstRunStart.end(), noRunStart);
        runStarts.clear();
        for (std::size_t b = 0; b < count; ++b)
            resampleLine(columns.data() + b * inLength, fractions,
                         [&](std::size_t first, std::size_t, uint8_t value) {
                             runStarts.push_back({firstRunStart[first], b, value});
                             firstRunStart[first] = runStarts.size() - 1;
                         });
        // Every column has a run beginning at row 0, so current is complete from there on.
        for (std::size_t i = 0; i < outLength; ++i) {
            for (std::size_t s = firstRunStart[i]; s != noRunStart; s = runStarts[s].next)
                current[runStarts[s].column] = runStarts[s].value;
            std::memcpy(out + i * toWidth + x0, current.data(), count);
        }
    }
}

} // namespace Image
} // namespace AztecCore
