/*
 * Paints synthetic RGB photos from a seed and lays rendered symbols on them, so that a test knows
 * beforehand what a picture holds and where. Data takes one path: a scene painter covers a black
 * Canvas, pasteSymbol puts the symbol's label over it and records its corners, and noise goes over
 * the result last. The painters of a scene share one Dice by reference, so adding, dropping or
 * moving a draw changes whatever is painted after it for the same seed. Further symbols can be
 * laid on a finished photo, and their corners follow the earlier ones.
 */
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
    // Seed 0 starts from 0x9E3779B9 and not from 0, a state in which the shifts in next() would
    // stay stuck. The multiplication sets neighbouring seeds far apart.
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    // One xorshift step. It maps states one to one, so a nonzero state does not turn into 0.
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [lo, hi].
    int between(int lo, int hi) {
        // Needs hi >= lo, since hi = lo - 1 would divide by zero. For between(-3, 3) the remainder
        // by 7 is 0 to 6, which gives -3 to 3. With lo == hi the result is fixed, but a draw is
        // still used up.
        return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::uint32_t state_;
};

// Channels are ints so that shading can be added to them freely; put() brings them into byte
// range.
struct Colour {
    int r, g, b;
};

// Owns the photo while it is painted. Drawing outside the picture is ignored, so painters may
// place shapes across its edges.
class Canvas {
public:
    Canvas(int w, int h) : photo_{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)} {}
    explicit Canvas(Photo photo) : photo_(std::move(photo)) {}

    void put(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= photo_.width || y >= photo_.height) return;
        // The index is widened before it is multiplied, so the product is not computed in int.
        // Pixels lie row by row, three bytes each.
        std::uint8_t* p = &photo_.rgb[(static_cast<std::size_t>(y) * photo_.width + x) * 3];
        p[0] = clamp(c.r);
        p[1] = clamp(c.g);
        p[2] = clamp(c.b);
    }
    // The right and lower bounds are exclusive: fill(0, 0, w, h) covers the picture, and
    // neighbouring rectangles that share a bound do not overlap. An empty or reversed rectangle
    // paints nothing.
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
    // Braces evaluate their elements from left to right, so red, green and blue take their draws
    // in a fixed order.
    return {dice.between(lo, hi), dice.between(lo, hi), dice.between(lo, hi)};
}

void paintGradient(Canvas& canvas, Dice& dice) {
    const Colour a = randomColour(dice, 90, 200);
    const Colour b = randomColour(dice, 60, 170);
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The mean of the two relative positions: 0 at the top left and just under 1 at the
            // bottom right, so the colour runs diagonally from a to b.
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
        // For 800 by 600 the sides are 24 to 120 pixels. In a 1 by 1 picture both bounds are 0,
        // and the boxes come out empty.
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
            // Only the start of a dash is checked against the length, so the last one may reach
            // past it and line ends come out ragged.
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
        // Steps of one pixel with a 2 by 2 dab at each leave no holes in the line, whatever its
        // angle.
        for (int t = 0; t < length; ++t) {
            const int x = x0 + static_cast<int>(std::lround(t * std::cos(angle)));
            const int y = y0 + static_cast<int>(std::lround(t * std::sin(angle)));
            canvas.fill(x, y, x + 2, y + 2, c);
        }
    }
}

void paintClutter(Canvas& canvas, std::uint32_t seed) {
    Dice dice(seed);
    // The gradient covers the whole canvas, so it has to come before the shapes.
    paintGradient(canvas, dice);
    paintBoxes(canvas, dice, 14);
    paintStrokes(canvas, dice, 6);
    paintText(canvas, dice, 3);
}

// --- Busy scenes -----------------------------------------------------------------

void fillDisc(Canvas& canvas, double cx, double cy, double radius, Colour c) {
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
        for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) canvas.put(x, y, c);
}

Colour greyish(int level, Colour tint) {
    return {level * tint.r / 255, level * tint.g / 255, level * tint.b / 255};
}

// A grey frame laid on the canvas at (x0, y0) in a tint.
void paintGrey(Canvas& canvas, const Frame& grey, int x0, int y0, Colour tint) {
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x) canvas.put(x0 + x, y0 + y, greyish(grey.at(x, y), tint));
}

