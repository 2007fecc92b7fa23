// A fingerprint of the camera path's results over a fixed seeded corpus: for
// every frame the stage, the status text and the payload. Speed work must
// leave the fingerprint unchanged; compare the output before and after.
//
//   reader_fingerprint [--lines | --status | --show NAME] [--shared-plane]
//     --lines: one line per frame, then the digest
//     --status: one line per frame with its stage and status text, then the digest
//     --show NAME: the settings of one frame (for turning it into a test)
//     --shared-plane: every frame binarises into a plane kept from an earlier frame, as
//       a host reader's frames do; the digest must not change
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/barcode/ImageProcessor.h"
#include "core/barcode/PlanePool.h"
#include "core/image/GrayBuf.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::FrameOptions;

// Folds the text into a 64-bit hash byte by byte, wrapping on overflow. Passing an earlier result
// as hash continues it: hashing a and then b gives the same value as hashing a + b, which is how
// main chains the digest.
std::uint64_t fnv1a(const std::string& text, std::uint64_t hash = 1469598103934665603ull) {
    // Reading each char as unsigned keeps bytes from 128 up from being sign-extended into the
    // upper bits of the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// stage is the return value of readAztecCamera; main counts 2 as a read.
struct Outcome {
    int stage = 0;
    std::string status;
    std::string payload;
};

// Set by --shared-plane; the frames read at once take their planes from it in turn.
std::shared_ptr<AztecCore::Barcode::PlanePool> sharedPlanes;

Outcome readFrame(const kavtest::Frame& frame) {
    auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
    AztecCore::Barcode::ImageProcessor processor;
    if (sharedPlanes) processor.takePlanesFrom(sharedPlanes);
    Outcome outcome;
    outcome.stage = processor.readAztecCamera(std::move(image), outcome.status);
    outcome.payload = processor.getMessageString();
    return outcome;
}

std::string payloadFor(int sizeOption) {
    // Long enough to fill larger symbols, short enough for the smallest.
    if (sizeOption <= 1) return "fp1";
    std::string text = "fingerprint-" + std::to_string(sizeOption) + "-";
    // Size 2 aims at 24 characters, size 5 at 75 and size 36 at 3888. The padding letter follows
    // from the current length, so the text is the same on every run; main shortens it if the
    // symbol cannot hold it.
    const int capacity = sizeOption <= 4 ? sizeOption * 12 : sizeOption * sizeOption * 3;
    while (static_cast<int>(text.size()) < capacity) text += static_cast<char>('A' + text.size() % 26);
    return text;
}

// Every draw advances the shared engine, and some draws happen only on one side of a condition.
// Adding, removing or reordering one therefore changes the later frames and the digest. The
// standard leaves the distribution's algorithm open, so digests compare only between builds with
// the same standard library.
FrameOptions randomOptions(std::mt19937& engine, int sideModules) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    FrameOptions o;
    // The draw stands first so that it is consumed even when more than 60 modules force the larger
    // frame.
    const bool hd = unit(engine) < 0.5 || sideModules > 60;
    o.width = hd ? 1280 : 640;
    o.height = hd ? 720 : 480;
    // Keeps the symbol plus 8 modules within 80% of the height. 151 modules at 720 rows give 576 /
    // 159, about 3.6 pixels; 19 modules at 480 rows give about 14.2, which the next step caps at
    // 8.
    const double maxModule = (o.height * 0.8) / (sideModules + 8);
    const double minModule = 2.0;
    o.moduleSize = minModule + unit(engine) * std::max(0.5, std::min(8.0, maxModule) - minModule);
    // Three in ten frames get an exact quarter turn: a draw of 0.6 becomes 2.4, is cut to 2 and
    // gives 180 degrees.
    o.rotation = unit(engine) < 0.3 ? 90.0 * static_cast<int>(unit(engine) * 4) : unit(engine) * 360.0;
    o.tiltX = unit(engine) < 0.5 ? 0.0 : (unit(engine) - 0.5) * 60.0;
    o.tiltY = unit(engine) < 0.5 ? 0.0 : (unit(engine) - 0.5) * 60.0;
    o.mirrored = unit(engine) < 0.25;
    o.blur = unit(engine) * 1.8;
    o.noise = unit(engine) * 20.0;
    o.offsetX = (unit(engine) - 0.5) * 60.0;
    o.offsetY = (unit(engine) - 0.5) * 60.0;
    o.dark = 10.0 + unit(engine) * 80.0;
    // Light stays at least 30 grey levels above dark and at most 245: with dark at 50 it lies
    // between 80 and 245.
    o.light = o.dark + 30.0 + unit(engine) * (245.0 - o.dark - 30.0);
    o.gradient = unit(engine) < 0.3 ? unit(engine) * 0.4 : 0.0;
    o.gradientAngle = unit(engine) * 360.0;
    o.seed = static_cast<std::uint32_t>(engine());
    return o;
}

