#include "support/FrameSynthesizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace kavtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }

// Row-major 3 × 3 matrix of a plane projective mapping.
using Homography = std::array<double, 9>;

// Module space (u, v): one unit per module, origin at the centre of the
// central module, u to the right and v down on the upright symbol.
// The symbol is turned in its plane, leaned back about the camera's axes and
// projected through a pinhole whose focal length is about the frame's larger
// side, so that a leaning symbol shows real perspective foreshortening.
Homography moduleToImage(const FrameOptions& o) {
    const double m = o.moduleSize;
    const double mirror = o.mirrored ? -1.0 : 1.0;
    const double rz = radians(o.rotation), rx = radians(o.tiltX), ry = radians(o.tiltY);
    const double cz = std::cos(rz), sz = std::sin(rz);
    const double cx = std::cos(rx), sx = std::sin(rx);
    const double cy = std::cos(ry), sy = std::sin(ry);

    // Columns of Ry · Rx · Rz applied to the plane's unit vectors (u, v, 0).
    auto rotate = [&](double u, double v) {
        const double x1 = cz * u - sz * v, y1 = sz * u + cz * v;  // in-plane turn
        const double y2 = cx * y1, z2 = -sx * y1;                  // top edge away
        const double x3 = cy * x1 - sy * z2, z3 = sy * x1 + cy * z2;  // right edge away
        return std::array<double, 3>{x3, y2, z3};
    };
    const auto r1 = rotate(mirror, 0.0);
    const auto r2 = rotate(0.0, 1.0);

    const double f = std::max(o.width, o.height);
    const double px = o.width / 2.0 + o.offsetX;
    const double py = o.height / 2.0 + o.offsetY;
    return {f * m * r1[0] + px * m * r1[2], f * m * r2[0] + px * m * r2[2], px * f,
            f * m * r1[1] + py * m * r1[2], f * m * r2[1] + py * m * r2[2], py * f,
            m * r1[2],                      m * r2[2],                      f};
}

Homography inverse(const Homography& h) {
    const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6],
                 k = h[7], i = h[8];
    const double A = e * i - f * k, B = -(d * i - f * g), C = d * k - e * g;
    const double det = a * A + b * B + c * C;
    return {A / det, -(b * i - c * k) / det, (b * f - c * e) / det,
            B / det, (a * i - c * g) / det,  -(a * f - c * d) / det,
            C / det, -(a * k - b * g) / det, (a * e - b * d) / det};
}

struct Mapped {
    bool valid;
    double x, y;
};

