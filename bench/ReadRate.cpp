// Where the reader's limits lie: the read rate and mean time per frame along
// each distortion axis, one axis at a time, over a fixed seeded corpus.
//
//   read_rate [frames-per-step] [--frames N] [--axis KEY]... [--list] [--dump DIR] [--status] [--misses]
//     frames-per-step, --frames N: frames of each camera step (default 30);
//         photo steps take a third of them (at least 1), the photo path being slow
//     --axis KEY: run only this axis (repeatable); --list names the keys
//     --dump DIR: write the first frame of every step to DIR (PGM, or PPM for photos)
//     --status: after each step, one line per frame: its index, the symbol's size in
//         modules, the stage, the status text and whether the payload was right
//     --misses: after each step, one line per frame not read: its index, the
//         symbol's form and layers, the stage and the status text
//
// Columns: the share of frames read with the right payload, wrong payloads
// (must stay 0), the mean time of one read, and for the camera steps the mean
// share of the symbol's check words that the correction used on the frames read
// (the status text's " #err=N" over the symbol's check word count).
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/barcode/BarCode.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "photo/PhotoScenes.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using kavtest::FrameOptions;

constexpr double kPi = 3.14159265358979;

struct Sample {
    kavtest::ZintSymbol symbol;
    std::string payload;
};

kavtest::ZintSymbol encodeOrExit(const std::string& payload, int sizeOption) {
    kavtest::AztecOptions options;
    options.size = sizeOption;
    kavtest::ZintSymbol symbol = kavtest::encodeAztec(payload, options);
    if (!symbol.ok()) {
        std::fprintf(stderr, "zint cannot encode sample %d: %s\n", sizeOption, symbol.errorText.c_str());
        std::exit(2);
    }
    return symbol;
}

// Compact 1–4 layers and full-range symbols up to 57 modules, which fit a
// 640×480 frame at the baseline module size in any turn.
std::vector<Sample> corpus() {
    std::vector<Sample> samples;
    for (int sizeOption : {1, 2, 3, 4, 5, 6, 7, 9, 11, 14}) {
        // Short enough for the one-layer compact symbol, which holds the least.
        const std::string payload = "rate " + std::to_string(sizeOption);
        samples.push_back({encodeOrExit(payload, sizeOption), payload});
    }
    return samples;
}

// Full-range symbols of 21–32 layers (105–151 modules), each filled to about
// two thirds of what it holds with varied text, so that the data spreads over
// every layer.
std::vector<Sample> largeCorpus() {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 abcdefghijklmnopqrstuvwxyz.-/";
    std::vector<Sample> samples;
    for (int layers = 21; layers <= 32; ++layers) {
        std::mt19937 engine(static_cast<std::uint32_t>(layers));
        std::string text = "large " + std::to_string(layers) + " ";
        while (text.size() < 4000) text += alphabet[engine() % alphabet.size()];
        kavtest::AztecOptions options;
        options.size = layers + 4;
        std::size_t lo = 1, hi = text.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (kavtest::encodeAztec(text.substr(0, mid), options).ok()) lo = mid;
            else hi = mid - 1;
        }
        const std::string payload = text.substr(0, lo * 2 / 3);
        samples.push_back({encodeOrExit(payload, layers + 4), payload});
    }
    return samples;
}

// The undistorted setting of frame i; each frame keeps its own turn, its
// directions and its draws for the placement of shadows and glare across all steps.
struct Baseline {
    FrameOptions options;
    double direction;  // radians, for the offset and the tilt axes
    double spin;       // radians, a second direction (glare, shadow edge)
    double draw1;      // uniform 0–1
    double draw2;      // uniform 0–1
};

Baseline baseline(int frameIndex) {
    std::mt19937 engine(static_cast<std::uint32_t>(1000 + frameIndex));
    std::uniform_real_distribution<double> turn(0.0, 360.0);
    Baseline b;
    b.options.width = 640;
    b.options.height = 480;
    b.options.moduleSize = 4.0;
    b.options.rotation = turn(engine);
    b.options.blur = 0.5;
    b.options.noise = 3.0;
    b.options.seed = static_cast<std::uint32_t>(frameIndex + 1);
    b.direction = turn(engine) * kPi / 180.0;
    // Drawn after the first two so that the older axes keep their frames.
    b.spin = turn(engine) * kPi / 180.0;
    b.draw1 = turn(engine) / 360.0;
    b.draw2 = turn(engine) / 360.0;
    return b;
}

