#include "photo/PhotoScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/image/Channel8.h"
#include "core/image/RGBBuf.h"

namespace kavtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, the same on every platform.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [lo, hi].
    int between(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::uint32_t state_;
};

struct Colour {
    int r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h) : photo_{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)} {}
    explicit Canvas(Photo photo) : photo_(std::move(photo)) {}

    void put(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= photo_.width || y >= photo_.height) return;
        std::uint8_t* p = &photo_.rgb[(static_cast<std::size_t>(y) * photo_.width + x) * 3];
        p[0] = clamp(c.r);
        p[1] = clamp(c.g);
        p[2] = clamp(c.b);
    }
    void fill(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = std::max(y0, 0); y < std::min(y1, photo_.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, photo_.width); ++x) put(x, y, c);
    }
    Photo& photo() { return photo_; }

private:
    static std::uint8_t clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
    Photo photo_;
};

Colour randomColour(Dice& dice, int lo, int hi) {
    return {dice.between(lo, hi), dice.between(lo, hi), dice.between(lo, hi)};
}

void paintGradient(Canvas& canvas, Dice& dice) {
    const Colour a = randomColour(dice, 90, 200);
    const Colour b = randomColour(dice, 60, 170);
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double t = (static_cast<double>(x) / w + static_cast<double>(y) / h) / 2.0;
            canvas.put(x, y, {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
                              static_cast<int>(a.b + (b.b - a.b) * t)});
        }
    }
}

void paintBoxes(Canvas& canvas, Dice& dice, int count) {
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    const int side = std::min(w, h);
    for (int i = 0; i < count; ++i) {
        const int bw = dice.between(side / 25, side / 5);
        const int bh = dice.between(side / 25, side / 5);
        const int x = dice.between(0, w - 1);
        const int y = dice.between(0, h - 1);
        canvas.fill(x, y, x + bw, y + bh, randomColour(dice, 20, 240));
    }
}

// Lines of dark dashes, like printed text seen from afar.
void paintText(Canvas& canvas, Dice& dice, int blocks) {
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    const int unit = std::max(2, std::min(w, h) / 160);
    for (int i = 0; i < blocks; ++i) {
        int x0 = dice.between(0, w - 1);
        int y = dice.between(0, h - 1);
        const int lines = dice.between(2, 4);
        const int length = dice.between(20, 50) * unit;
        const Colour ink = randomColour(dice, 0, 60);
        for (int line = 0; line < lines; ++line, y += 3 * unit) {
            for (int x = x0; x < x0 + length;) {
                const int dash = dice.between(1, 5) * unit;
                canvas.fill(x, y, x + dash, y + 2 * unit - 1, ink);
                x += dash + unit;
            }
        }
    }
}

// A few thin lines at random angles: edges that run across the scene.
void paintStrokes(Canvas& canvas, Dice& dice, int count) {
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    for (int i = 0; i < count; ++i) {
        const double angle = dice.between(0, 359) * kPi / 180.0;
        const int x0 = dice.between(0, w - 1);
        const int y0 = dice.between(0, h - 1);
        const int length = dice.between(std::min(w, h) / 8, std::min(w, h) / 2);
        const Colour c = randomColour(dice, 0, 255);
        for (int t = 0; t < length; ++t) {
            const int x = x0 + static_cast<int>(std::lround(t * std::cos(angle)));
            const int y = y0 + static_cast<int>(std::lround(t * std::sin(angle)));
            canvas.fill(x, y, x + 2, y + 2, c);
        }
    }
}

void paintClutter(Canvas& canvas, std::uint32_t seed) {
    Dice dice(seed);
    paintGradient(canvas, dice);
    paintBoxes(canvas, dice, 14);
    paintStrokes(canvas, dice, 6);
    paintText(canvas, dice, 3);
}

