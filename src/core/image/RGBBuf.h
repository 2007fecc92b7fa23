#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/Channel8.h"

namespace AztecCore {
namespace Image {

// A colour image as three 8-bit planes, with a drawing colour for overlay lines, boxes and
// points. It starts empty (0 x 0, no planes); setSize or a loader fills it.
class RGBBuf {
public:
    RGBBuf() = default;
    RGBBuf(const RGBBuf&) = delete;
    RGBBuf& operator=(const RGBBuf&) = delete;
    ~RGBBuf() = default;

    // Replaces the planes by new black planes of w x h. Negative sizes throw
    // std::invalid_argument.
    void setSize(int w, int h);
    // Sets the drawing colour.
    void color(unsigned char r, unsigned char g, unsigned char b);
    // Sets pixel (x, y) to the drawing colour; nothing happens outside the image.
    void plot(int x, int y);
    // A line in the drawing colour between the endpoints clamped into the image.
    void draw(int x0, int y0, int x1, int y1);
    // The same after truncating each coordinate toward zero (saturated to the int range;
    // NaN counts as 0).
    void draw(double x0, double y0, double x1, double y1);
    // The outline (x0, y0)-(x1, y0)-(x1, y1)-(x0, y1)-(x0, y0), drawn in that order.
    void box(int x0, int y0, int x1, int y1);

    // Loaders, row by row, top row first. Each resizes the image when the size differs.
    // 3 bytes per pixel: red, green, blue. Negative sizes or a vector shorter than 3*w*h
    // throw std::invalid_argument.
    void fromWriteableBitmapRGB(const std::vector<uint8_t>& bytes, int w, int h);
    // 4 bytes per pixel: blue, green, red, alpha (ignored). The buffer must hold 4*w*h bytes
    // (this cannot be checked); negative sizes or a null buffer for a non-empty image throw
    // std::invalid_argument.
    void fromWriteableBitmapBGRA(const unsigned char* bytes, int w, int h);
    // One element per pixel, split as a 32-bit value 0xRRGGBB: a byte element lands in blue,
    // with red and green 0; a 32-bit element gives all three. A null or short vector, or
    // negative sizes, throw std::invalid_argument.
    void fromWriteableBitmap(const std::vector<uint8_t>* pixels, int w, int h);
    void fromWriteableBitmap(const std::vector<uint32_t>* pixels, int w, int h);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The planes; null until the image has been given a size.
    Channel8* getRed() { return red.get(); }
    Channel8* getGreen() { return green.get(); }
    Channel8* getBlue() { return blue.get(); }
    const Channel8* getRed() const { return red.get(); }
    const Channel8* getGreen() const { return green.get(); }
    const Channel8* getBlue() const { return blue.get(); }

private:
    void resizeFor(int w, int h);
    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b);
    void paint(int x, int y) { setPixel(x, y, colorRed, colorGreen, colorBlue); }
    void drawMostlyHorizontal(int x0, int y0, int x1, int y1);
    void drawMostlyVertical(int x0, int y0, int x1, int y1);
    template <typename Element>
    void loadPacked(const std::vector<Element>* pixels, int w, int h);

    std::unique_ptr<Channel8> red;
    std::unique_ptr<Channel8> green;
    std::unique_ptr<Channel8> blue;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t colorRed = 0;
    uint8_t colorGreen = 0;
    uint8_t colorBlue = 0;
};

} // namespace Image
} // namespace AztecCore
