// Writes the pictures that the aztec-read process tests read: one symbol in every
// file format the tool takes, a photo with the symbol off-centre, one with two
// symbols, a picture without a symbol, and files that are not pictures at all.
// Beside symbol.png and photo.png, NAME.corners holds where the symbol's corners
// were put (x0 y0 ... x3 y3).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "photo/PhotoScenes.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"
#include "tools/SamplePayloads.h"

namespace {

using kavtest::Photo;

// The extension picks the encoder: .png and .jpg get their own, and any other name is written as
// BMP, which is how symbol.bmp is served. The size test must come before compare, since size() - 4
// would wrap round on a shorter path. The stb writers return 0 on failure, hence the comparisons.
bool writeColour(const std::string& path, const Photo& photo) {
    const int stride = photo.width * 3;
    const auto* data = photo.rgb.data();
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
        return stbi_write_png(path.c_str(), photo.width, photo.height, 3, data, stride) != 0;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0)
        return stbi_write_jpg(path.c_str(), photo.width, photo.height, 3, data, 95) != 0;
    return stbi_write_bmp(path.c_str(), photo.width, photo.height, 3, data) != 0;
}

kavtest::Frame greyOf(const Photo& photo) {
    kavtest::Frame frame;
    frame.width = photo.width;
    frame.height = photo.height;
    // Pixels are appended row by row, so y must stay the outer loop. The weights add up to 10000,
    // so white gives 255 * 10000 / 10000 = 255 and no sum can leave the byte range; pure red gives
    // 541875 / 10000, cut down to 54.
    frame.pixels.reserve(static_cast<std::size_t>(photo.width) * photo.height);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            frame.pixels.push_back(static_cast<std::uint8_t>(
                (2125 * photo.channel(x, y, 0) + 7154 * photo.channel(x, y, 1) + 721 * photo.channel(x, y, 2)) /
                10000));
    return frame;
}

// Needs a photo rendered with a symbol, because at(0) throws when there is no corner set.
// Seventeen significant digits let a double be read back exactly. A file that could not be opened
// leaves the stream failed, which comes back as false.
bool writeCorners(const std::string& path, const Photo& photo) {
    std::ofstream out(path);
    out << std::setprecision(17);
    for (const kavtest::FramePoint& c : photo.symbolCorners.at(0)) out << c.x << ' ' << c.y << '\n';
    return static_cast<bool>(out);
}

Photo twoSymbols(const kavtest::ZintSymbol& first, const kavtest::ZintSymbol& second) {
    kavtest::PhotoOptions a;
    a.width = 640;
    a.height = 480;
    a.centreX = 170;
    a.centreY = 150;
    a.moduleSize = 3.0;
    a.seed = 8;
    Photo photo = kavtest::renderPhoto(&first, a);
    // The second symbol starts from the first one's options, so it shares module size and seed and
    // differs in place and angle. Its centre lies 300 pixels right of and 180 below the first, and
    // it is drawn into the photo already rendered.
    kavtest::PhotoOptions b = a;
    b.centreX = 470;
    b.centreY = 330;
    b.rotation = 25.0;
    kavtest::addSymbol(photo, second, b);
    return photo;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends as given; a text stream on Windows would turn the \n bytes of
    // the PNG signature into \r\n. An empty string still creates the file, with length zero.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

kavtest::ZintSymbol symbolOf(const std::string& payload, int sizeOption) {
    kavtest::AztecOptions options;
    options.size = sizeOption;
    // The payload is handed over as bytes, so NULs and bytes above 0x7f reach the encoder as they
    // are. The result may be unusable: callers check ok() before rendering it.
    return kavtest::encodeAztec(std::vector<std::uint8_t>(payload.begin(), payload.end()), options);
}

// The symbol where the camera pipelines look: at the centre of the frame.
Photo aimedAt(const kavtest::ZintSymbol& symbol, std::uint32_t seed) {
    kavtest::PhotoOptions options;
    options.width = 320;
    options.height = 240;
    options.centreX = 160.5;
    options.centreY = 120.5;
    options.moduleSize = 5.0;
    options.seed = seed;
    return kavtest::renderPhoto(&symbol, options);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: aztec_read_samples OUTPUT_DIR\n";
        return 2;
    }
    std::error_code error;
    // The error_code overload reports instead of throwing. The code is not looked at here, as a
    // missing directory shows up when the first picture cannot be written.
    std::filesystem::create_directories(argv[1], error);
    const std::string dir = std::string(argv[1]) + "/";
    const kavtest::ZintSymbol text = symbolOf(samples::kTextPayload, 3);
    const kavtest::ZintSymbol binary = symbolOf(samples::binaryPayload(), 3);
    const kavtest::ZintSymbol photoSymbol = symbolOf(samples::kPhotoPayload, 4);
    const kavtest::ZintSymbol first = symbolOf(samples::kFirstOfTwo, 2);
    const kavtest::ZintSymbol second = symbolOf(samples::kSecondOfTwo, 3);
    if (!text.ok() || !binary.ok() || !photoSymbol.ok() || !first.ok() || !second.ok()) {
        std::cerr << "aztec_read_samples: zint refused a sample symbol\n";
        return 1;
    }
    // Rendered once and reused for symbol.png, .jpg, .bmp and .pgm, so the formats carry the same
    // scene and symbol.corners describes it.
    const Photo aimed = aimedAt(text, 5);
    kavtest::PhotoOptions photoOptions;
    photoOptions.centreX = 180;
    photoOptions.centreY = 140;
    photoOptions.moduleSize = 2.0;
    photoOptions.seed = 3;
    kavtest::PhotoOptions clutter;
    // Settings for the picture without a symbol: renderPhoto gets a null symbol with them and
    // draws just the scene.
    clutter.width = 320;
    clutter.height = 240;
    clutter.seed = 4;

    const Photo photo = kavtest::renderPhoto(&photoSymbol, photoOptions);
    // The chain stops at the first write that fails, so later files may be missing after an error.
    // corrupt.png has a valid eight-byte PNG signature followed by text, so it passes a check of
    // the signature but cannot be decoded.
    bool ok = writeColour(dir + "symbol.png", aimed) && writeColour(dir + "symbol.jpg", aimed) &&
              writeCorners(dir + "symbol.corners", aimed) && writeCorners(dir + "photo.corners", photo) &&
              writeColour(dir + "two.png", twoSymbols(first, second)) &&
              writeColour(dir + "symbol.bmp", aimed) && kavtest::writePgm(dir + "symbol.pgm", greyOf(aimed)) &&
              writeColour(dir + "binary.png", aimedAt(binary, 6)) &&
              writeColour(dir + "photo.png", photo) &&
              writeColour(dir + "nosymbol.png", kavtest::renderPhoto(nullptr, clutter)) &&
              writeBytes(dir + "empty.png", "") &&
              writeBytes(dir + "corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture") &&
              writeBytes(dir + "text.jpg", "plain text, named like a picture\n");
    if (!ok) {
        std::cerr << "aztec_read_samples: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
