/*
 * Fills a colour image held as three byte planes, from packed pixel buffers or by drawing lines
 * into it. The loaders validate their input, then resize, then store pixel by pixel through
 * setPixel, so rejected input leaves the old image intact. Lines and boxes all end in the integer
 * draw, which clamps the end points into the image and hands over to one of two walkers, chosen by
 * the longer extent.
 */
#include "core/image/RGBBuf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

namespace AztecCore {
namespace Image {

namespace {

void checkSize(int w, int h, const char* message) {
    if (w < 0 || h < 0)
        throw std::invalid_argument(message);
}

uint64_t pixelCount(int w, int h) {
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
}

std::size_t pixelIndex(int x, int y, int w) {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
}

// Converting NaN or an out-of-range double to int is undefined, so NaN becomes 0 and large values
// stop at the int limits; the rest lose their fraction, -0.7 giving 0.
int truncateToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

void RGBBuf::setSize(int w, int h) {
    checkSize(w, h, "RGBBuf::setSize: negative size");
    // All three planes are built before a member changes, so a failed allocation leaves the old
    // planes and size matching each other.
    auto newRed = std::make_unique<Channel8>(w, h);
    auto newGreen = std::make_unique<Channel8>(w, h);
    auto newBlue = std::make_unique<Channel8>(w, h);
    red = std::move(newRed);
    green = std::move(newGreen);
    blue = std::move(newBlue);
    width = w;
    height = h;
}

// An unchanged size keeps the planes and their old pixels; the loaders then overwrite every one.
void RGBBuf::resizeFor(int w, int h) {
    if (w != width || h != height)
        setSize(w, h);
}

void RGBBuf::color(unsigned char r, unsigned char g, unsigned char b) {
    colorRed = r;
    colorGreen = g;
    colorBlue = b;
}

void RGBBuf::setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    red->set(x, y, r);
    green->set(x, y, g);
    blue->set(x, y, b);
}

void RGBBuf::plot(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height)
        paint(x, y);
}

void RGBBuf::draw(int x0, int y0, int x1, int y1) {
    // std::clamp needs its upper bound at or above the lower one, which an empty image would
    // break.
    if (width <= 0 || height <= 0)
        return;
    // Each coordinate is clamped on its own, so a line leaving the image can change slope: in an
    // 11 x 11 image, (0, 0) to (20, 10) is drawn to (10, 10).
    x0 = std::clamp(x0, 0, width - 1);
    x1 = std::clamp(x1, 0, width - 1);
    y0 = std::clamp(y0, 0, height - 1);
    y1 = std::clamp(y1, 0, height - 1);
    if (std::abs(y1 - y0) < std::abs(x1 - x0))
        drawMostlyHorizontal(x0, y0, x1, y1);
    else
        drawMostlyVertical(x0, y0, x1, y1);
}

// The minor coordinate steps only when the accumulated error exceeds the whole major
// extent, so a sloped line may stop one pixel short of its far end in the minor direction.
void RGBBuf::drawMostlyHorizontal(int x0, int y0, int x1, int y1) {
    int dx = x1 - x0;
    int dy = y1 - y0;
    // The loop only counts upwards, so the ends are swapped, y starts from the new left end and
    // both differences change sign, leaving dx positive for the error tests.
    if (x1 < x0) {
        std::swap(x0, x1);
        y0 = y1;
        dx = -dx;
        dy = -dy;
    }
    int y = y0;
    int e = 0;
    for (int x = x0; x <= x1; ++x) {
        paint(x, y);
        // From (0, 0) to (4, 2), e runs 2, 4, 6: the first three pixels lie in row 0, then y
        // becomes 1 and e drops to 2. The last two lie in row 1, and the step to row 2 comes after
        // the final paint.
        e += dy;
        if (e > dx) {
            ++y;
            e -= dx;
        } else if (e < -dx) {
            --y;
            e += dx;
        }
    }
}

// The same walk with the axes exchanged. It also takes exact diagonals and single points; with
// both differences 0 it paints one pixel.
void RGBBuf::drawMostlyVertical(int x0, int y0, int x1, int y1) {
    int dx = x1 - x0;
    int dy = y1 - y0;
    if (y1 < y0) {
        std::swap(y0, y1);
        x0 = x1;
        dx = -dx;
        dy = -dy;
    }
    int x = x0;
    int e = 0;
    for (int y = y0; y <= y1; ++y) {
        paint(x, y);
        e += dx;
        if (e > dy) {
            ++x;
            e -= dy;
        } else if (e < -dy) {
            --x;
            e += dy;
        }
    }
}

void RGBBuf::draw(double x0, double y0, double x1, double y1) {
    draw(truncateToInt(x0), truncateToInt(y0), truncateToInt(x1), truncateToInt(y1));
}

// The corners may come in any order, since every edge is parallel to an axis and draw sorts its
// ends.
void RGBBuf::box(int x0, int y0, int x1, int y1) {
    draw(x0, y0, x1, y0);
    draw(x1, y0, x1, y1);
    draw(x1, y1, x0, y1);
    draw(x0, y1, x0, y0);
}

void RGBBuf::fromWriteableBitmapRGB(const std::vector<uint8_t>& bytes, int w, int h) {
    checkSize(w, h, "RGBBuf::fromWriteableBitmapRGB: negative size");
    // Only whole triples count: 8 bytes make 2 pixels, too few for a 3 x 1 image.
    if (bytes.size() / 3 < pixelCount(w, h))
        throw std::invalid_argument(
            "RGBBuf::fromWriteableBitmapRGB: buffer shorter than 3 * width * height bytes");
    resizeFor(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = 3 * pixelIndex(x, y, w);
            setPixel(x, y, bytes[i], bytes[i + 1], bytes[i + 2]);
        }
    }
}