void paintWoodGrain(Canvas& canvas, Dice& dice) {
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    const Colour wood{dice.between(120, 170), dice.between(80, 110), dice.between(40, 70)};
    const double period = dice.between(6, 14);
    const double wobble = dice.between(10, 40);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The rows form waves 2 pi * period high, about 63 pixels for a period of 10. The
            // inner sine bends them up and down by wobble pixels, repeating about every 609
            // columns.
            const double grain = std::sin((y + wobble * std::sin(x / 97.0)) / period);
            const int shade = static_cast<int>(18.0 * grain);
            canvas.put(x, y, {wood.r + shade, wood.g + shade, wood.b + shade / 2});
        }
    }
}

// Rows of keys with light gaps: a strongly textured patch.
void paintKeyboard(Canvas& canvas, Dice& dice) {
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    const int key = std::max(6, std::min(w, h) / 28);
    const int x0 = dice.between(0, w / 2), y0 = dice.between(0, h / 2);
    canvas.fill(x0, y0, x0 + 15 * key, y0 + 5 * key, {70, 70, 75});
    // Keys are inset within their cells: a 21-pixel cell holds a key 18 pixels wide, leaving 3
    // pixels of the base between keys. The half-key shift centres 14 columns on a base 15 keys
    // wide.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 14; ++col)
            canvas.fill(x0 + col * key + key / 2 + 2, y0 + row * key + 2, x0 + (col + 1) * key + key / 2 - 1,
                        y0 + (row + 1) * key - 1, {25, 25, 28});
}

void paintPapers(Canvas& canvas, Dice& dice, int count) {
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    for (int i = 0; i < count; ++i) {
        const int pw = dice.between(w / 6, w / 3), ph = dice.between(h / 5, h / 2);
        // A sheet may start off the picture by up to a third of its size, or run out of it by
        // about half, so a good part stays in view.
        const int x = dice.between(-pw / 3, w - pw / 2), y = dice.between(-ph / 3, h - ph / 2);
        paintGrey(canvas, officeScene(pw, ph, dice.next()), x, y, {255, 250, 235});
    }
}

void paintDesk(Canvas& canvas, std::uint32_t seed) {
    Dice dice(seed);
    paintWoodGrain(canvas, dice);
    paintPapers(canvas, dice, 3);
    paintKeyboard(canvas, dice);
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    // A phone face down and a mug seen from above (rings round a dark centre).
    const int px = dice.between(0, w - w / 8), py = dice.between(0, h - h / 4);
    // The start is drawn far enough from the right and lower edges for the phone to fit: at 800 by
    // 600 it is 80 by 120 and starts at (700, 450) at the latest.
    canvas.fill(px, py, px + w / 10, py + h / 5, {20, 20, 24});
    const double mx = dice.between(w / 8, w - w / 8), my = dice.between(h / 8, h - h / 8);
    const double radius = std::min(w, h) / 12.0;
    // The largest disc goes first, as later ones cover it. With a radius of 50 the others have 41
    // and 27.5, which leaves a light rim round two dark tones.
    fillDisc(canvas, mx, my, radius, {225, 225, 220});
    fillDisc(canvas, mx, my, radius * 0.82, {90, 50, 30});
    fillDisc(canvas, mx, my, radius * 0.55, {60, 30, 15});
}

// A printed page over most of the picture, the desk showing at one edge.
void paintDocument(Canvas& canvas, std::uint32_t seed) {
    Dice dice(seed);
    paintWoodGrain(canvas, dice);
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    const int x0 = dice.between(0, w / 10), y0 = dice.between(0, h / 12);
    // With w = 800, x0 = 80 and a draw of 100, the page is 620 wide and ends at 700, so 100
    // columns of desk stay visible on the right. Its height takes it down to the lower edge.
    paintGrey(canvas, officeScene(w - x0 - dice.between(w / 20, w / 6), h - y0, seed), x0, y0, {255, 252, 245});
}

void paintBarCode(Canvas& canvas, Dice& dice, int x0, int y0, int unit, int height) {
    // The light ground reaches 105 units to the right. A last bar starts at 94 units at most and
    // is up to 4 wide, so at least 7 light units follow it.
    canvas.fill(x0 - 8 * unit, y0 - 4 * unit, x0 + 105 * unit, y0 + height + 4 * unit, {235, 235, 230});
    for (int x = x0; x < x0 + 95 * unit;) {
        const int bar = dice.between(1, 4) * unit, space = dice.between(1, 4) * unit;
        canvas.fill(x, y0, x + bar, y0 + height, {20, 20, 20});
        x += bar + space;
    }
}

