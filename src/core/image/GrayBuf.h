#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/Channel32.h"

namespace AztecCore {
namespace Image {

class RGBBuf;

// The grey image every recognition stage works on: width x height pixels of one byte each
// in a Channel32 plane. Writes keep the low 8 bits of the value; reads outside the image
// give outsideValue, which every caller treats as light.
class GrayBuf {
public:
    static constexpr uint32_t outsideValue = 999999999u;

    // The empty image: 0 x 0 (not valid) over a plane of one pixel.
    GrayBuf();
    // A copy of the other image's pixels and size; no filter source, no resampling state.
    // A null image throws std::invalid_argument.
    explicit GrayBuf(const GrayBuf* other);
    GrayBuf(const GrayBuf& other);
    GrayBuf& operator=(const GrayBuf& other);
    // An image of w x h whose pixel (x, y) is byte x + y*w: the first w*h bytes, row by row;
    // further bytes are ignored. Negative sizes or a vector shorter than w*h throw
    // std::invalid_argument.
    GrayBuf(const std::vector<uint8_t>& bytes, int w, int h);
    // The same from raw bytes, which must hold at least w*h bytes (this cannot be checked).
    // Negative sizes, or a null pointer for a non-empty image, throw std::invalid_argument.
    GrayBuf(const unsigned char* bytes, int w, int h);
    ~GrayBuf();

    // The pixel (0 to 255), or outsideValue when (x, y) lies outside the image.
    uint32_t get(int x, int y) const {
        if (!contains(x, y))
            return outsideValue;
        return channel->pixels()[pixelIndex(x, y)];
    }
    // Writes the low 8 bits of v; a write outside the image is dropped.
    void set(int x, int y, uint32_t v) {
        if (contains(x, y))
            channel->pixels()[pixelIndex(x, y)] = static_cast<uint8_t>(v & 0xFFu);
    }

    bool isValid() const { return width > 0 && height > 0; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The plane itself, for row and column cursor scans.
    Channel32* getChannel() { return channel.get(); }
    const Channel32* getChannel() const { return channel.get(); }

    // Does nothing if the size is unchanged; otherwise grows the plane as needed and stores
    // the new size. Pixels are neither cleared nor re-laid-out. Negative sizes throw
    // std::invalid_argument.
    void setSize(int w, int h);
    // Sets every pixel to the low 8 bits of v.
    void clear(uint32_t v);
    // Stretches the pixel values to the full range 0 to 255; a constant image becomes 0.
    void normalize();

    // 0 below 0, v up to 255, 255 above.
    static int clipValue(int v);
    // v scaled by the contrast factor 1 + amount / 512 (factor clamped to 0 ... 2), clipped.
    static int modulate(uint32_t v, int amount);

    // Turns a colour image into this grey image. A null image throws std::invalid_argument.
    GrayBuf& fromBuf(RGBBuf* rgb);

    // The image that the clipped and bilinear reads sample (not owned).
    void setFilterSource(GrayBuf* source) { filterSource = source; }
    // Pixel of the filter source with x and y clamped into it. Without a valid filter source
    // these reads throw std::logic_error.
    uint32_t getClippedPixel(int x, int y) const;
    // Bilinear reads of the filter source at (x / 8, y / 8) and (x / 4, y / 4).
    uint32_t getBilinearFilteredPixel8X(int x, int y) const;
    uint32_t GetBilinearFilteredPixel4X(int x, int y) const;

    // Resamples a few-level (typically black-and-white) source into this image, whose size
    // must already be set, keeping its edges sharp. Returns this image. A null or empty
    // source throws std::invalid_argument.
    GrayBuf* resampleBinaryImage(GrayBuf* source);
    // Prepares the working arrays for lines of n pixels. Returns this image.
    GrayBuf* initResample(int n);
    // Turns the differences of the current line into edges; returns their number.
    int resampleProcessData();
    // Resample row y of from into row y of to (at to's width), column x into column x (at
    // to's height). The working arrays must have been prepared for the from-line's length.
    void resampleRow(GrayBuf* from, GrayBuf* to, int y);
    void resampleCol(GrayBuf* from, GrayBuf* to, int x);

private:
    bool contains(int x, int y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
    }
    // Only for (x, y) inside the image: the plane holds at least width x height bytes.
    std::size_t pixelIndex(int x, int y) const {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    std::size_t pixelCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    const GrayBuf& validFilterSource() const;
    uint32_t bilinearRead(int x, int y, int scale) const;
    void checkResampleLine(int lineLength, int lineIndex, int lineCount) const;
    void checkPlaneHoldsImage() const;
    template <typename RunSink>
    void resampleLine(const uint8_t* line, const std::vector<float>& fractions, RunSink&& onRun);
    void resampleLineInto(const uint8_t* line, const std::vector<float>& fractions, uint8_t* out);
    void resampleRowsInto(const GrayBuf& from, GrayBuf& to);
    void resampleColumnsInto(const GrayBuf& from, GrayBuf& to);
    void endResample();

    std::unique_ptr<Channel32> channel;
    int32_t width = 0;
    int32_t height = 0;
    GrayBuf* filterSource = nullptr;

    // Working state of resampleBinaryImage; empty outside a resampling run.
    int32_t resampleLength = 0;
    std::vector<int32_t> resampleDiffs;
    std::vector<float> resamplePositions;
    std::vector<int32_t> resampleSteps;
};

} // namespace Image
} // namespace AztecCore