// --- What one frame of a step is --------------------------------------------------

enum class Path { Camera, Photo };

struct Trial {
    const Sample* sample = nullptr;
    Path path = Path::Camera;
    kavtest::Frame frame;  // camera path
    kavtest::Photo photo;  // photo path
};

struct Step {
    std::string label;
    Path path;
    std::function<Trial(int frameIndex)> make;
};

struct Axis {
    std::string key;
    std::string name;
    std::vector<Step> steps;
};

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

const Sample& pick(const std::vector<Sample>& samples, int frameIndex) {
    return samples[static_cast<std::size_t>(frameIndex) % samples.size()];
}

// A camera step: the baseline with one change, rendered by the synthesiser.
Step cameraStep(const std::vector<Sample>& samples, std::string label,
                std::function<void(Baseline&, const Sample&)> change) {
    return {std::move(label), Path::Camera, [&samples, change](int i) {
                Trial t;
                t.sample = &pick(samples, i);
                Baseline b = baseline(i);
                change(b, *t.sample);
                t.frame = kavtest::renderFrame(t.sample->symbol, b.options);
                return t;
            }};
}

Step cameraStep(const std::vector<Sample>& samples, std::string label, std::function<void(Baseline&)> change) {
    return cameraStep(samples, std::move(label), [change](Baseline& b, const Sample&) { change(b); });
}

// The symbol's bounding half-extent in pixels, turned, with `margin` modules round it.
double halfExtent(const kavtest::ZintSymbol& symbol, const FrameOptions& o, double margin) {
    const double turn = o.rotation * kPi / 180.0;
    return (symbol.size / 2.0 + margin) * o.moduleSize * (std::fabs(std::cos(turn)) + std::fabs(std::sin(turn)));
}

double quarterTurn(double degrees) { return 90.0 * std::floor(degrees / 90.0); }

// --- The older axes -------------------------------------------------------------

void addClassicAxes(std::vector<Axis>& all, const std::vector<Sample>& s) {
    Axis module{"module", "module size", {}};
    for (double px : {2.0, 2.5, 3.0, 4.0, 6.0, 8.0})
        module.steps.push_back(cameraStep(s, fixed(px, 1) + " px", [px](Baseline& b) { b.options.moduleSize = px; }));
    all.push_back(module);

    Axis rotation{"rotation", "rotation", {}};
    for (double deg : {0.0, 10.0, 30.0, 45.0, 90.0, 135.0, 200.0, 315.0})
        rotation.steps.push_back(cameraStep(s, fixed(deg, 0) + " deg", [deg](Baseline& b) { b.options.rotation = deg; }));
    all.push_back(rotation);

    Axis tilt{"tilt", "tilt", {}};
    for (double deg : {0.0, 10.0, 20.0, 30.0, 40.0, 50.0})
        tilt.steps.push_back(cameraStep(s, fixed(deg, 0) + " deg", [deg](Baseline& b) {
            b.options.tiltX = deg * std::cos(b.direction);
            b.options.tiltY = deg * std::sin(b.direction);
        }));
    all.push_back(tilt);

    Axis blur{"blur", "blur", {}};
    for (double sigma : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5})
        blur.steps.push_back(cameraStep(s, "sigma " + fixed(sigma, 1), [sigma](Baseline& b) { b.options.blur = sigma; }));
    all.push_back(blur);

    Axis noise{"noise", "noise", {}};
    for (double sigma : {0.0, 5.0, 10.0, 20.0, 30.0, 45.0})
        noise.steps.push_back(cameraStep(s, "sigma " + fixed(sigma, 0), [sigma](Baseline& b) { b.options.noise = sigma; }));
    all.push_back(noise);

    Axis contrast{"contrast", "contrast", {}};
    for (double span : {190.0, 120.0, 80.0, 50.0, 30.0, 15.0})
        contrast.steps.push_back(cameraStep(s, fixed(span, 0) + " levels", [span](Baseline& b) {
            b.options.dark = 128.0 - span / 2.0;
            b.options.light = 128.0 + span / 2.0;
        }));
    all.push_back(contrast);

    Axis offset{"offset", "offset", {}};
    for (double px : {0.0, 10.0, 25.0, 40.0, 55.0, 80.0})
        offset.steps.push_back(cameraStep(s, fixed(px, 0) + " px", [px](Baseline& b) {
            b.options.offsetX = px * std::cos(b.direction);
            b.options.offsetY = px * std::sin(b.direction);
        }));
    all.push_back(offset);

    Axis frameSize{"framesize", "frame size", {}};
    for (const auto& wh : {std::pair<int, int>{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}})
        frameSize.steps.push_back(cameraStep(s, std::to_string(wh.first) + "x" + std::to_string(wh.second),
                                             [wh](Baseline& b) {
                                                 b.options.width = wh.first;
                                                 b.options.height = wh.second;
                                             }));
    all.push_back(frameSize);
}

