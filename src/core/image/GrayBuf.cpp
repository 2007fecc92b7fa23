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
    Channel8* red = rgb->getRed();
    Channel8* green = rgb->getGreen();
    Channel8* blue = rgb->getBlue();
    for (int y = 0; y < h; ++y) {
        channel->selectRow(y);
        red->selectRow(y);
        green->selectRow(y);
        blue->selectRow(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t grey = (2125u * red->rowGet(x) + 7154u * green->rowGet(x) +
                                   721u * blue->rowGet(x)) / 10000u;
            channel->rowPut(x, grey);
        }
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
    for (int y = 0; y < source->height; ++y)
        resampleRow(source, &temp, y);
    initResample(temp.height);
    for (int x = 0; x < temp.width; ++x)
        resampleCol(&temp, this, x);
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

int32_t GrayBuf::applyEdgesUpTo(float fraction, int edgeCount, int& edge, int32_t value) const {
    while (edge < edgeCount && resamplePositions[edge] <= fraction) {
        value += resampleSteps[edge];
        ++edge;
    }
    return value;
}

void GrayBuf::resampleRow(GrayBuf* from, GrayBuf* to, int y) {
    if (from == nullptr || to == nullptr)
        throw std::invalid_argument("GrayBuf::resampleRow: null image");
    checkResampleLine(from->width, y, from->height);
    Channel32* source = from->channel.get();
    source->selectRow(y);
    resampleDiffs[0] = 0;
    auto previous = static_cast<int32_t>(source->rowGet());
    for (int i = 1; i < resampleLength; ++i) {
        const auto current = static_cast<int32_t>(source->rowGet());
        resampleDiffs[i] = current - previous;
        previous = current;
    }
    const int edgeCount = resampleProcessData();

    const int outputWidth = to->width;
    auto value = static_cast<int32_t>(from->get(0, y));
    int edge = 0;
    for (int i = 0; i < outputWidth; ++i) {
        const float fraction = static_cast<float>(i) / static_cast<float>(outputWidth);
        value = applyEdgesUpTo(fraction, edgeCount, edge, value);
        to->set(i, y, static_cast<uint32_t>(value));
    }
}

void GrayBuf::resampleCol(GrayBuf* from, GrayBuf* to, int x) {
    if (from == nullptr || to == nullptr)
        throw std::invalid_argument("GrayBuf::resampleCol: null image");
    checkResampleLine(from->height, x, from->width);
    Channel32* source = from->channel.get();
    source->selectCol(x);
    resampleDiffs[0] = 0;
    auto previous = static_cast<int32_t>(source->colGet(0));
    for (int i = 1; i < resampleLength; ++i) {
        const auto current = static_cast<int32_t>(source->colGet(i));
        resampleDiffs[i] = current - previous;
        previous = current;
    }
    const int edgeCount = resampleProcessData();

    const int outputHeight = to->height;
    auto value = static_cast<int32_t>(from->get(x, 0));
    int edge = 0;
    for (int i = 0; i < outputHeight; ++i) {
        const float fraction = static_cast<float>(i) / static_cast<float>(outputHeight);
        value = applyEdgesUpTo(fraction, edgeCount, edge, value);
        to->set(x, i, static_cast<uint32_t>(value));
    }
}

} // namespace Image
} // namespace AztecCore
