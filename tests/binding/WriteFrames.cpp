// Writes the camera frames that the Java binding tests read: zint-made Aztec
// symbols rendered by the frame synthesiser, one binary PGM per frame, into
// the directory given as the only argument, each with a text file NAME.corners
// of the eight coordinates where the synthesiser put the symbol's corners (x0 y0
// ... x3 y3). Exit status 1 when a symbol or a file cannot be made.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

struct SymbolFrame {
    std::string name;
    std::string payload;  // bytes as zint encodes them (byte mode), not text
    double rotation;
    double offsetX;
    double offsetY;
    bool mirrored = false;
};

// The Java tests know each name and the text it must arrive as.
const std::vector<SymbolFrame>& symbolFrames() {
    static const std::vector<SymbolFrame> frames = {
        {"ascii", "KAV binding 2024", 0.0, 0.0, 0.0},
        {"utf8_e_acute", "caf\xC3\xA9", 0.0, 0.0, 0.0},
        {"lone_e9", "caf\xE9", 0.0, 0.0, 0.0},
        {"emoji", "smile \xF0\x9F\x98\x80!", 0.0, 0.0, 0.0},
        {"nul_middle", std::string("before\0after", 12), 0.0, 0.0, 0.0},
        {"binary", std::string("raw\0\x01\xfe\xff\xc3 end\0", 13), 0.0, 0.0, 0.0},
        {"turned", "turned and mirrored", 117.0, 3.0, -2.0, true},
        {"thread_0", "thread frame 0", 0.0, 0.0, 0.0},
        {"thread_1", "thread frame 1", 90.0, 6.0, -4.0},
        {"thread_2", "thread frame 2", 23.0, -5.0, 3.0},
        {"thread_3", "thread frame 3", 200.0, 2.0, 7.0},
    };
    return frames;
}

kavtest::FrameOptions optionsFor(const SymbolFrame& frame) {
    kavtest::FrameOptions options;
    options.width = 640;
    options.height = 480;
    options.moduleSize = 5.0;
    options.rotation = frame.rotation;
    options.offsetX = frame.offsetX;
    options.offsetY = frame.offsetY;
    options.mirrored = frame.mirrored;
    return options;
}

bool writeCorners(const std::filesystem::path& path, const kavtest::Frame& frame) {
    std::ofstream out(path);
    out << std::setprecision(17);
    for (const kavtest::FramePoint& c : frame.symbolCorners) out << c.x << ' ' << c.y << '\n';
    return static_cast<bool>(out);
}

bool writeSymbolFrame(const std::filesystem::path& dir, const SymbolFrame& frame) {
    const std::vector<std::uint8_t> bytes(frame.payload.begin(), frame.payload.end());
    const kavtest::ZintSymbol symbol = kavtest::encodeAztec(bytes);
    if (!symbol.ok()) {
        std::cerr << frame.name << ": zint refused the payload: " << symbol.errorText << '\n';
        return false;
    }
    const kavtest::Frame rendered = kavtest::renderFrame(symbol, optionsFor(frame));
    return kavtest::writePgm((dir / (frame.name + ".pgm")).string(), rendered) &&
           writeCorners(dir / (frame.name + ".corners"), rendered);
}

bool writeAll(const std::filesystem::path& dir) {
    bool ok = kavtest::writePgm((dir / "uniform.pgm").string(),
                                kavtest::uniformFrame(640, 480, 128));
    for (const SymbolFrame& frame : symbolFrames()) ok = writeSymbolFrame(dir, frame) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::cerr << dir << ": " << error.message() << '\n';
        return 1;
    }
    if (!writeAll(dir)) {
        std::cerr << "could not write every frame into " << dir << '\n';
        return 1;
    }
    return 0;
}