std::string frameName(int sizeOption, int index) {
    return "s" + std::to_string(sizeOption) + "_" + std::to_string(index);
}

void showFrame(const std::string& payload, int sizeOption, const FrameOptions& o) {
    std::printf("payload \"%s\" size %d\n", payload.c_str(), sizeOption);
    // 17 significant digits bring a double back exactly, so a test can rebuild the same frame.
    std::printf("%dx%d module %.17g rotation %.17g tilt %.17g %.17g mirrored %d blur %.17g noise %.17g\n", o.width,
                o.height, o.moduleSize, o.rotation, o.tiltX, o.tiltY, o.mirrored ? 1 : 0, o.blur, o.noise);
    std::printf("offset %.17g %.17g dark %.17g light %.17g gradient %.17g angle %.17g seed %u\n", o.offsetX, o.offsetY,
                o.dark, o.light, o.gradient, o.gradientAngle, o.seed);
}

}  // namespace

int main(int argc, char** argv) {
    const bool lines = argc > 1 && std::strcmp(argv[1], "--lines") == 0;
    const bool statuses = argc > 1 && std::strcmp(argv[1], "--status") == 0;
    const std::string shown = argc > 2 && std::strcmp(argv[1], "--show") == 0 ? argv[2] : "";
    if (std::strcmp(argv[argc - 1], "--shared-plane") == 0)
        sharedPlanes = std::make_shared<AztecCore::Barcode::PlanePool>();
    std::mt19937 engine(20261221);
    std::uint64_t digest = 1469598103934665603ull;
    int frames = 0;
    int read = 0;
    int wrong = 0;
    auto note = [&](const std::string& name, const Outcome& o, const std::string& expected) {
        const std::string line = name + " " + std::to_string(o.stage) + " " + o.status + " | " + o.payload;
        digest = fnv1a(line + "\n", digest);
        ++frames;
        if (o.stage == 2) ++read;
        const bool misread = o.stage == 2 && o.payload != expected;
        if (misread) ++wrong;
        if (lines)
            std::printf("%s %d %016llx%s\n", name.c_str(), o.stage,
                        static_cast<unsigned long long>(fnv1a(o.status + "|" + o.payload)), misread ? " WRONG" : "");
        if (statuses) std::printf("%s %d %s%s\n", name.c_str(), o.stage, o.status.c_str(), misread ? " WRONG" : "");
    };

    const int sizeOptions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 20, 24, 28, 32, 36};
    for (int sizeOption : sizeOptions) {
        kavtest::AztecOptions zint;
        zint.size = sizeOption;
        // The longest payload of the pattern that the size holds.
        std::string payload = payloadFor(sizeOption);
        kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, zint);
        while (!symbol.ok() && payload.size() > 3) {
            payload.resize(payload.size() * 4 / 5);
            symbol = kavtest::encodeAztec(payload, zint);
        }
        if (!symbol.ok()) {
            std::fprintf(stderr, "zint cannot encode size %d: %s\n", sizeOption, symbol.errorText.c_str());
            return 2;
        }
        const int framesPerSymbol = sizeOption > 20 ? 12 : 40;
        // Rendering dominates the run time, so the frames of a symbol are made
        // and read in parallel; the digest takes them in order.
        std::vector<std::future<Outcome>> outcomes;
        for (int i = 0; i < framesPerSymbol; ++i) {
            const FrameOptions o = randomOptions(engine, symbol.size);
            if (frameName(sizeOption, i) == shown) showFrame(payload, sizeOption, o);
            outcomes.push_back(std::async(std::launch::async,
                                          [&symbol, o] { return readFrame(kavtest::renderFrame(symbol, o)); }));
        }
        for (int i = 0; i < framesPerSymbol; ++i) {
            note(frameName(sizeOption, i), outcomes[static_cast<std::size_t>(i)].get(), payload);
        }
    }
    for (int i = 0; i < 10; ++i) {
        note("noise" + std::to_string(i), readFrame(kavtest::noiseFrame(640, 480, static_cast<std::uint32_t>(i + 1))),
             "");
        note("uniform" + std::to_string(i),
             readFrame(kavtest::uniformFrame(640, 480, static_cast<std::uint8_t>(i * 28))), "");
    }
    std::printf("frames %d read %d wrong %d digest %016llx\n", frames, read, wrong,
                static_cast<unsigned long long>(digest));
    return 0;
}