// --- Real-world axes ---------------------------------------------------------------

// Frames cropped flush to the symbol plus a margin, in the frame's quarter turn.
Axis quietZoneAxis(const std::vector<Sample>& s) {
    Axis axis{"quietzone", "quiet zone", {}};
    for (int margin : {0, 1, 2, 4})
        axis.steps.push_back(cameraStep(s, std::to_string(margin) + " mod crop", [margin](Baseline& b, const Sample& x) {
            b.options.rotation = quarterTurn(b.options.rotation);
            b.options = kavtest::flushCrop(x.symbol, b.options, margin);
        }));
    return axis;
}

// The symbol centre moved by a share of the frame's width and height in the
// frame's direction, but never so far that the symbol leaves the frame.
Axis anywhereAxis(const std::vector<Sample>& s) {
    Axis axis{"anywhere", "anywhere", {}};
    for (int percent : {0, 10, 20, 30, 40})
        axis.steps.push_back(cameraStep(s, std::to_string(percent) + " % of frame", [percent](Baseline& b, const Sample& x) {
            FrameOptions& o = b.options;
            const double reach = halfExtent(x.symbol, o, 1.0);
            const double maxX = std::max(0.0, o.width / 2.0 - reach), maxY = std::max(0.0, o.height / 2.0 - reach);
            o.offsetX = std::clamp(percent / 100.0 * o.width * std::cos(b.direction), -maxX, maxX);
            o.offsetY = std::clamp(percent / 100.0 * o.height * std::sin(b.direction), -maxY, maxY);
        }));
    return axis;
}

// A symbol on a light label somewhere in a busy photo, the frame's turn, 3–4.5 px modules.
kavtest::PhotoOptions photoPlacement(const Baseline& b, const Sample& x, int width, int height) {
    kavtest::PhotoOptions p;
    p.width = width;
    p.height = height;
    p.moduleSize = 3.0 + 1.5 * b.draw2;
    p.rotation = b.options.rotation;
    const double reach = (x.symbol.size / 2.0 + 5.0) * p.moduleSize * std::sqrt(2.0);
    p.centreX = reach + b.draw1 * std::max(0.0, width - 2.0 * reach);
    p.centreY = reach + (0.5 + 0.5 * std::sin(b.spin)) * std::max(0.0, height - 2.0 * reach);
    p.blur = 0.5;
    p.seed = b.options.seed;
    return p;
}

Step photoStep(const std::vector<Sample>& samples, std::string label,
               std::function<kavtest::PhotoOptions(const Baseline&, const Sample&)> place) {
    return {std::move(label), Path::Photo, [&samples, place](int i) {
                Trial t;
                t.sample = &pick(samples, i);
                t.path = Path::Photo;
                t.photo = kavtest::renderPhoto(&t.sample->symbol, place(baseline(i), *t.sample));
                return t;
            }};
}