// A square matrix code: random modules with square finders in three corners
// (rings round a dark core, like a bull's-eye) or an L-shaped border and a
// clock track.
void paintMatrixCode(Canvas& canvas, Dice& dice, int x0, int y0, int module, bool squareFinders) {
    const int n = squareFinders ? 25 : 24;
    canvas.fill(x0 - 3 * module, y0 - 3 * module, x0 + (n + 3) * module, y0 + (n + 3) * module, {235, 235, 230});
    auto put = [&](int col, int row, bool dark) {
        // Light modules need no painting, because the ground laid above is already light.
        if (dark) canvas.fill(x0 + col * module, y0 + row * module, x0 + (col + 1) * module, y0 + (row + 1) * module,
                              {20, 20, 20});
    };
    auto inFinder = [&](int col, int row) {
        // The corner areas are 8 modules wide: 7 for the finder and one for the light strip that
        // parts it from the random modules. The lower right corner has none.
        const bool left = col < 8, right = col >= n - 8, top = row < 8, bottom = row >= n - 8;
        return (left && top) || (right && top) || (left && bottom);
    };
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            if (squareFinders && inFinder(col, row)) {
                const int fx = col < 8 ? 3 : n - 4, fy = row < 8 ? 3 : n - 4;
                // Distance in square rings from the finder's centre: 0 and 1 make the dark 3 by 3
                // core, 2 a light ring, 3 the dark outer ring and 4 the light strip.
                const int d = std::max(std::abs(col - fx), std::abs(row - fy));
                put(col, row, d == 3 || d <= 1);
            } else if (!squareFinders && (col == 0 || row == n - 1)) {
                put(col, row, true);
            } else if (!squareFinders && (row == 0 || col == n - 1)) {
                // The solid sides are handled first and own their corners. As n is 24, an even
                // number, the track ends light at column 23 of the top row, and the right side
                // goes on with dark modules in the odd rows.
                put(col, row, (col + row) % 2 == 0);
            } else {
                put(col, row, (dice.next() & 1u) != 0);
            }
        }
    }
}

void paintBarcodes(Canvas& canvas, std::uint32_t seed) {
    Dice dice(seed);
    paintGradient(canvas, dice);
    const int w = canvas.photo().width;
    const int h = canvas.photo().height;
    const int unit = std::max(1, std::min(w, h) / 320);
    for (int i = 0; i < 4; ++i)
        paintBarCode(canvas, dice, dice.between(0, w - w / 4), dice.between(0, h - h / 6), unit,
                     dice.between(h / 12, h / 6));
    // Both kinds take turns, three of each. At 800 by 600 modules are 2 to 4 pixels, so a code
    // with its margin measures up to 124 pixels and may overlap others or cross the edge.
    for (int i = 0; i < 6; ++i)
        paintMatrixCode(canvas, dice, dice.between(0, w - w / 8), dice.between(0, h - h / 8),
                        dice.between(2, 2 + 2 * unit), i % 2 == 0);
    paintText(canvas, dice, 4);
}

void paintScene(Canvas& canvas, const PhotoOptions& o) {
    switch (o.scene) {
        case PhotoScene::Clutter: paintClutter(canvas, o.seed); break;
        case PhotoScene::Document: paintDocument(canvas, o.seed); break;
        case PhotoScene::Desk: paintDesk(canvas, o.seed); break;
        case PhotoScene::Barcodes: paintBarcodes(canvas, o.seed); break;
    }
}

