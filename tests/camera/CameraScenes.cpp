/*
 * Makes the payloads and symbols for camera tests and runs the reader over frames. Filler text,
 * scrambling and random modules come from seeded generators, so the same arguments give the same
 * result on each run. The functions that damage a symbol take it by value and return the changed
 * copy, with its layer and codeword counts left as the encoder set them. Environment variables
 * switch frame dumps and the exhaustive run.
 */
#include "camera/CameraScenes.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "reader/KavBarcodeReader.h"

namespace kavtest {
namespace {

// A shorter text is a prefix of a longer one with the same tag, which suits the bisection in
// payloadFor. Letters are picked by remainder because the standard distributions may give
// different results between libraries.
std::string variedText(std::size_t length, const std::string& tag) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:-/+";
    std::seed_seq seed(tag.begin(), tag.end());
    std::mt19937 engine(seed);
    std::string text = tag.substr(0, length);
    while (text.size() < length) text += alphabet[engine() % alphabet.size()];
    return text;
}

bool fits(const std::string& payload, int sizeOption) {
    AztecOptions options;
    options.size = sizeOption;
    return encodeAztec(payload, options).ok();
}

// Bits per codeword by form and layer count.
int codewordBits(const ZintSymbol& symbol) {
    if (symbol.layers <= 2) return 6;
    if (symbol.compact || symbol.layers <= 8) return 8;
    return symbol.layers <= 22 ? 10 : 12;
}

void flip(ZintSymbol& symbol, int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * symbol.size + x;
    symbol.modules[i] = !symbol.modules[i];
}

}  // namespace

std::string payloadFor(int sizeOption, const std::string& tag) {
    // The longest varied text that still fits, by bisection; then four fifths
    // of it, so that zint pads and the symbol is not always full to the brim.
    std::size_t lo = 1, hi = 4096;
    // Rounding mid up keeps the loop moving: with lo 4 and hi 5 it tries 5, while rounding down
    // would try 4 for ever once that fits. Length 1 is assumed to fit and is not tried.
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(variedText(mid, tag), sizeOption)) lo = mid;
        else hi = mid - 1;
    }
    return variedText(std::max<std::size_t>(1, lo * 4 / 5), tag);
}

// A refusal marks the running test as failed but still returns the symbol, so the caller goes on.
ZintSymbol encodeForced(const std::string& payload, int sizeOption) {
    AztecOptions options;
    options.size = sizeOption;
    ZintSymbol symbol = encodeAztec(payload, options);
    if (!symbol.ok()) ADD_FAILURE() << "zint refused size " << sizeOption << ": " << symbol.errorText;
    return symbol;
}

int finderRadius(const ZintSymbol& symbol) { return symbol.compact ? 5 : 7; }

// Lines lie every 16 modules from the centre: at size 41, half is 20 and columns 4, 20 and 36
// match, as the mask also works for -16.
bool onReferenceGrid(const ZintSymbol& symbol, int x, int y) {
    if (symbol.compact) return false;
    const int half = symbol.size / 2;
    return ((half - x) & 15) == 0 || ((half - y) & 15) == 0;
}

ZintSymbol withFlippedCodewords(ZintSymbol symbol, int count) {
    // Pairs of the left side of the outermost layer run down column 0 (rows of
    // the reference grid excluded). The first pairs may hold the skipped bits,
    // so start at pair 4; pairs a codeword's length apart never share one.
    const int spacing = codewordBits(symbol) / 2;
    int pair = 0, nextFlip = 4, flipped = 0;
    for (int y = 0; y < symbol.size && flipped < count; ++y) {
        // Grid rows are passed over before pair is counted. With 8-bit codewords spacing is 4, so
        // pairs 4, 8 and 12 are hit.
        if (onReferenceGrid(symbol, 0, y)) continue;
        if (pair == nextFlip) {
            flip(symbol, 0, y);
            ++flipped;
            nextFlip += spacing;
        }
        ++pair;
    }
    if (flipped < count) ADD_FAILURE() << "room for only " << flipped << " flips";
    return symbol;
}

ZintSymbol withScrambledData(ZintSymbol symbol, std::uint32_t seed) {
    std::mt19937 engine(seed);
    const int half = symbol.size / 2, keep = finderRadius(symbol);
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size; ++x) {
            // The kept square takes in the mode message around the bull's-eye, so only the data
            // layers are scrambled.
            const bool finder = std::abs(x - half) <= keep && std::abs(y - half) <= keep;
            if (finder || onReferenceGrid(symbol, x, y)) continue;
            symbol.modules[static_cast<std::size_t>(y) * symbol.size + x] = (engine() & 1) != 0;
        }
    }
    return symbol;
}

ZintSymbol randomModules(int size, std::uint32_t seed) {
    std::mt19937 engine(seed);
    ZintSymbol symbol;
    symbol.size = size;
    symbol.modules.resize(static_cast<std::size_t>(size) * size);
    for (std::size_t i = 0; i < symbol.modules.size(); ++i) symbol.modules[i] = (engine() & 1) != 0;
    return symbol;
}

std::string recognizeFrame(const Frame& frame) {
    return KAVBarcodeReader::KavBarcodeReader::create()->recognize(frame.pixels, frame.width,
                                                                   frame.height);
}

void dumpFrameIfAsked(const Frame& frame, const std::string& name) {
    const char* dir = std::getenv("KAV_DUMP_DIR");
    if (dir != nullptr && *dir != '\0') writePgm(std::string(dir) + "/" + name + ".pgm", frame);
}

// A non-empty value other than 0 switches it on, even the word false.
bool exhaustiveRun() {
    const char* value = std::getenv("KAV_EXHAUSTIVE");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

}  // namespace kavtest
