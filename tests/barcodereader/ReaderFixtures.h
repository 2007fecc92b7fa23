#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/barcode/BarCodeReader.h"
#include "core/image/GrayBuf.h"

namespace kavtest {

// A grey image of one level with a few pixels set.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    Canvas(int w, int h, std::uint8_t level)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), level) {}

    void set(int x, int y, std::uint8_t v) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = v;
    }
    void fill(int x0, int y0, int x1, int y1, std::uint8_t v) {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, v);
    }
    std::unique_ptr<AztecCore::Image::GrayBuf> image() const {
        return std::make_unique<AztecCore::Image::GrayBuf>(pixels, width, height);
    }
};

// Installs the canvas as the reader's frame and binarises all of it at the
// thresholds 64 / 128 / 192 (dark below 128).
inline void binariseWhole(AztecCore::Barcode::BarCodeReader& reader, const Canvas& canvas) {
    auto image = canvas.image();
    reader.setGray(image.get());
    // calcMono leaves the window's last row and column alone, so the window
    // reaches one beyond the image (it is clipped to the image first).
    reader.calcMono(reader.getFrame(), 0, 0, canvas.width, canvas.height, 64, 128, 192);
    for (int x = 0; x < canvas.width; ++x) {
        const auto v = canvas.pixels[static_cast<std::size_t>(canvas.height - 1) * canvas.width + x];
        reader.getMono()->set(x, canvas.height - 1, v >= 128 ? 255 : 0);
    }
    for (int y = 0; y < canvas.height; ++y) {
        const auto v = canvas.pixels[static_cast<std::size_t>(y) * canvas.width + canvas.width - 1];
        reader.getMono()->set(canvas.width - 1, y, v >= 128 ? 255 : 0);
    }
}

// The binarised image that binariseWhole gives the reader, for the fills on their own.
inline AztecCore::Image::GrayBuf binarised(const Canvas& canvas) {
    AztecCore::Barcode::BarCodeReader reader;
    binariseWhole(reader, canvas);
    return AztecCore::Image::GrayBuf(*reader.getMono());
}

// The phase filter as processPhaseFilter2 and analizePhaseFilter define it,
// from single-pixel samples through the reader's current mapping.
inline double phaseBySinglePixels(AztecCore::Barcode::BarCodeReader& reader, int u, int v, bool vertical) {
    std::vector<std::int32_t> errors(19);
    std::vector<std::int32_t> line(81);
    for (int d = -9; d <= 9; ++d) {
        for (int e = -40; e <= 40; ++e)
            line[static_cast<std::size_t>(e + 40)] = static_cast<std::int32_t>(
                vertical ? reader.getPixel(u + d / 5.0, v + e / 5.0) : reader.getPixel(u + e / 5.0, v + d / 5.0));
        errors[static_cast<std::size_t>(d + 9)] = reader.processPhaseFilter2(&line, 5);
    }
    return (vertical ? u : v) + (reader.analizePhaseFilter(&errors, 5) - 9) / 5.0;
}

}  // namespace kavtest