Axis invertedAxis(const std::vector<Sample>& s) {
    Axis axis{"inverted", "inverted", {}};
    for (bool inverted : {false, true}) {
        axis.steps.push_back(cameraStep(s, inverted ? "camera, inv" : "camera, plain",
                                        [inverted](Baseline& b) { b.options.inverted = inverted; }));
    }
    for (bool inverted : {false, true}) {
        axis.steps.push_back(photoStep(s, inverted ? "photo, inv" : "photo, plain",
                                       [inverted](const Baseline& b, const Sample& x) {
                                           kavtest::PhotoOptions p = photoPlacement(b, x, 640, 480);
                                           p.inverted = inverted;
                                           return p;
                                       }));
    }
    return axis;
}

// A saturated disc over a share of the symbol, centred at 15–40 % of the
// symbol's side from its centre in the frame's second direction.
Axis glareAxis(const std::vector<Sample>& s) {
    Axis axis{"glare", "glare", {}};
    for (int percent : {0, 5, 10, 20})
        axis.steps.push_back(cameraStep(s, std::to_string(percent) + " % of symbol", [percent](Baseline& b, const Sample& x) {
            if (percent == 0) return;
            const double distance = (0.15 + 0.25 * b.draw1) * x.symbol.size;
            b.options.glareU = distance * std::cos(b.spin);
            b.options.glareV = distance * std::sin(b.spin);
            b.options.glareRadius = kavtest::glareRadiusFor(x.symbol, percent / 100.0);
        }));
    return axis;
}

// A straight shadow edge through the middle half of the symbol at the frame's
// second direction; the far side keeps the given share of its light.
Axis shadowAxis(const std::vector<Sample>& s) {
    Axis axis{"shadow", "shadow", {}};
    for (double factor : {0.7, 0.5, 0.35})
        axis.steps.push_back(cameraStep(s, "light x " + fixed(factor, 2), [factor](Baseline& b, const Sample& x) {
            b.options.shadowFactor = factor;
            b.options.shadowAngle = b.spin * 180.0 / kPi;
            b.options.shadowOffset = (b.draw2 - 0.5) * 0.5 * x.symbol.size;
        }));
    return axis;
}

// Whether the symbol with a module of margin lies wholly inside the frame.
bool fitsInFrame(const kavtest::ZintSymbol& symbol, const FrameOptions& o) {
    FrameOptions probe = o;
    probe.quietZone = 1;
    const FrameOptions crop = kavtest::flushCrop(symbol, probe, 1);
    // The crop's frame is the bounding box; its centre moved by the crop's offset.
    return crop.width + 2.0 * std::fabs(crop.offsetX - o.offsetX) <= o.width &&
           crop.height + 2.0 * std::fabs(crop.offsetY - o.offsetY) <= o.height;
}

// 105–151-module symbols at 3–4 px per module on large frames, in a quarter
// turn with up to 8 degrees more and tilted by up to 20 degrees; turn and tilt
// shrink where the symbol would leave the frame. The clean steps have the
// baseline's blur and noise; the soft ones a phone camera's (blur 1.0, noise 6).
// The office steps put the symbol on a page of text and tables with a quiet zone
// of 0–2 modules, where filters that run past the symbol's edge meet clutter.
Axis fullRangeAxis(const std::vector<Sample>& large) {
    Axis axis{"fullrange", "full range", {}};
    struct Setting {
        int width, height;
        double px;
        bool soft;
        int officeQuietZone;  // -1: plain light surroundings
    };
    for (const Setting& c :
         {Setting{1280, 720, 3.0, false, -1}, {1280, 720, 4.0, false, -1}, {1920, 1080, 3.0, false, -1},
          {1920, 1080, 4.0, false, -1}, {1280, 720, 3.0, true, -1}, {1920, 1080, 4.0, true, -1},
          {1280, 720, 3.0, false, 1}, {1920, 1080, 3.0, false, 0}, {1920, 1080, 4.0, false, 2},
          {1280, 720, 3.0, true, 0}, {1920, 1080, 3.0, true, 1}}) {
        const bool office = c.officeQuietZone >= 0;
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + fixed(c.px, 0) +
                                  "px" + (c.soft ? " soft" : "") +
                                  (office ? " office q" + std::to_string(c.officeQuietZone) : "");
        auto place = [c](Baseline& b, const Sample& x) {
            FrameOptions& o = b.options;
            o.width = c.width;
            o.height = c.height;
            o.moduleSize = c.px;
            if (c.soft) {
                o.blur = 1.0;
                o.noise = 6.0;
            }
            if (c.officeQuietZone >= 0) o.quietZone = c.officeQuietZone;
            double jitter = (b.draw1 - 0.5) * 16.0, tilt = 20.0 * b.draw2;
            for (int round = 0; round < 12; ++round) {
                o.rotation = quarterTurn(o.rotation) + jitter;
                o.tiltX = tilt * std::cos(b.direction);
                o.tiltY = tilt * std::sin(b.direction);
                if (fitsInFrame(x.symbol, o)) break;
                jitter *= 0.7;
                tilt *= 0.7;
            }
        };
        if (!office) {
            axis.steps.push_back(cameraStep(large, label, place));
            continue;
        }
        axis.steps.push_back({label, Path::Camera, [&large, place](int i) {
                                  Trial t;
                                  t.sample = &pick(large, i);
                                  Baseline b = baseline(i);
                                  place(b, *t.sample);
                                  const kavtest::Frame page =
                                      kavtest::officeScene(b.options.width, b.options.height, b.options.seed);
                                  t.frame = kavtest::renderFrameOver(t.sample->symbol, b.options, page);
                                  return t;
                              }});
    }
    return axis;
}