Mapped apply(const Homography& h, double x, double y) {
    const double w = h[6] * x + h[7] * y + h[8];
    if (w <= 1e-9) return {false, 0.0, 0.0};  // behind the camera
    return {true, (h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

// Grey level seen at module-space point (u, v).
class SymbolScene {
public:
    SymbolScene(const ZintSymbol& symbol, const FrameOptions& o)
        : symbol_(symbol), o_(o), background_(o.background.value_or(o.light)) {}

    double levelAt(double u, double v) const {
        const double half = symbol_.size / 2.0;
        const int col = static_cast<int>(std::floor(u + half));
        const int row = static_cast<int>(std::floor(v + half));
        if (col >= 0 && row >= 0 && col < symbol_.size && row < symbol_.size)
            return symbol_.modules[static_cast<std::size_t>(row) * symbol_.size + col] ? o_.dark
                                                                                       : o_.light;
        const int q = o_.quietZone;
        if (col >= -q && row >= -q && col < symbol_.size + q && row < symbol_.size + q)
            return o_.light;
        return background_;
    }

    double background() const { return background_; }

private:
    const ZintSymbol& symbol_;
    const FrameOptions& o_;
    double background_;
};

struct Box {
    int x0, y0, x1, y1;  // inclusive-exclusive pixel bounds
};

// Pixels that can see the symbol or its quiet zone; everything else is background.
Box symbolBounds(const ZintSymbol& symbol, const FrameOptions& o, const Homography& toImage) {
    const double r = symbol.size / 2.0 + o.quietZone + 1.0;
    double minX = o.width, minY = o.height, maxX = 0.0, maxY = 0.0;
    for (const auto& corner : {std::array<double, 2>{-r, -r}, {r, -r}, {r, r}, {-r, r}}) {
        const Mapped p = apply(toImage, corner[0], corner[1]);
        if (!p.valid) return {0, 0, o.width, o.height};
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    auto clampTo = [](double v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    return {clampTo(std::floor(minX) - 2, o.width), clampTo(std::floor(minY) - 2, o.height),
            clampTo(std::ceil(maxX) + 2, o.width), clampTo(std::ceil(maxY) + 2, o.height)};
}

std::vector<double> renderScene(const ZintSymbol& symbol, const FrameOptions& o) {
    const std::size_t w = static_cast<std::size_t>(o.width);
    const SymbolScene scene(symbol, o);
    std::vector<double> image(w * static_cast<std::size_t>(o.height), scene.background());

    const Homography toImage = moduleToImage(o);
    const Homography toModules = inverse(toImage);
    const Box box = symbolBounds(symbol, o, toImage);
    const int s = std::max(1, o.supersampling);
    const double step = 1.0 / s;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            double sum = 0.0;
            for (int j = 0; j < s; ++j) {
                for (int i = 0; i < s; ++i) {
                    const Mapped m = apply(toModules, x + (i + 0.5) * step, y + (j + 0.5) * step);
                    sum += m.valid ? scene.levelAt(m.x, m.y) : scene.background();
                }
            }
            image[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = sum / (s * s);
        }
    }
    return image;
}

std::vector<double> gaussianKernel(double sigma) {
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double total = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[static_cast<std::size_t>(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
        total += kernel[static_cast<std::size_t>(i + radius)];
    }
    for (double& k : kernel) k /= total;
    return kernel;
}

// One pass of the separable blur, along rows or along columns; edges are clamped.
void blurPass(std::vector<double>& image, int width, int height, const std::vector<double>& kernel,
              bool alongRows) {
    const int radius = static_cast<int>(kernel.size() / 2);
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    std::vector<double> line(static_cast<std::size_t>(length));
    auto index = [&](int lineNo, int pos) {
        return alongRows ? static_cast<std::size_t>(lineNo) * width + pos
                         : static_cast<std::size_t>(pos) * width + lineNo;
    };
    for (int l = 0; l < lines; ++l) {
        for (int p = 0; p < length; ++p) {
            double acc = 0.0;
            for (int k = -radius; k <= radius; ++k) {
                const int q = std::clamp(p + k, 0, length - 1);
                acc += kernel[static_cast<std::size_t>(k + radius)] * image[index(l, q)];
            }
            line[static_cast<std::size_t>(p)] = acc;
        }
        for (int p = 0; p < length; ++p) image[index(l, p)] = line[static_cast<std::size_t>(p)];
    }
}

void blur(std::vector<double>& image, int width, int height, double sigma) {
    if (sigma <= 0.0) return;
    const std::vector<double> kernel = gaussianKernel(sigma);
    blurPass(image, width, height, kernel, true);
    blurPass(image, width, height, kernel, false);
}

void shadeIllumination(std::vector<double>& image, const FrameOptions& o) {
    if (o.gradient == 0.0) return;
    const double dx = std::cos(radians(o.gradientAngle)), dy = std::sin(radians(o.gradientAngle));
    const double extent = std::abs(o.width * dx) + std::abs(o.height * dy);
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            const double t = ((x - o.width / 2.0) * dx + (y - o.height / 2.0) * dy) / extent + 0.5;
            image[static_cast<std::size_t>(y) * o.width + x] *= 1.0 - o.gradient * t;
        }
    }
}

// Standard normal deviates by the Box–Muller transform over the raw 32-bit
// engine output, so that a seed gives the same frame with any standard library.
class GaussianSource {
public:
    explicit GaussianSource(std::uint32_t seed) : engine_(seed) {}

    double next() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const double u1 = uniform(), u2 = uniform();
        const double radius = std::sqrt(-2.0 * std::log(u1));
        spare_ = radius * std::sin(2.0 * kPi * u2);
        hasSpare_ = true;
        return radius * std::cos(2.0 * kPi * u2);
    }

private:
    double uniform() { return (static_cast<double>(engine_()) + 0.5) / 4294967296.0; }

    std::mt19937 engine_;
    double spare_ = 0.0;
    bool hasSpare_ = false;
};

void addNoise(std::vector<double>& image, double sigma, std::uint32_t seed) {
    if (sigma <= 0.0) return;
    GaussianSource gauss(seed);
    for (double& v : image) v += sigma * gauss.next();
}

std::vector<std::uint8_t> quantize(const std::vector<double>& image) {
    std::vector<std::uint8_t> out(image.size());
    std::transform(image.begin(), image.end(), out.begin(), [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    });
    return out;
}

// --- Polarity, shadow and glare ---------------------------------------------

// An inverted rendering is the plain one with the two levels swapped: the
// quiet zone and a background left to default follow the light level.
FrameOptions withPolarity(const FrameOptions& o) {
    if (!o.inverted) return o;
    FrameOptions swapped = o;
    std::swap(swapped.dark, swapped.light);
    return swapped;
}

// Visits every pixel with its sub-sample points mapped into module space; the
// visitor gets the pixel's index and the module-space points that lie in front
// of the camera.
template <typename Visit>
void forEachPixelInModules(const FrameOptions& o, int samplesPerSide, Visit visit) {
    const Homography toModules = inverse(moduleToImage(o));
    const double step = 1.0 / samplesPerSide;
    std::vector<std::array<double, 2>> points;
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            points.clear();
            for (int j = 0; j < samplesPerSide; ++j) {
                for (int i = 0; i < samplesPerSide; ++i) {
                    const Mapped m = apply(toModules, x + (i + 0.5) * step, y + (j + 0.5) * step);
                    if (m.valid) points.push_back({m.x, m.y});
                }
            }
            visit(static_cast<std::size_t>(y) * static_cast<std::size_t>(o.width) + x, points);
        }
    }
}