// The symbol on a light label: the label is the rendered frame around the symbol,
// whose background is the light level.
void pasteSymbol(Canvas& canvas, const ZintSymbol& symbol, const PhotoOptions& o) {
    const double turn = o.rotation * kPi / 180.0;
    // Side of the upright square that holds the turned label, with 5 modules beyond the symbol on
    // each side. For 19 modules of 3 pixels at 30 degrees: 29 * 3 * 1.366 = 118.8, so side becomes
    // 121.
    const double extent = (symbol.size + 2.0 * 4 + 2.0) * o.moduleSize *
                          (std::fabs(std::cos(turn)) + std::fabs(std::sin(turn)));
    const int side = static_cast<int>(std::ceil(extent)) + 2;
    const int x0 = static_cast<int>(std::floor(o.centreX - side / 2.0));
    const int y0 = static_cast<int>(std::floor(o.centreY - side / 2.0));
    FrameOptions f;
    f.width = side;
    f.height = side;
    // The label starts on a whole pixel, and the fraction lost by flooring goes into the offset.
    // With a centre of 590 and a side of 121, x0 is 529 and the offset 0.5, so the symbol stays
    // centred on 590.
    f.offsetX = o.centreX - (x0 + side / 2.0);
    f.offsetY = o.centreY - (y0 + side / 2.0);
    f.moduleSize = o.moduleSize;
    f.rotation = o.rotation;
    f.blur = o.blur;
    // No noise here: renderPhoto adds it over label and scene alike, so the label does not stand
    // out by its grain.
    f.noise = 0.0;
    f.dark = 30.0;
    f.light = 225.0;
    f.seed = o.seed;
    f.inverted = o.inverted;
    const Frame label = renderFrame(symbol, f);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int g = label.at(x, y);
            canvas.put(x0 + x, y0 + y, {g, g, g * 19 / 20});  // a slightly warm paper
        }
    }
    std::array<FramePoint, 4> corners = label.symbolCorners;
    // Moved from label to photo pixels. They are not clipped, so a symbol across the edge has
    // corners outside the picture. Entries follow the order of pasting, which is how tests match
    // them to symbols.
    for (FramePoint& c : corners) c = {c.x + x0, c.y + y0};
    canvas.photo().symbolCorners.push_back(corners);
}

void addNoise(Canvas& canvas, double amplitude, std::uint32_t seed) {
    const int spread = static_cast<int>(std::lround(amplitude));
    if (spread <= 0) return;
    // A seed other than the painters' own, so the noise does not replay the draws that shaped the
    // scene.
    Dice dice(seed ^ 0x5bd1e995u);
    for (std::uint8_t& v : canvas.photo().rgb)
        v = static_cast<std::uint8_t>(std::clamp(v + dice.between(-spread, spread), 0, 255));
}

}  // namespace

Photo renderPhoto(const ZintSymbol* symbol, const PhotoOptions& options) {
    Canvas canvas(options.width, options.height);
    if (options.clutter)
        paintScene(canvas, options);
    else
        canvas.fill(0, 0, options.width, options.height, {150, 150, 150});
    // With a null or refused symbol the photo shows the bare scene and symbolCorners stays empty.
    if (symbol != nullptr && symbol->ok()) pasteSymbol(canvas, *symbol, options);
    addNoise(canvas, options.noise, options.seed);
    return std::move(canvas.photo());
}

// The photo is moved into the canvas and back, so earlier corners are kept and the new ones come
// after them. Size, scene, clutter and noise in the options are not used here.
void addSymbol(Photo& photo, const ZintSymbol& symbol, const PhotoOptions& options) {
    Canvas canvas(std::move(photo));
    if (symbol.ok()) pasteSymbol(canvas, symbol, options);
    photo = std::move(canvas.photo());
}

// Replaces the modules more than keep rings from the centre with random ones, in a copy. For a
// symbol of 23 modules and keep = 6 the centre is 11, and modules 5 to 17 both ways survive: the
// bull's-eye remains, while the data around it is lost.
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

Photo photoOfFrame(const Frame& frame) {
    // The frame's own symbolCorners are not carried over.
    Photo photo{frame.width, frame.height, {}};
    photo.rgb.reserve(frame.pixels.size() * 3);
    for (std::uint8_t p : frame.pixels) photo.rgb.insert(photo.rgb.end(), {p, p, p});
    return photo;
}

void loadPhoto(const Photo& photo, AztecCore::Image::RGBBuf& image) {
    image.fromWriteableBitmapRGB(photo.rgb, photo.width, photo.height);
}

Photo photoOf(const AztecCore::Image::RGBBuf& image) {
    Photo photo{image.getWidth(), image.getHeight(), {}};
    photo.rgb.reserve(static_cast<std::size_t>(photo.width) * photo.height * 3);
    // Rows are the outer loop because Photo stores its pixels row by row, the order put() also
    // relies on.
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