// Generated pictures at 1–2 px per module with no margin, through both paths.
Axis tinyAxis(const std::vector<Sample>& s, const std::vector<Sample>& smallest) {
    Axis axis{"tiny", "tiny", {}};
    for (Path path : {Path::Camera, Path::Photo}) {
        const std::string via = path == Path::Camera ? ", camera" : ", photo";
        auto picture = [](const Sample& x, double px) {
            FrameOptions o = kavtest::tinyPicture(x.symbol);
            o.moduleSize = px;
            return kavtest::renderFrame(x.symbol, kavtest::flushCrop(x.symbol, o, 0));
        };
        auto step = [path, picture](const std::vector<Sample>& samples, std::string label, double px) {
            return Step{std::move(label), path, [&samples, path, picture, px](int i) {
                            Trial t;
                            t.sample = &pick(samples, i);
                            t.path = path;
                            t.frame = picture(*t.sample, px);
                            if (path == Path::Photo) t.photo = kavtest::photoOfFrame(t.frame);
                            return t;
                        }};
        };
        axis.steps.push_back(step(smallest, "15x15 px" + via, 1.0));
        for (double px : {1.0, 1.5, 2.0}) axis.steps.push_back(step(s, fixed(px, 1) + " px" + via, px));
    }
    return axis;
}

// The photo pipeline on busy scenes (documents, desks, other codes, clutter)
// with the symbol anywhere, plain or inverted.
Axis photoAxis(const std::vector<Sample>& s) {
    Axis axis{"photo", "photo", {}};
    const kavtest::PhotoScene scenes[] = {kavtest::PhotoScene::Document, kavtest::PhotoScene::Desk,
                                          kavtest::PhotoScene::Barcodes, kavtest::PhotoScene::Clutter};
    for (const auto& wh : {std::pair<int, int>{640, 480}, {1280, 720}, {1920, 1080}}) {
        for (bool inverted : {false, true}) {
            const std::string label = std::to_string(wh.first) + "x" + std::to_string(wh.second) + (inverted ? " inv" : "");
            axis.steps.push_back(photoStep(s, label, [wh, inverted, scenes](const Baseline& b, const Sample& x) {
                kavtest::PhotoOptions p = photoPlacement(b, x, wh.first, wh.second);
                p.inverted = inverted;
                p.scene = scenes[(b.options.seed - 1) % 4];
                return p;
            }));
        }
    }
    return axis;
}

// The steps refer to the sample lists, which must outlive them.
std::vector<Axis> axes(const std::vector<Sample>& samples, const std::vector<Sample>& large,
                       const std::vector<Sample>& smallest) {
    std::vector<Axis> all;
    addClassicAxes(all, samples);
    all.push_back(quietZoneAxis(samples));
    all.push_back(anywhereAxis(samples));
    all.push_back(invertedAxis(samples));
    all.push_back(glareAxis(samples));
    all.push_back(shadowAxis(samples));
    all.push_back(fullRangeAxis(large));
    all.push_back(tinyAxis(samples, smallest));
    all.push_back(photoAxis(samples));
    return all;
}