// The shadow's edge is anti-aliased like the symbol's: each pixel is darkened
// by the share of its sub-samples that fall in the shadow.
void castShadow(std::vector<double>& image, const FrameOptions& o) {
    if (o.shadowFactor == 1.0) return;
    const double nu = std::cos(radians(o.shadowAngle)), nv = std::sin(radians(o.shadowAngle));
    const int s = std::max(1, o.supersampling);
    forEachPixelInModules(o, s, [&](std::size_t index, const std::vector<std::array<double, 2>>& points) {
        int shaded = 0;
        for (const auto& p : points) shaded += p[0] * nu + p[1] * nv > o.shadowOffset ? 1 : 0;
        const double share = static_cast<double>(shaded) / (s * s);
        image[index] *= 1.0 - share * (1.0 - o.shadowFactor);
    });
}

// Weight of the highlight at a distance from its centre: 1 inside the radius,
// a cosine fall to 0 over the next half radius.
double glareWeight(double distance, double radius) {
    if (distance <= radius) return 1.0;
    const double rim = 0.5 * radius;
    if (distance >= radius + rim) return 0.0;
    return 0.5 * (1.0 + std::cos(kPi * (distance - radius) / rim));
}

void addGlare(std::vector<double>& image, const FrameOptions& o) {
    if (o.glareRadius <= 0.0) return;
    forEachPixelInModules(o, 1, [&](std::size_t index, const std::vector<std::array<double, 2>>& points) {
        if (points.empty()) return;
        const double d = std::hypot(points[0][0] - o.glareU, points[0][1] - o.glareV);
        const double a = std::min(1.0, o.glareStrength * glareWeight(d, o.glareRadius));
        if (a > 0.0) image[index] += a * (255.0 - image[index]);
    });
}

// The symbol's outer corners through the same mapping that renders it.
std::array<FramePoint, 4> outerCorners(const ZintSymbol& symbol, const FrameOptions& o) {
    const Homography toImage = moduleToImage(o);
    const double h = symbol.size / 2.0;
    std::array<FramePoint, 4> corners{};
    const std::array<std::array<double, 2>, 4> upright = {{{-h, -h}, {h, -h}, {h, h}, {-h, h}}};
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const Mapped p = apply(toImage, upright[k][0], upright[k][1]);
        if (p.valid) corners[k] = {p.x, p.y};
    }
    return corners;
}

}  // namespace

Frame renderFrame(const ZintSymbol& symbol, const FrameOptions& options) {
    const FrameOptions o = withPolarity(options);
    std::vector<double> image = renderScene(symbol, o);
    castShadow(image, o);
    blur(image, o.width, o.height, o.blur);
    shadeIllumination(image, o);
    addNoise(image, o.noise, o.seed);
    addGlare(image, o);
    Frame frame{o.width, o.height, quantize(image)};
    frame.symbolCorners = outerCorners(symbol, o);
    return frame;
}

Frame uniformFrame(int width, int height, std::uint8_t level) {
    return {width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, level)};
}

Frame noiseFrame(int width, int height, std::uint32_t seed) {
    std::mt19937 engine(seed);
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (std::uint8_t& p : frame.pixels) p = static_cast<std::uint8_t>(engine() >> 24);
    return frame;
}

