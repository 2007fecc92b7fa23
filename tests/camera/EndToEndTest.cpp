#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"

namespace {

using kavtest::FrameOptions;

struct ReadCase {
    std::string name;
    int sizeOption;  // zint: 1–4 compact layers, 5–36 full-range 1–32 layers
    FrameOptions options;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::string layerName(int sizeOption) {
    return sizeOption <= 4 ? "C" + std::to_string(sizeOption)
                           : "F" + std::to_string(sizeOption - 4);
}

int sideOf(int sizeOption) {
    if (sizeOption <= 4) return 11 + 4 * sizeOption;
    const int layers = sizeOption - 4;
    const int core = 15 + 4 * layers;
    // One more module for each reference line crossing the data layers.
    return core + 2 * ((core / 2 - 1) / 15);
}

FrameOptions frame(int width, int height, double moduleSize, double rotation = 0.0) {
    FrameOptions o;
    o.width = width;
    o.height = height;
    o.moduleSize = moduleSize;
    o.rotation = rotation;
    o.seed = static_cast<std::uint32_t>(width * 7 + moduleSize * 13 + rotation * 17);
    return o;
}

void add(std::vector<ReadCase>& cases, std::string name, int sizeOption, FrameOptions o) {
    cases.push_back({layerName(sizeOption) + "_" + std::move(name), sizeOption, o});
}

// Every compact layer count in the four quarter turns at the smallest module
// size, and at arbitrary angles.
std::vector<ReadCase> compactCases() {
    std::vector<ReadCase> cases;
    for (int layers = 1; layers <= 4; ++layers) {
        for (int turn = 0; turn < 4; ++turn)
            add(cases, "px3_rot" + std::to_string(turn * 90), layers, frame(640, 480, 3.0, turn * 90.0));
        add(cases, "px4_rot" + std::to_string(17 + 71 * layers), layers,
            frame(640, 480, 4.0, 17.0 + 71.0 * layers));
        add(cases, "px7_rot" + std::to_string(200 + 37 * layers), layers,
            frame(1280, 720, 7.0, 200.0 + 37.0 * layers));
    }
    return cases;
}

// Every full-range layer count on a 1280×720 frame at the largest module size
// up to 6 px that fits, at an arbitrary angle while the turned symbol fits;
// a selection also at 3 px on 640×480.
std::vector<ReadCase> fullRangeCases() {
    std::vector<ReadCase> cases;
    for (int layers = 1; layers <= 32; ++layers) {
        const int sizeOption = layers + 4;
        const int reach = sideOf(sizeOption) + 8;  // quiet zone included
        const double px = std::min(6.0, std::floor(700.0 / reach));
        const bool turnedFits = reach * px * 1.42 < 700.0;
        const double angle = turnedFits ? (layers * 47) % 360 : 90.0 * (layers % 4);
        add(cases, "hd_px" + std::to_string(static_cast<int>(px)) + "_rot" +
                       std::to_string(static_cast<int>(angle)),
            sizeOption, frame(1280, 720, px, angle));
    }
    for (int layers : {1, 2, 3, 4, 5, 9, 16, 23, 32})
        add(cases, "vga_px3_rot" + std::to_string(90 * (layers % 4)), layers + 4,
            frame(640, 480, 3.0, 90.0 * (layers % 4)));
    return cases;
}

// One distortion at a time, on a mid-size compact and full-range symbol.
std::vector<ReadCase> distortionCases() {
    std::vector<ReadCase> cases;
    for (int sizeOption : {3, 10}) {
        FrameOptions o = frame(640, 480, 4.0, 30.0);
        o.mirrored = true;
        add(cases, "mirrored_rot30", sizeOption, o);
        o.rotation = 250.0;
        add(cases, "mirrored_rot250", sizeOption, o);

        o = frame(640, 480, 5.0, 10.0);
        o.tiltX = 25.0;
        add(cases, "tilt_x25", sizeOption, o);
        o.tiltX = -15.0;
        o.tiltY = 20.0;
        add(cases, "tilt_x-15_y20", sizeOption, o);

        o = frame(640, 480, 5.0, 45.0);
        o.blur = 1.0;
        add(cases, "blur1", sizeOption, o);

        o = frame(640, 480, 5.0, 100.0);
        o.noise = 10.0;
        add(cases, "noise10", sizeOption, o);

        o = frame(640, 480, 5.0, 5.0);
        o.dark = 95.0;
        o.light = 165.0;
        add(cases, "low_contrast", sizeOption, o);

        o = frame(640, 480, 5.0, 300.0);
        o.gradient = 0.5;
        o.gradientAngle = 30.0;
        add(cases, "gradient50", sizeOption, o);

        o = frame(640, 480, 5.0, 0.0);
        o.background = 40.0;
        o.quietZone = 2;
        add(cases, "dark_surround", sizeOption, o);

        o = frame(640, 480, 5.0, 0.0);
        o.offsetX = 30.0;
        o.offsetY = -20.0;
        add(cases, "off_centre", sizeOption, o);

        o = frame(1280, 720, 6.0, 160.0);
        o.tiltX = 15.0;
        o.tiltY = -10.0;
        o.blur = 0.8;
        o.noise = 6.0;
        o.gradient = 0.3;
        o.mirrored = true;
        add(cases, "combined", sizeOption, o);
    }
    return cases;
}

// Full-range frames of the exhaustive sweep whose tracked grid needs bounded phase
// filters. In the 5-, 12- and 20-layer symbols the outermost crossings lie one or two
// modules inside the edge, so that their filter windows reach into the quiet zone (at
// 5 layers these are the crossings that fix the mapping); beside a reference line of
// the 10-layer symbol, a data column alternates almost as well as the line.
std::vector<ReadCase> boundedFilterCases() {
    std::vector<ReadCase> cases;
    auto mirrored = [](FrameOptions o) {
        o.mirrored = true;
        return o;
    };
    add(cases, "px3_rot0", 9, frame(1280, 720, 3.0, 0.0));
    add(cases, "px3_rot23_m", 9, mirrored(frame(1280, 720, 3.0, 23.0)));
    add(cases, "px3_rot0", 16, frame(1280, 720, 3.0, 0.0));
    add(cases, "px3_rot180_m", 24, mirrored(frame(1280, 720, 3.0, 180.0)));
    add(cases, "px6_rot270_m", 14, mirrored(frame(1280, 720, 6.0, 270.0)));
    return cases;
}

// The full product, for a local run with KAV_EXHAUSTIVE set.
std::vector<ReadCase> exhaustiveCases() {
    std::vector<ReadCase> cases;
    for (int sizeOption = 1; sizeOption <= 36; ++sizeOption) {
        for (double px : {3.0, 4.0, 6.0}) {
            if ((sideOf(sizeOption) + 8) * px > 700.0) continue;
            for (double angle : {0.0, 90.0, 180.0, 270.0, 23.0, 161.0}) {
                for (bool mirrored : {false, true}) {
                    FrameOptions o = frame(1280, 720, px, angle);
                    if ((sideOf(sizeOption) + 8) * px * 1.42 > 700.0 && angle != 0.0) continue;
                    o.mirrored = mirrored;
                    add(cases, "px" + std::to_string(static_cast<int>(px)) + "_rot" +
                                   std::to_string(static_cast<int>(angle)) + (mirrored ? "_m" : ""),
                        sizeOption, o);
                }
            }
        }
    }
    return cases;
}

class EndToEnd : public testing::TestWithParam<ReadCase> {};

void readsExactly(const ReadCase& c) {
    const std::string payload = kavtest::payloadFor(c.sizeOption, c.name);
    const kavtest::ZintSymbol symbol = kavtest::encodeForced(payload, c.sizeOption);
    ASSERT_TRUE(symbol.ok());
    const kavtest::Frame frame = kavtest::renderFrame(symbol, c.options);
    const std::string result = kavtest::recognizeFrame(frame);
    if (result != payload) kavtest::dumpFrameIfAsked(frame, c.name);
    EXPECT_EQ(result, payload) << c.name << ": " << symbol.size << " modules at "
                               << c.options.moduleSize << " px";
}

TEST_P(EndToEnd, ReadsThePayloadExactly) { readsExactly(GetParam()); }

std::string caseName(const testing::TestParamInfo<ReadCase>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', 'm');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Compact, EndToEnd, testing::ValuesIn(compactCases()), caseName);
INSTANTIATE_TEST_SUITE_P(FullRange, EndToEnd, testing::ValuesIn(fullRangeCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Distortions, EndToEnd, testing::ValuesIn(distortionCases()), caseName);
INSTANTIATE_TEST_SUITE_P(BoundedFilters, EndToEnd, testing::ValuesIn(boundedFilterCases()), caseName);

TEST(EndToEndExhaustive, EveryFormSizeAndTurn) {
    if (!kavtest::exhaustiveRun()) GTEST_SKIP() << "set KAV_EXHAUSTIVE=1 for the full sweep";
    for (const ReadCase& c : exhaustiveCases()) {
        SCOPED_TRACE(c.name);
        readsExactly(c);
    }
}

}  // namespace