// --- Reading ---------------------------------------------------------------------

struct Outcome {
    int stage = 0;
    std::string status;
    std::string payload;
    double milliseconds = 0.0;
};

template <typename Read>
Outcome timed(Read read) {
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    try {
        read(o);
    } catch (...) {
        // A failure that escapes the pipeline counts as not read, like the host path.
        o.stage = 0;
        o.payload.clear();
    }
    o.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return o;
}

Outcome readTrial(const Trial& t) {
    AztecCore::Barcode::ImageProcessor processor;
    if (t.path == Path::Camera) {
        return timed([&](Outcome& o) {
            auto image = std::make_shared<const AztecCore::Image::GrayBuf>(t.frame.pixels, t.frame.width,
                                                                           t.frame.height);
            o.stage = processor.readAztecCamera(std::move(image), o.status);
            o.payload = processor.getMessageString();
        });
    }
    AztecCore::Image::RGBBuf image;
    kavtest::loadPhoto(t.photo, image);
    return timed([&](Outcome& o) {
        o.stage = processor.readAztecPhoto(&image, o.status);
        o.payload = processor.getMessageString();
    });
}

// Check words of the symbol: all codewords of its layer count less its data codewords.
int checkWords(const kavtest::ZintSymbol& symbol) {
    using AztecCore::Barcode::BarCode;
    const std::size_t layers = static_cast<std::size_t>(symbol.layers);
    const int all = symbol.compact ? (layers < BarCode::cwCountCompact.size() ? BarCode::cwCountCompact[layers] : 0)
                                   : (layers < BarCode::cwCountFull.size() ? BarCode::cwCountFull[layers] : 0);
    return all - symbol.dataCodewords;
}

// The " #err=N" figure of a camera status, or -1.
int corrections(const std::string& status) {
    const std::size_t at = status.find(" #err=");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 6);
}

struct Result {
    int read = 0;
    int wrong = 0;
    int frames = 0;
    double milliseconds = 0.0;
    double checkShare = 0.0;  // summed over the frames read with a known figure
    int checkCounted = 0;
    std::vector<std::string> misses;
};

std::string missLine(int frameIndex, const Trial& t, const Outcome& o) {
    std::string status = o.status;
    std::replace(status.begin(), status.end(), '\n', ' ');
    return "  frame " + std::to_string(frameIndex) + " " + (t.sample->symbol.compact ? "compact " : "full ") +
           std::to_string(t.sample->symbol.layers) + " layers: stage " + std::to_string(o.stage) + " " + status;
}

void tally(Result& result, const Trial& t, const Outcome& o) {
    const int frameIndex = result.frames;
    result.milliseconds += o.milliseconds;
    ++result.frames;
    if (o.stage != 2 || o.payload != t.sample->payload) result.misses.push_back(missLine(frameIndex, t, o));
    if (o.stage != 2) return;
    if (o.payload != t.sample->payload) {
        ++result.wrong;
        return;
    }
    ++result.read;
    const int used = corrections(o.status), available = checkWords(t.sample->symbol);
    if (used >= 0 && available > 0) {
        result.checkShare += static_cast<double>(used) / available;
        ++result.checkCounted;
    }
}

void dumpTrial(const Trial& t, const std::string& path) {
    if (t.path == Path::Camera) {
        kavtest::writePgm(path + ".pgm", t.frame);
        return;
    }
    std::ofstream out(path + ".ppm", std::ios::binary);
    out << "P6\n" << t.photo.width << ' ' << t.photo.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(t.photo.rgb.data()), static_cast<std::streamsize>(t.photo.rgb.size()));
}

