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
    std::vector<double> image = renderScene(symbol, options);
    blur(image, options.width, options.height, options.blur);
    shadeIllumination(image, options);
    addNoise(image, options.noise, options.seed);
    Frame frame{options.width, options.height, quantize(image)};
    frame.symbolCorners = outerCorners(symbol, options);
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

}  // namespace kavtest