void RGBBuf::fromWriteableBitmapBGRA(const unsigned char* bytes, int w, int h) {
    checkSize(w, h, "RGBBuf::fromWriteableBitmapBGRA: negative size");
    if (bytes == nullptr && pixelCount(w, h) > 0)
        throw std::invalid_argument("RGBBuf::fromWriteableBitmapBGRA: null buffer");
    resizeFor(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* pixel = bytes + 4 * pixelIndex(x, y, w);
            // Bytes arrive as blue, green, red; the fourth is ignored.
            setPixel(x, y, pixel[2], pixel[1], pixel[0]);
        }
    }
}

template <typename Element>
void RGBBuf::loadPacked(const std::vector<Element>* pixels, int w, int h) {
    checkSize(w, h, "RGBBuf::fromWriteableBitmap: negative size");
    if (pixels == nullptr)
        throw std::invalid_argument("RGBBuf::fromWriteableBitmap: null pixel vector");
    if (pixels->size() < pixelCount(w, h))
        throw std::invalid_argument(
            "RGBBuf::fromWriteableBitmap: vector shorter than width * height pixels");
    resizeFor(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red comes from bits 16 to 23, green from 8 to 15, blue from 0 to 7: 0x00112233 gives
            // 0x11, 0x22, 0x33. A one-byte element has only the low bits, so 200 gives (0, 0,
            // 200).
            const uint32_t v = (*pixels)[pixelIndex(x, y, w)];
            setPixel(x, y, static_cast<unsigned char>((v >> 16) & 0xFFu),
                     static_cast<unsigned char>((v >> 8) & 0xFFu),
                     static_cast<unsigned char>(v & 0xFFu));
        }
    }
}

void RGBBuf::fromWriteableBitmap(const std::vector<uint8_t>* pixels, int w, int h) {
    loadPacked(pixels, w, h);
}

void RGBBuf::fromWriteableBitmap(const std::vector<uint32_t>* pixels, int w, int h) {
    loadPacked(pixels, w, h);
}

} // namespace Image
} // namespace AztecCore