std::string fileName(const std::string& axis, const std::string& step) {
    std::string name = axis + "_" + step;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Frames are rendered a batch at a time in parallel (rendering dominates),
// then read one after the other while nothing else runs, so that the times
// are those of one core.
constexpr int kRenderBatch = 8;

std::vector<Trial> renderBatch(const Step& step, int first, int last) {
    std::vector<std::future<Trial>> pending;
    for (int i = first; i < last; ++i) pending.push_back(std::async(std::launch::async, step.make, i));
    std::vector<Trial> trials;
    for (auto& p : pending) trials.push_back(p.get());
    return trials;
}

std::string statusLine(int frameIndex, const Trial& t, const Outcome& o) {
    const bool right = o.stage == 2 && o.payload == t.sample->payload;
    return "  frame " + std::to_string(frameIndex) + " size " + std::to_string(t.sample->symbol.size) + " stage " +
           std::to_string(o.stage) + " " + (right ? "read" : o.stage == 2 ? "WRONG" : "failed") + " | " + o.status;
}

Result runStep(const Axis& axis, const Step& step, int frames, const std::string& dumpDir,
               std::vector<std::string>* statuses) {
    Result result;
    for (int first = 0; first < frames; first += kRenderBatch) {
        for (const Trial& t : renderBatch(step, first, std::min(frames, first + kRenderBatch))) {
            if (result.frames == 0 && !dumpDir.empty()) dumpTrial(t, dumpDir + "/" + fileName(axis.key, step.label));
            const int frameIndex = result.frames;
            const Outcome o = readTrial(t);
            tally(result, t, o);
            if (statuses != nullptr) statuses->push_back(statusLine(frameIndex, t, o));
        }
    }
    return result;
}

struct Settings {
    int frames = 30;
    std::set<std::string> only;
    std::string dumpDir;
    bool list = false;
    bool status = false;
    bool misses = false;
};

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--axis" && hasValue) s.only.insert(argv[++i]);
        else if (arg == "--frames" && hasValue) s.frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dump" && hasValue) s.dumpDir = argv[++i];
        else if (arg == "--list") s.list = true;
        else if (arg == "--status") s.status = true;
        else if (arg == "--misses") s.misses = true;
        else if (!arg.empty() && arg[0] != '-') s.frames = std::max(1, std::atoi(arg.c_str()));
        else {
            std::fprintf(stderr, "usage: read_rate [frames-per-step] [--frames N] [--axis KEY]... [--list] [--dump DIR] [--status] [--misses]\n");
            std::exit(2);
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    const std::vector<Sample> samples = corpus();
    const std::vector<Sample> large = settings.list ? std::vector<Sample>{} : largeCorpus();
    const std::vector<Sample> smallest{samples.front()};  // the 15-module compact symbol
    const std::vector<Axis> all = axes(samples, large, smallest);
    if (settings.list) {
        for (const Axis& axis : all) std::printf("%-10s %s\n", axis.key.c_str(), axis.name.c_str());
        return 0;
    }
    for (const std::string& key : settings.only) {
        if (std::none_of(all.begin(), all.end(), [&](const Axis& a) { return a.key == key; })) {
            std::fprintf(stderr, "no axis \"%s\" (see --list)\n", key.c_str());
            return 2;
        }
    }
    const int photoFrames = std::max(1, settings.frames / 3);
    std::printf("%d frames per camera step, %d per photo step; baseline 640x480, 4 px modules, random turn, "
                "blur 0.5, noise 3, levels 30/220\n\n",
                settings.frames, photoFrames);
    std::printf("%-12s %-28s %8s %6s %10s %8s\n", "axis", "step", "read %", "wrong", "ms/frame", "check %");
    for (const Axis& axis : all) {
        if (!settings.only.empty() && settings.only.count(axis.key) == 0) continue;
        for (const Step& step : axis.steps) {
            const int frames = step.path == Path::Photo ? photoFrames : settings.frames;
            std::vector<std::string> statuses;
            const Result r = runStep(axis, step, frames, settings.dumpDir, settings.status ? &statuses : nullptr);
            const std::string check =
                r.checkCounted > 0 ? fixed(100.0 * r.checkShare / r.checkCounted, 1) : std::string("-");
            std::printf("%-12s %-28s %8.1f %6d %10.3f %8s\n", axis.name.c_str(), step.label.c_str(),
                        100.0 * r.read / r.frames, r.wrong, r.milliseconds / r.frames, check.c_str());
            for (const std::string& line : statuses) std::printf("%s\n", line.c_str());
            if (settings.misses)
                for (const std::string& line : r.misses) std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