bool writePgm(const std::string& path, const Frame& frame) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << frame.width << ' ' << frame.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(frame.pixels.data()),
              static_cast<std::streamsize>(frame.pixels.size()));
    return static_cast<bool>(out);
}

bool readPgm(const std::string& path, Frame& frame) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    if (!in || magic != "P5" || width <= 0 || height <= 0 || maxValue != 255) return false;
    in.get();  // the single whitespace byte before the pixels
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    if (!in) return false;
    frame = {width, height, std::move(pixels)};
    return true;
}

// --- Crops, tiny pictures and scenes -----------------------------------------

namespace {

struct Extent {
    double minX, minY, maxX, maxY;
};

// Where the corners of the square of half side `half` modules land in the image.
Extent squareInImage(const FrameOptions& o, double half) {
    const Homography toImage = moduleToImage(o);
    Extent e{1e300, 1e300, -1e300, -1e300};
    for (const auto& c : {std::array<double, 2>{-half, -half}, {half, -half}, {half, half}, {-half, half}}) {
        const Mapped p = apply(toImage, c[0], c[1]);
        e.minX = std::min(e.minX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxX = std::max(e.maxX, p.x);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

// Whole pixels that hold an extent, ignoring rounding dust.
int pixelsFor(double extent) { return std::max(1, static_cast<int>(std::ceil(extent - 1e-6))); }

// Raw engine output only, so that a seed gives the same scene with any standard library.
class SceneDice {
public:
    explicit SceneDice(std::uint32_t seed) : engine_(seed) {}
    int between(int lo, int hi) {
        return lo + static_cast<int>(engine_() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::mt19937 engine_;
};

class GreyCanvas {
public:
    GreyCanvas(int w, int h, double level)
        : w_(w), h_(h), image_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), level) {}

    void fill(int x0, int y0, int x1, int y1, double level) {
        for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x)
                image_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + x] = level;
    }
    int width() const { return w_; }
    int height() const { return h_; }
    std::vector<double>& image() { return image_; }

private:
    int w_, h_;
    std::vector<double> image_;
};

// One line of words: dash runs of ink with word gaps, from x0 up to x1.
void paintTextLine(GreyCanvas& canvas, SceneDice& dice, int x0, int x1, int y, int xHeight, double ink) {
    for (int x = x0; x < x1;) {
        const int word = std::min(x1 - x, dice.between(2, 9) * xHeight * 2 / 3);
        // Letters: short strokes with narrow gaps, some with ascenders.
        for (int lx = x; lx < x + word;) {
            const int stroke = dice.between(1, 3) * std::max(1, xHeight / 4);
            const int rise = dice.between(0, 3) == 0 ? xHeight / 2 : 0;
            canvas.fill(lx, y - rise, lx + stroke, y + xHeight, ink);
            lx += stroke + std::max(1, xHeight / 5);
        }
        x += word + xHeight;
    }
}

void paintParagraph(GreyCanvas& canvas, SceneDice& dice, int x0, int y0, int width, int lines, int xHeight) {
    const double ink = dice.between(25, 70);
    for (int line = 0; line < lines; ++line) {
        const int length = line + 1 == lines ? width * dice.between(30, 90) / 100 : width;
        paintTextLine(canvas, dice, x0, x0 + length, y0 + line * xHeight * 2, xHeight, ink);
    }
}

// A ruled table: rows and columns of thin lines, a short text in most cells.
void paintTable(GreyCanvas& canvas, SceneDice& dice, int x0, int y0, int x1, int y1, int xHeight) {
    const double rule = dice.between(40, 90);
    const int rowHeight = xHeight * 3;
    const int columns = dice.between(3, 6);
    const int columnWidth = std::max(4, (x1 - x0) / columns);
    for (int y = y0; y <= y1; y += rowHeight) canvas.fill(x0, y, x1 + 1, y + 1, rule);
    for (int x = x0; x <= x1; x += columnWidth) canvas.fill(x, y0, x + 1, y1 + 1, rule);
    for (int y = y0; y + rowHeight <= y1; y += rowHeight)
        for (int x = x0; x + columnWidth <= x1; x += columnWidth)
            if (dice.between(0, 4) != 0)
                paintTextLine(canvas, dice, x + xHeight, x + columnWidth * dice.between(40, 85) / 100,
                              y + xHeight, xHeight, 40.0);
}

}  // namespace

FrameOptions flushCrop(const ZintSymbol& symbol, FrameOptions options, int marginModules) {
    options.quietZone = marginModules;
    const double half = symbol.size / 2.0 + marginModules;
    // The focal length follows the frame's size, so a tilted crop settles in a few rounds.
    options.width = options.height = pixelsFor(2.0 * half * options.moduleSize);
    options.offsetX = options.offsetY = 0.0;
    for (int round = 0; round < 6; ++round) {
        const Extent e = squareInImage(options, half);
        const double centreX = options.width / 2.0 + options.offsetX;
        const double centreY = options.height / 2.0 + options.offsetY;
        const int width = pixelsFor(e.maxX - e.minX);
        const int height = pixelsFor(e.maxY - e.minY);
        // Put the box's middle at the new frame's middle, keeping the box's shape.
        options.offsetX = centreX - (e.minX + e.maxX) / 2.0;
        options.offsetY = centreY - (e.minY + e.maxY) / 2.0;
        options.width = width;
        options.height = height;
    }
    return options;
}

FrameOptions tinyPicture(const ZintSymbol& symbol) {
    FrameOptions options;
    options.moduleSize = 1.0;
    options.blur = 0.0;
    options.noise = 0.0;
    return flushCrop(symbol, options, 0);
}

double glareRadiusFor(const ZintSymbol& symbol, double share) {
    return std::sqrt(share * symbol.size * symbol.size / kPi);
}

Frame renderFrameOver(const ZintSymbol& symbol, const FrameOptions& options, const Frame& backdrop) {
    FrameOptions o = withPolarity(options);
    o.width = backdrop.width;
    o.height = backdrop.height;
    // Rendered once over black and once over white, the difference tells how
    // much of each pixel the backdrop shows.
    o.background = 0.0;
    std::vector<double> image = renderScene(symbol, o);
    o.background = 255.0;
    const std::vector<double> overWhite = renderScene(symbol, o);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] += (overWhite[i] - image[i]) / 255.0 * backdrop.pixels[i];
    castShadow(image, o);
    blur(image, o.width, o.height, o.blur);
    shadeIllumination(image, o);
    addNoise(image, o.noise, o.seed);
    addGlare(image, o);
    Frame frame{o.width, o.height, quantize(image)};
    frame.symbolCorners = outerCorners(symbol, o);
    return frame;
}