// The symbol on a light label: the label is the rendered frame around the symbol,
// whose background is the light level.
void pasteSymbol(Canvas& canvas, const ZintSymbol& symbol, const PhotoOptions& o) {
    const double turn = o.rotation * kPi / 180.0;
    const double extent = (symbol.size + 2.0 * 4 + 2.0) * o.moduleSize *
                          (std::fabs(std::cos(turn)) + std::fabs(std::sin(turn)));
    const int side = static_cast<int>(std::ceil(extent)) + 2;
    const int x0 = static_cast<int>(std::floor(o.centreX - side / 2.0));
    const int y0 = static_cast<int>(std::floor(o.centreY - side / 2.0));
    FrameOptions f;
    f.width = side;
    f.height = side;
    f.offsetX = o.centreX - (x0 + side / 2.0);
    f.offsetY = o.centreY - (y0 + side / 2.0);
    f.moduleSize = o.moduleSize;
    f.rotation = o.rotation;
    f.blur = o.blur;
    f.noise = 0.0;
    f.dark = 30.0;
    f.light = 225.0;
    f.seed = o.seed;
    const Frame label = renderFrame(symbol, f);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int g = label.at(x, y);
            canvas.put(x0 + x, y0 + y, {g, g, g * 19 / 20});  // a slightly warm paper
        }
    }
    std::array<FramePoint, 4> corners = label.symbolCorners;
    for (FramePoint& c : corners) c = {c.x + x0, c.y + y0};
    canvas.photo().symbolCorners.push_back(corners);
}

void addNoise(Canvas& canvas, double amplitude, std::uint32_t seed) {
    const int spread = static_cast<int>(std::lround(amplitude));
    if (spread <= 0) return;
    Dice dice(seed ^ 0x5bd1e995u);
    for (std::uint8_t& v : canvas.photo().rgb)
        v = static_cast<std::uint8_t>(std::clamp(v + dice.between(-spread, spread), 0, 255));
}

}  // namespace

Photo renderPhoto(const ZintSymbol* symbol, const PhotoOptions& options) {
    Canvas canvas(options.width, options.height);
    if (options.clutter)
        paintClutter(canvas, options.seed);
    else
        canvas.fill(0, 0, options.width, options.height, {150, 150, 150});
    if (symbol != nullptr && symbol->ok()) pasteSymbol(canvas, *symbol, options);
    addNoise(canvas, options.noise, options.seed);
    return std::move(canvas.photo());
}

void addSymbol(Photo& photo, const ZintSymbol& symbol, const PhotoOptions& options) {
    Canvas canvas(std::move(photo));
    if (symbol.ok()) pasteSymbol(canvas, symbol, options);
    photo = std::move(canvas.photo());
}

ZintSymbol scrambledBeyond(ZintSymbol symbol, int keep, std::uint32_t seed) {
    Dice dice(seed);
    const int c = symbol.size / 2;
    for (int y = 0; y < symbol.size; ++y)
        for (int x = 0; x < symbol.size; ++x)
            if (std::max(std::abs(x - c), std::abs(y - c)) > keep)
                symbol.modules[static_cast<std::size_t>(y) * symbol.size + x] = dice.next() & 1u;
    return symbol;
}

Photo uniformPhoto(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Canvas canvas(width, height);
    canvas.fill(0, 0, width, height, {r, g, b});
    return std::move(canvas.photo());
}

void loadPhoto(const Photo& photo, AztecCore::Image::RGBBuf& image) {
    image.fromWriteableBitmapRGB(photo.rgb, photo.width, photo.height);
}

Photo photoOf(const AztecCore::Image::RGBBuf& image) {
    Photo photo{image.getWidth(), image.getHeight(), {}};
    photo.rgb.reserve(static_cast<std::size_t>(photo.width) * photo.height * 3);
    for (int y = 0; y < photo.height; ++y) {
        for (int x = 0; x < photo.width; ++x) {
            photo.rgb.push_back(image.getRed()->get(x, y));
            photo.rgb.push_back(image.getGreen()->get(x, y));
            photo.rgb.push_back(image.getBlue()->get(x, y));
        }
    }
    return photo;
}

}  // namespace kavtest
