/*
 * Makes the inputs for scanner tests: symbols filled to a known degree, effects laid over finished
 * frames, and scenes without a symbol. The effects take and return whole frames, so they can be
 * chained, with grey levels held to 8 bits between them. Randomness comes from engines seeded by
 * the caller's tag or number, and no state passes from one call to the next.
 */
#include "scanner/ScannerFrames.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kavtest {
namespace {

// The tag alone seeds the engine and characters are appended one by one, so a shorter text is a
// prefix of a longer one with the same tag. The search in filledSymbol thus compares lengths of a
// single text.
std::string variedText(std::size_t length, const std::string& tag) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:-/+";
    std::seed_seq seed(tag.begin(), tag.end());
    std::mt19937 engine(seed);
    std::string text;
    while (text.size() < length) text += alphabet[engine() % alphabet.size()];
    return text;
}

bool fits(const std::string& payload, int sizeOption) {
    AztecOptions options;
    options.size = sizeOption;
    return encodeAztec(payload, options).ok();
}

std::uint8_t toGrey(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

template <typename Shade>
Frame paintedFrame(int width, int height, Shade shade) {
    Frame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels[static_cast<std::size_t>(y) * width + x] = shade(x, y);
    return frame;
}

}  // namespace

// Bisects for the longest text that still encodes at this size option, taking it that shorter ones
// encode as well. Length 1 is never tried, so the search also ends there if nothing fits.
ZintSymbol filledSymbol(int sizeOption, const std::string& tag) {
    std::size_t lo = 1, hi = 4096;
    while (lo < hi) {
        // The middle rounds up because a fit sets lo to mid: with lo 4 and hi 5, rounding down
        // would try 4 again and never end.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(variedText(mid, tag), sizeOption))
            lo = mid;
        else
            hi = mid - 1;
    }
    AztecOptions options;
    options.size = sizeOption;
    return encodeAztec(variedText(std::max<std::size_t>(1, lo * 4 / 5), tag), options);
}

// The renderer measures from pixel edges, where pixel x spans x to x + 1. Taking off a half moves
// to pixel centres, so a width of 640 without offset gives 319.5.
double symbolCentreX(const FrameOptions& o) { return o.width / 2.0 + o.offsetX - 0.5; }
double symbolCentreY(const FrameOptions& o) { return o.height / 2.0 + o.offsetY - 0.5; }

Frame inverted(Frame frame) {
    for (std::uint8_t& v : frame.pixels) v = static_cast<std::uint8_t>(255 - v);
    return frame;
}

Frame blurred(const Frame& frame, double sigma) {
    // Three sigmas to either side hold nearly all of the bell: sigma 0.7 gives radius 3 and seven
    // weights. sigma must be above zero, since the weights divide by its square.
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double total = 0.0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel[static_cast<std::size_t>(i + radius)] =
            std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& k : kernel) k /= total;
    const int w = frame.width, h = frame.height;
    std::vector<double> across(frame.pixels.size()), down(frame.pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0.0;
            for (int i = -radius; i <= radius; ++i)
                sum += kernel[static_cast<std::size_t>(i + radius)] *
                       frame.at(std::clamp(x + i, 0, w - 1), y);
            across[static_cast<std::size_t>(y) * w + x] = sum;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0.0;
            for (int i = -radius; i <= radius; ++i)
                sum += kernel[static_cast<std::size_t>(i + radius)] *
                       across[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            down[static_cast<std::size_t>(y) * w + x] = sum;
        }
    Frame out{w, h, std::vector<std::uint8_t>(frame.pixels.size())};
    std::transform(down.begin(), down.end(), out.pixels.begin(), toGrey);
    return out;
}

Frame withNoise(Frame frame, double sigma, std::uint32_t seed) {
    std::mt19937 engine(seed);
    // The standard leaves this distribution's algorithm to the library, so another library may
    // give other noise for the same seed.
    std::normal_distribution<double> noise(0.0, sigma);
    for (std::uint8_t& v : frame.pixels) v = toGrey(v + noise(engine));
    return frame;
}

Frame darkerOf(const Frame& a, const Frame& b) {
    Frame out = a;
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = std::min(a.pixels[i], b.pixels[i]);
    return out;
}

Frame pasted(Frame scene, const Frame& symbol, double x, double y, double radius) {
    for (int py = 0; py < scene.height; ++py)
        for (int px = 0; px < scene.width; ++px)
            if (std::hypot(px - x, py - y) < radius) {
                // One index serves both frames, so their widths must match: the symbol stays where
                // it was rendered and is not moved to (x, y).
                const std::size_t i = static_cast<std::size_t>(py) * scene.width + px;
                scene.pixels[i] = symbol.pixels[i];
            }
    return scene;
}

Frame withGlare(Frame frame, double cx, double cy, double radius) {
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            if (d >= 1.0) continue;
            // Saturated in the middle, fading out over the outer half.
            const double strength = d < 0.5 ? 1.0 : (1.0 - d) * 2.0;
            std::uint8_t& v = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
            // Covers a share of the distance left to white: at d 0.75 the strength is 0.5, and a
            // grey of 55 becomes 155.
            v = toGrey(v + (255.0 - v) * strength);
        }
    return frame;
}

Frame texturedFrame(int width, int height, double sigma, std::uint32_t seed) {
    return blurred(noiseFrame(width, height, seed), sigma);
}

Frame textFrame(int width, int height, int lineHeight, std::uint32_t seed) {
    // Letters of 3 x 5 cells, half of them dark, in words of two to eight letters.
    std::mt19937 engine(seed);
    Frame frame = uniformFrame(width, height, 220);
    const int cell = std::max(1, lineHeight / 5);
    auto paint = [&](int x0, int y0) {
        for (int y = y0; y < std::min(height, y0 + cell); ++y)
            for (int x = x0; x < std::min(width, x0 + cell); ++x)
                frame.pixels[static_cast<std::size_t>(y) * width + x] = 35;
    };
    // lineHeight must be above zero, or top would never advance.
    for (int top = lineHeight; top + 5 * cell < height; top += 2 * lineHeight) {
        int x = 2 * cell;
        while (x + 3 * cell < width) {
            const int letters = 2 + static_cast<int>(engine() % 7);
            for (int l = 0; l < letters && x + 3 * cell < width; ++l, x += 4 * cell)
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (engine() % 2 != 0) paint(x + col * cell, top + row * cell);
            x += 3 * cell;
        }
    }
    return blurred(frame, 0.7);
}

Frame checkerboardFrame(int width, int height, int cell) {
    return paintedFrame(width, height, [&](int x, int y) {
        return static_cast<std::uint8_t>((x / cell + y / cell) % 2 != 0 ? 35 : 215);
    });
}

Frame gridFrame(int width, int height, int spacing) {
    return paintedFrame(width, height, [&](int x, int y) {
        return static_cast<std::uint8_t>(x % spacing < 2 || y % spacing < 2 ? 35 : 215);
    });
}

Frame stripeFrame(int width, int height, int stripe, int slope) {
    return paintedFrame(width, height, [&](int x, int y) {
        // Each row down shifts the pattern left by slope pixels: with stripe 4 and slope 1, a dark
        // stripe starts at x 4 in row 0 and at x 3 in row 1.
        return static_cast<std::uint8_t>(((x + slope * y) / stripe) % 2 != 0 ? 35 : 215);
    });
}

}  // namespace kavtest