Frame blurredNoiseFrame(int width, int height, double sigma, std::uint32_t seed) {
    const Frame raw = noiseFrame(width, height, seed);
    std::vector<double> image(raw.pixels.begin(), raw.pixels.end());
    blur(image, width, height, sigma);
    const auto [lo, hi] = std::minmax_element(image.begin(), image.end());
    const double low = *lo, range = std::max(1e-9, *hi - *lo);
    for (double& v : image) v = (v - low) * 255.0 / range;
    return {width, height, quantize(image)};
}

ZintSymbol concentricSquares(int rings) {
    ZintSymbol squares;
    squares.size = 2 * rings + 1;
    squares.modules.resize(static_cast<std::size_t>(squares.size) * squares.size);
    for (int y = 0; y < squares.size; ++y)
        for (int x = 0; x < squares.size; ++x)
            squares.modules[static_cast<std::size_t>(y) * squares.size + x] =
                std::max(std::abs(x - rings), std::abs(y - rings)) % 2 == 0;
    return squares;
}

Frame officeScene(int width, int height, std::uint32_t seed) {
    SceneDice dice(seed);
    GreyCanvas canvas(width, height, dice.between(195, 230));
    const int xHeight = std::max(3, std::min(width, height) / 80);
    const int margin = width / 12;
    // A table somewhere in the middle third, paragraphs above and below it.
    const int tableTop = height / 3 + dice.between(0, height / 8);
    const int tableBottom = std::min(height - margin, tableTop + height / 4 + dice.between(0, height / 8));
    for (int y = margin; y + 8 * xHeight < tableTop; y += dice.between(8, 11) * xHeight)
        paintParagraph(canvas, dice, margin, y, width - 2 * margin, dice.between(2, 3), xHeight);
    paintTable(canvas, dice, margin, tableTop, width - margin, tableBottom, xHeight);
    for (int y = tableBottom + 3 * xHeight; y + 6 * xHeight < height; y += dice.between(8, 11) * xHeight)
        paintParagraph(canvas, dice, margin, y, width - 2 * margin, dice.between(2, 3), xHeight);
    // Seen through a camera: a little soft and noisy.
    blur(canvas.image(), width, height, 0.8);
    addNoise(canvas.image(), 3.0, seed);
    return {width, height, quantize(canvas.image())};
}

}  // namespace kavtest
