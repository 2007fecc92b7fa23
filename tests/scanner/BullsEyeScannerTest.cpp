// The whole-frame bull's-eye scan on zint symbols rendered by the frame synthesiser:
// anywhere in the frame, turned, tilted, blurred, noisy, small and inverted, several in
// one frame; and on frames without a symbol and on bad input.

#include "core/barcode/BullsEyeScanner.h"
#include "core/barcode/RowBinariser.h"
#include "core/barcode/RowPatterns.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/ScannerFrames.h"

using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::BullsEyeCandidate;
using AztecCore::Barcode::BullsEyeScanner;
using AztecCore::Barcode::RowBinariser;
using kavtest::Frame;
using kavtest::FrameOptions;

namespace {

// Runs one frame through a scanner made for this call, so nothing carries over from an earlier
// scan. The frame's rows are packed, hence the width is passed again as the stride.
std::vector<BullsEyeCandidate> scanFrame(
    const Frame& frame, std::size_t maxCandidates = BullsEyeScanner::defaultMaxCandidates) {
    BullsEyeScanner scanner(maxCandidates);
    return scanner.scan(frame.pixels.data(), frame.width, frame.height, frame.width);
}

// The candidate nearest the point, or null.
const BullsEyeCandidate* nearestTo(const std::vector<BullsEyeCandidate>& candidates, double x,
                                   double y) {
    // Stays null only for an empty list, so callers assert on the result before they dereference
    // it. The comparison is strict, so of two candidates at equal distance the earlier one is
    // kept.
    const BullsEyeCandidate* best = nullptr;
    for (const BullsEyeCandidate& c : candidates)
        if (best == nullptr || std::hypot(c.centre.x - x, c.centre.y - y) <
                                   std::hypot(best->centre.x - x, best->centre.y - y))
            best = &c;
    // Points into the caller's vector, so that vector must outlive the pointer; passing a
    // temporary would leave it dangling.
    return best;
}

// Text for failure messages: each candidate's centre, then "m" and its module size. An empty list
// reads "none", so that a message never ends in a blank.
std::string describe(const std::vector<BullsEyeCandidate>& candidates) {
    std::string text;
    for (const BullsEyeCandidate& c : candidates)
        text += c.centre.toString() + " m" + std::to_string(c.moduleSize) + " ";
    return text.empty() ? "none" : text;
}

// One parameter of ScannerOnSymbols. The name is also the test's name in GoogleTest, so it must be
// unique in the list and hold only letters, digits and underscores; the test passes it to
// filledSymbol as well.
struct Placement {
    std::string name;
    int sizeOption;  // zint's: 1–4 compact layers, 5 and up full-range
    FrameOptions options;
    bool invert = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Placement. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

// Builds frame options from offsets given as fractions of the frame, so one placement means the
// same at any resolution: -0.4 is -256 pixels at a width of 640 and -768 at 1920. Rotation and
// tilts are in degrees, module size in pixels. Width and height come last, so an HD placement has
// to spell out the tilts, blur and noise before them.
FrameOptions placed(double offsetX, double offsetY, double moduleSize, double rotation,
                    double tiltX = 0.0, double tiltY = 0.0, double blur = 0.5, double noise = 3.0,
                    int width = 640, int height = 480) {
    // Options not set below, the seed among them, keep the defaults of FrameOptions; ScannerCorpus
    // sets the seed itself afterwards.
    FrameOptions o;
    o.width = width;
    o.height = height;
    o.offsetX = offsetX * width;
    o.offsetY = offsetY * height;
    o.moduleSize = moduleSize;
    o.rotation = rotation;
    o.tiltX = tiltX;
    o.tiltY = tiltY;
    o.blur = blur;
    o.noise = noise;
    return o;
}

// Takes the options by value, so it can wrap a call of placed() in the parameter list. Dark and
// light end up 130 - 100 = 30 grey levels apart, and the noise that placed() set is replaced by 2,
// small against that step.
FrameOptions lowContrast(FrameOptions o) {
    o.dark = 100.0;
    o.light = 130.0;
    o.noise = 2.0;
    return o;
}

// Adds uneven lighting to a placement and leaves its geometry, blur and noise as they were.
FrameOptions shaded(FrameOptions o) {
    o.gradient = 0.6;
    o.gradientAngle = 30.0;
    return o;
}

// Crops the frame to the symbol itself. The caller must give the symbol's true side in modules, as
// it is not looked up here: 19 for the compact symbol of size option 2, 15 for size option 1.
FrameOptions flush(FrameOptions o, int modules) {
    o.quietZone = 0;
    // The product is cut to whole pixels: 19 modules of 4.0 give a side of 76. In kernelScenes a
    // width of 7 gives modules of 7 / 15 + 0.1 pixels, so 15 of them come to 8.5 and the side to
    // 8.
    o.width = o.height = static_cast<int>(modules * o.moduleSize);
    o.offsetX = o.offsetY = 0.0;
    return o;
}

// Holds no state; it only ties the parameter type to the TEST_P below.
class ScannerOnSymbols : public ::testing::TestWithParam<Placement> {};

// The expected centre comes from the same options that rendered the frame, so the scan is measured
// against known geometry. Of the candidates only the one nearest that centre is examined; the rest
// matter just for their number.
TEST_P(ScannerOnSymbols, FindsTheCentreAmongTheCandidates) {
    const Placement& p = GetParam();
    const kavtest::ZintSymbol symbol = kavtest::filledSymbol(p.sizeOption, p.name);
    // Stops here if zint could not encode, so that the failure shows zint's own message and not a
    // missing candidate.
    ASSERT_TRUE(symbol.ok()) << symbol.errorText;
    Frame frame = kavtest::renderFrame(symbol, p.options);
    if (p.invert) frame = kavtest::inverted(frame);

    const std::vector<BullsEyeCandidate> candidates = scanFrame(frame);
    const double x = kavtest::symbolCentreX(p.options), y = kavtest::symbolCentreY(p.options);
    const BullsEyeCandidate* c = nearestTo(candidates, x, y);
    // Fatal, because the checks after it dereference the pointer.
    ASSERT_NE(c, nullptr) << "no candidate; symbol centre (" << x << "," << y << ")";
    const double m = p.options.moduleSize;
    // A quarter of a module is 1 pixel at 4 pixels a module but only half a pixel for the 2-pixel
    // placements, so the small symbols demand sub-pixel centres.
    EXPECT_LT(std::hypot(c->centre.x - x, c->centre.y - y), 0.25 * m)
        << "symbol centre (" << x << "," << y << "), candidates " << describe(candidates);
    // Tilt foreshortens the modules: their mean size shrinks to about cos(tilt).
    EXPECT_GT(c->moduleSize, 0.7 * m);
    // With the lower bound, a symbol of 4 pixels a module must be reported between 2.8 and 4.6.
    // The range is wider below than above because tilt can only shrink the modules.
    EXPECT_LT(c->moduleSize, 1.15 * m);
    EXPECT_EQ(c->polarity, p.invert ? BullsEyeCandidate::Polarity::LightCentre
                                    : BullsEyeCandidate::Polarity::DarkCentre);
    const AztecSubtype form = symbol.compact ? AztecSubtype::Compact : AztecSubtype::FullRange;
    // The scanner may leave the form undecided (None), but naming the wrong form fails.
    EXPECT_TRUE(c->form == form || c->form == AztecSubtype::None) << "form " << c->form;
    EXPECT_GT(c->score, 0.5);
    // Leaves room for one false candidate beside the symbol's own.
    EXPECT_LE(candidates.size(), 2u) << describe(candidates);
}

// Most entries stress one condition at a time, so a failing name points at its cause. In the size
// options a full-range symbol of n layers is n + 4: fullrange10_57_modules uses 14. The lambda at
// the end turns each entry's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Placements, ScannerOnSymbols,
    ::testing::Values(
        Placement{"compact1_centre", 1, placed(0.0, 0.0, 4.0, 0.0)},
        Placement{"compact2_corner", 2, placed(-0.4, -0.4, 4.0, 17.0)},
        Placement{"compact3_right_edge", 3, placed(0.4, 0.1, 3.0, 200.0)},
        Placement{"compact4_bottom", 4, placed(-0.1, 0.4, 3.5, 290.0)},
        Placement{"fullrange1", 5, placed(0.3, -0.3, 5.0, 45.0)},
        Placement{"fullrange4", 8, placed(-0.35, 0.25, 4.0, 120.0)},
        Placement{"fullrange10_57_modules", 14, placed(0.15, -0.1, 3.0, 75.0)},
        Placement{"modules_2px", 2, placed(0.2, 0.3, 2.0, 10.0, 0.0, 0.0, 0.4)},
        Placement{"modules_2px_turned", 6, placed(-0.3, -0.2, 2.0, 135.0, 10.0, 0.0, 0.4)},
        Placement{"modules_2_5px", 3, placed(0.35, -0.35, 2.5, 63.0, 0.0, 15.0)},
        Placement{"modules_8px", 4, placed(-0.25, 0.2, 8.0, 33.0)},
        Placement{"turned_45", 7, placed(0.1, 0.1, 4.0, 45.0)},
        Placement{"tilt_50_about_rows", 2, placed(-0.3, 0.2, 4.0, 20.0, 50.0, 0.0)},
        Placement{"tilt_50_about_columns", 9, placed(0.25, -0.2, 4.0, 160.0, 0.0, -50.0)},
        Placement{"tilt_35_both", 3, placed(0.0, -0.3, 3.5, 250.0, 35.0, 35.0)},
        Placement{"blur_1_5", 4, placed(0.3, 0.3, 4.0, 5.0, 0.0, 0.0, 1.5)},
        Placement{"blur_1_5_turned", 8, placed(-0.4, 0.0, 5.0, 110.0, 15.0, 0.0, 1.5)},
        Placement{"blur_2_0", 9, placed(0.2, -0.3, 5.0, 300.0, 0.0, 20.0, 2.0)},
        Placement{"noise_20", 2, placed(0.2, -0.4, 4.0, 300.0, 0.0, 0.0, 0.6, 20.0)},
        Placement{"contrast_30", 3, lowContrast(placed(-0.2, -0.1, 4.0, 80.0))},
        Placement{"lighting_gradient", 6, shaded(placed(0.35, 0.35, 3.5, 190.0))},
        Placement{"inverted_compact", 1, placed(0.0, 0.35, 3.0, 12.0), true},
        Placement{"inverted_fullrange", 10, placed(-0.35, -0.35, 3.5, 240.0, 20.0, 0.0), true},
        Placement{"flush_crop_no_quiet_zone", 2, flush(placed(0.0, 0.0, 4.0, 0.0), 19)},
        Placement{"hd_far_corner", 3, placed(0.4, 0.4, 3.0, 30.0, 0.0, 0.0, 0.5, 3.0, 1920, 1080)},
        Placement{"hd_large_modules", 12,
                  placed(-0.3, -0.1, 8.0, 100.0, 20.0, 0.0, 0.8, 3.0, 1920, 1080)}),
    [](const ::testing::TestParamInfo<Placement>& info) { return info.param.name; });

// A seeded corpus across the whole supported range at once: random size, place, turn,
// tilt up to 40°, blur up to 1, noise up to 8, modules of 2.5 to 8 px, a quarter inverted.
TEST(ScannerCorpus, FindsNearlyEveryBullsEye) {
    // All the randomness of the corpus comes from this one engine. Each draw moves it on, so
    // adding, removing or reordering a draw changes every frame after it and may shift the count
    // of those found.
    std::mt19937 engine(7);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(engine);
    };
    // Size options 1 to 4 are compact, the others full-range. The modulus 9 in the loop must match
    // the number of entries.
    const int sizes[] = {1, 2, 3, 4, 5, 6, 8, 10, 14};
    const int frames = 60;
    int found = 0;
    std::string missed;
    for (int i = 0; i < frames; ++i) {
        const int size = sizes[engine() % 9];
        // The angle, in radians, is the direction of the tilt. Splitting the tilt by cosine and
        // sine keeps the two parts together within 40°: a tilt of 40 at 45° gives about 28.3 on
        // each axis, whereas two independent draws could reach 40 on both.
        const double angle = uniform(0.0, 6.2832), tilt = uniform(0.0, 40.0);
        FrameOptions o = placed(uniform(-0.4, 0.4), uniform(-0.4, 0.4), uniform(2.5, 8.0),
                                uniform(0.0, 360.0), tilt * std::cos(angle), tilt * std::sin(angle),
                                uniform(0.0, 1.0), uniform(0.0, 8.0));
        // Gives each frame its own seed, which placed() would leave at the default.
        o.seed = engine();
        const bool invert = engine() % 4 == 0;
        Frame frame = kavtest::renderFrame(kavtest::filledSymbol(size, std::to_string(i)), o);
        if (invert) frame = kavtest::inverted(frame);
        const std::vector<BullsEyeCandidate> candidates = scanFrame(frame);
        const BullsEyeCandidate* c =
            nearestTo(candidates, kavtest::symbolCentreX(o), kavtest::symbolCentreY(o));
        // Half a module is allowed here, twice the tolerance of the single placements, since the
        // conditions are combined at random. A frame without candidates counts as missed and does
        // not stop the test.
        if (c != nullptr &&
            std::hypot(c->centre.x - kavtest::symbolCentreX(o),
                       c->centre.y - kavtest::symbolCentreY(o)) < 0.5 * o.moduleSize)
            ++found;
        else
            missed += " " + std::to_string(i);
    }
    // In integers 60 * 95 / 100 is 57, so up to three frames may be missed. The message lists
    // their indices, which are the loop's i.
    EXPECT_GE(found, frames * 95 / 100) << "missed frames" << missed;
}

// Three symbols rendered into one frame: each is found once, nearest the centre first.
TEST(ScannerScenes, FindsEverySymbolOfAFrameNearestTheCentreFirst) {
    struct Symbol {
        int sizeOption;
        FrameOptions options;
    };
    // The noise is 0 for each symbol because it is added once to the merged frame; merging frames
    // that were noisy already would let the noise of several layers mix.
    const std::vector<Symbol> symbols = {
        {2, placed(0.3, -0.25, 4.0, 10.0, 0.0, 0.0, 0.5, 0.0)},
        {7, placed(-0.28, 0.2, 3.5, 200.0, 15.0, 0.0, 0.5, 0.0)},
        {1, placed(0.05, 0.08, 3.0, 70.0, 0.0, 0.0, 0.5, 0.0)},
    };
    // The offsets put the symbols at about 226, 203 and 50 pixels from the frame's centre, in the
    // order of the list, from which the expected order 2, 1, 0 follows. For the third: 0.05 * 640
    // = 32 and 0.08 * 480 = 38.4, together about 50.
    Frame frame = kavtest::uniformFrame(640, 480, 220);
    for (const Symbol& s : symbols)
        frame = kavtest::darkerOf(
            frame, kavtest::renderFrame(kavtest::filledSymbol(s.sizeOption, "scene"), s.options));
    frame = kavtest::withNoise(frame, 3.0, 11);

    const std::vector<BullsEyeCandidate> candidates = scanFrame(frame);
    // Fatal, because the loop indexes order by candidate and a fourth candidate would run past its
    // end. Equality also rules out a symbol reported twice.
    ASSERT_EQ(candidates.size(), symbols.size()) << describe(candidates);
    // Nearest the centre first: the third symbol, then the second, then the first.
    const int order[] = {2, 1, 0};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const FrameOptions& o = symbols[static_cast<std::size_t>(order[i])].options;
        EXPECT_LT(std::hypot(candidates[i].centre.x - kavtest::symbolCentreX(o),
                             candidates[i].centre.y - kavtest::symbolCentreY(o)),
                  0.25 * o.moduleSize)
            << "candidate " << i << ": " << describe(candidates);
    }
    // Capped, the best ones stay, still nearest first.
    const std::vector<BullsEyeCandidate> two = scanFrame(frame, 2);
    // Both entries are read next, hence the assertion. The point (319.5, 239.5) is the middle of a
    // 640 by 480 frame when pixel centres lie on whole numbers: (640 - 1) / 2 and (480 - 1) / 2.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LE(two[0].centre.dist(AztecCore::Math::PointF(319.5, 239.5)),
              two[1].centre.dist(AztecCore::Math::PointF(319.5, 239.5)));
}

// Glare over part of the symbol next to its bull's-eye, as off a laminated card.
TEST(ScannerScenes, FindsTheBullsEyeBesideGlare) {
    const FrameOptions o = placed(-0.1, 0.1, 4.0, 25.0);
    const Frame clean = kavtest::renderFrame(kavtest::filledSymbol(4, "glare"), o);
    const double x = kavtest::symbolCentreX(o), y = kavtest::symbolCentreY(o);
    // The glare is placed and sized in modules, so it keeps its relation to the symbol if the
    // module size changes. At 4 pixels a module it lies 36 pixels right of the centre and 12 above
    // it, with 24 as its size.
    const Frame frame = kavtest::withGlare(clean, x + 9.0 * o.moduleSize, y - 3.0 * o.moduleSize,
                                           6.0 * o.moduleSize);
    const std::vector<BullsEyeCandidate> candidates = scanFrame(frame);
    const BullsEyeCandidate* c = nearestTo(candidates, x, y);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(std::hypot(c->centre.x - x, c->centre.y - y), 0.25 * o.moduleSize)
        << "symbol centre (" << x << "," << y << "), candidates " << describe(candidates);
}

// A symbol amid a page of small print, whose letters make more row hits than a frame's
// confirmations: those nearest the centre come first, the symbol's among them.
TEST(ScannerScenes, FindsASymbolAmidSmallPrint) {
    const FrameOptions o = placed(0.08, -0.05, 3.0, 15.0);
    const kavtest::ZintSymbol symbol = kavtest::filledSymbol(3, "print");
    const double x = kavtest::symbolCentreX(o), y = kavtest::symbolCentreY(o);
    // The last argument is half the symbol's side plus two modules of margin: for the 23 modules
    // of this compact symbol, (11.5 + 2) * 3 = 40.5 pixels. The margin keeps some clear space
    // between the symbol and the print.
    const Frame frame =
        kavtest::pasted(kavtest::textFrame(640, 480, 10, 12), kavtest::renderFrame(symbol, o), x, y,
                        (symbol.size / 2.0 + 2.0) * o.moduleSize);
    const std::vector<BullsEyeCandidate> candidates = scanFrame(frame);
    const BullsEyeCandidate* c = nearestTo(candidates, x, y);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(std::hypot(c->centre.x - x, c->centre.y - y), 0.25 * o.moduleSize)
        << "symbol centre (" << x << "," << y << "), candidates " << describe(candidates);
    EXPECT_LE(candidates.size(), 2u) << describe(candidates);
}

// A frame read through a stride with garbage between the rows gives what its packed
// copy gives.
TEST(ScannerScenes, StridedFrameGivesThePackedFramesCandidates) {
    const FrameOptions o = placed(0.2, -0.2, 3.0, 40.0, 10.0, 0.0);
    const Frame frame = kavtest::renderFrame(kavtest::filledSymbol(6, "stride"), o);
    const int stride = frame.width + 13;
    std::mt19937 engine(3);
    // The last row has no padding after it: 653 * 479 + 640 = 313427 bytes. A scanner that took
    // the frame to be stride times height would read past the end.
    std::vector<std::uint8_t> strided(static_cast<std::size_t>(stride) * (frame.height - 1) +
                                      frame.width);
    // Everything is filled with random bytes first and the pixels are copied over them, so only
    // the gaps between rows keep garbage. Padding read as pixels would then be likely to change
    // the result.
    for (std::uint8_t& v : strided) v = static_cast<std::uint8_t>(engine());
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            strided[static_cast<std::size_t>(y) * stride + x] = frame.at(x, y);

    BullsEyeScanner scanner;
    const std::vector<BullsEyeCandidate> packed = scanFrame(frame);
    // Without this, two empty results would agree and the comparison would prove nothing.
    ASSERT_FALSE(packed.empty());
    const AztecCore::Image::GrayView view(strided.data(), frame.width, frame.height,
                                          static_cast<std::size_t>(stride));
    // Checks both overloads of scan, the raw pointer and the view. They run on the same scanner
    // one after the other, so state left behind by the first scan would show in the second.
    for (const std::vector<BullsEyeCandidate>& read :
         {scanner.scan(strided.data(), frame.width, frame.height, static_cast<std::size_t>(stride)),
          scanner.scan(view)}) {
        ASSERT_EQ(read.size(), packed.size());
        for (std::size_t i = 0; i < packed.size(); ++i) {
            // Compared exactly, without a tolerance: the pixels are the same, so the arithmetic
            // has to be the same too.
            EXPECT_EQ(read[i].centre.x, packed[i].centre.x);
            EXPECT_EQ(read[i].centre.y, packed[i].centre.y);
            EXPECT_EQ(read[i].moduleSize, packed[i].moduleSize);
            EXPECT_EQ(read[i].score, packed[i].score);
        }
    }
}

// One frame with the name it is reported under, shared by the symbol-free scenes and the kernel
// comparison. The frame is held by value, so a scene depends on nothing outside itself.
struct Scene {
    std::string name;
    Frame frame;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class ScannerWithoutSymbols : public ::testing::TestWithParam<Scene> {};

TEST_P(ScannerWithoutSymbols, GivesFewCandidates) {
    const Scene& s = GetParam();
    // One chance candidate is tolerated. The second scan is part of the message, so it runs only
    // when the check fails.
    EXPECT_LE(scanFrame(s.frame).size(), 1u) << describe(scanFrame(s.frame));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ScannerWithoutSymbols,
    ::testing::Values(Scene{"uniform", kavtest::uniformFrame(640, 480, 128)},
                      Scene{"noise", kavtest::noiseFrame(640, 480, 5)},
                      Scene{"fine_texture", kavtest::texturedFrame(640, 480, 1.0, 6)},
                      Scene{"coarse_texture", kavtest::texturedFrame(640, 480, 3.0, 7)},
                      Scene{"text_lines", kavtest::textFrame(640, 480, 6, 8)},
                      Scene{"large_text_lines", kavtest::textFrame(640, 480, 12, 9)},
                      Scene{"checkerboard", kavtest::checkerboardFrame(640, 480, 4)},
                      Scene{"blurred_checkerboard",
                            kavtest::blurred(kavtest::checkerboardFrame(640, 480, 3), 0.8)},
                      Scene{"table_grid", kavtest::gridFrame(640, 480, 12)},
                      Scene{"stripes", kavtest::stripeFrame(640, 480, 4, 0)},
                      Scene{"slanted_stripes", kavtest::stripeFrame(640, 480, 5, 1)},
                      Scene{"hd_texture", kavtest::texturedFrame(1920, 1080, 3.0, 10)}),
    [](const ::testing::TestParamInfo<Scene>& info) { return info.param.name; });

// Each call spoils one property of an otherwise valid request, so a failure names the check that
// is missing. The answer to bad input is an empty list, not an exception.
TEST(ScannerInput, RefusesBadFrames) {
    const std::vector<std::uint8_t> pixels(64 * 64, 128);
    BullsEyeScanner scanner;
    EXPECT_TRUE(scanner.scan(nullptr, 64, 64, 64).empty());
    EXPECT_TRUE(scanner.scan(pixels.data(), 0, 64, 64).empty());
    EXPECT_TRUE(scanner.scan(pixels.data(), 64, 0, 64).empty());
    EXPECT_TRUE(scanner.scan(pixels.data(), -5, 64, 64).empty());
    EXPECT_TRUE(scanner.scan(pixels.data(), 64, -1, 64).empty());
    // A stride of 63 is one less than the width, so the rows would overlap.
    EXPECT_TRUE(scanner.scan(pixels.data(), 64, 64, 63).empty());
    EXPECT_TRUE(scanner.scan(AztecCore::Image::GrayView()).empty());
    // A stride whose frame would not fit in the address space.
    EXPECT_TRUE(
        scanner.scan(pixels.data(), 64, 64, std::numeric_limits<std::size_t>::max() / 32).empty());
    // The buffer holds only 4096 bytes, whatever the sides claim, so the refusal has to come from
    // the dimensions before a pixel is read. The next check does the same for the height.
    EXPECT_TRUE(
        scanner.scan(pixels.data(), BullsEyeScanner::maxSide + 1, 1, BullsEyeScanner::maxSide + 1)
            .empty());
    EXPECT_TRUE(scanner.scan(pixels.data(), 1, BullsEyeScanner::maxSide + 1, 1).empty());
}

// Only the pixels of each row are read: a symbol in a buffer that ends with the last
// pixel of the last row (the sanitiser builds catch any read beyond), and frames too
// small to hold a bull's-eye.
TEST(ScannerInput, ReadsNoByteBeyondTheFrame) {
    // A height whose last row is a scan line, the symbol in the bottom right corner.
    const FrameOptions o = placed(0.4, 0.4, 4.0, 0.0, 0.0, 0.0, 0.5, 3.0, 640, 482);
    const Frame frame = kavtest::renderFrame(kavtest::filledSymbol(1, "edge"), o);
    // Copied into a vector of exactly the frame's length, so the last pixel is also the last
    // element and an overrun leaves the allocation.
    const std::vector<std::uint8_t> exact(frame.pixels.begin(), frame.pixels.end());
    BullsEyeScanner scanner;
    EXPECT_FALSE(scanner.scan(exact.data(), frame.width, frame.height, frame.width).empty());
    // The sizes sit on and beside 16, the block width of RowBinariser, and 64, where code working
    // in whole blocks goes wrong first. Each buffer is scanned as a square, as one row and as one
    // column; for 65 the row is 4225 pixels long.
    for (int size : {1, 2, 5, 15, 16, 17, 63, 64, 65}) {
        const std::vector<std::uint8_t> tiny(static_cast<std::size_t>(size) * size, 90);
        EXPECT_TRUE(scanner.scan(tiny.data(), size, size, size).empty()) << size;
        EXPECT_TRUE(scanner.scan(tiny.data(), size * size, 1, size * size).empty()) << size;
        EXPECT_TRUE(scanner.scan(tiny.data(), 1, size * size, 1).empty()) << size;
    }
}

}  // namespace

namespace {

// Symbols of several sizes, turns, tilts, blur and polarities, alone and on busy scenes,
// and scenes without a symbol: the frames on which the fastest kernels must give exactly
// the plain kernels' candidates.
std::vector<Scene> kernelScenes() {
    auto symbolFrame = [](int sizeOption, const FrameOptions& o) {
        return kavtest::renderFrame(kavtest::filledSymbol(sizeOption, "kernels"), o);
    };
    // Draws the symbol over a given backdrop instead of a plain one, so that the kernels also meet
    // the many colour changes of a busy scene.
    auto onScene = [](int sizeOption, const FrameOptions& o, const Frame& backdrop) {
        return kavtest::renderFrameOver(kavtest::filledSymbol(sizeOption, "kernels"), o, backdrop);
    };
    std::vector<Scene> scenes = {
        {"compact1", symbolFrame(1, placed(0.0, 0.0, 4.0, 0.0))},
        {"compact3_small_modules", symbolFrame(3, placed(0.35, -0.35, 2.5, 63.0, 0.0, 15.0))},
        {"fullrange_57_modules", symbolFrame(14, placed(0.15, -0.1, 3.0, 75.0))},
        {"modules_2px_turned", symbolFrame(6, placed(-0.3, -0.2, 2.0, 135.0, 10.0, 0.0, 0.4))},
        {"modules_8px", symbolFrame(4, placed(-0.25, 0.2, 8.0, 33.0))},
        {"tilt_50", symbolFrame(2, placed(-0.3, 0.2, 4.0, 20.0, 50.0, 0.0))},
        {"tilt_35_both", symbolFrame(3, placed(0.0, -0.3, 3.5, 250.0, 35.0, 35.0))},
        {"blur_2_0", symbolFrame(9, placed(0.2, -0.3, 5.0, 300.0, 0.0, 20.0, 2.0))},
        {"noise_20", symbolFrame(2, placed(0.2, -0.4, 4.0, 300.0, 0.0, 0.0, 0.6, 20.0))},
        {"inverted", kavtest::inverted(symbolFrame(10, placed(-0.35, -0.35, 3.5, 240.0, 20.0)))},
        {"compact_over_office",
         onScene(2, placed(0.1, 0.05, 5.0, 12.0, 15.0), kavtest::officeScene(640, 480, 5))},
        {"fullrange_over_texture",
         onScene(8, placed(-0.2, 0.1, 4.0, 100.0), kavtest::blurredNoiseFrame(640, 480, 3.0, 4))},
        {"hd_fullrange_over_office",
         onScene(14, placed(0.3, -0.25, 4.0, 12.0, 15.0, 0.0, 0.6, 3.0, 1920, 1080),
                 kavtest::officeScene(1920, 1080, 6))},
        {"blurred_noise", kavtest::blurredNoiseFrame(640, 480, 3.0, 7)},
        {"fine_texture", kavtest::texturedFrame(640, 480, 1.0, 6)},
        {"office", kavtest::officeScene(640, 480, 3)},
        {"text_lines", kavtest::textFrame(640, 480, 6, 8)},
        {"checkerboard", kavtest::checkerboardFrame(640, 480, 4)},
        {"table_grid", kavtest::gridFrame(640, 480, 12)},
        {"slanted_stripes", kavtest::stripeFrame(640, 480, 5, 1)},
        {"noise", kavtest::noiseFrame(640, 480, 5)},
        {"hd_blurred_noise", kavtest::blurredNoiseFrame(1920, 1080, 3.0, 11)},
        {"hd_office", kavtest::officeScene(1920, 1080, 4)},
        {"hd_small_print", kavtest::textFrame(1920, 1080, 8, 5)},
    };
    // Narrow frames: rows of fewer changes than the vector kernel takes at once.
    for (int width : {1, 7, 23, 64, 97})
        scenes.push_back({"narrow_" + std::to_string(width),
                          symbolFrame(1, flush(placed(0.0, 0.0, width / 15.0 + 0.1, 0.0), 15))});
    return scenes;
}

}  // namespace

// Runs each scene through a scanner held to the plain kernel and through a default one, and wants
// the same candidates in the same order. Both scanners are made anew for each scene, so a
// difference belongs to that scene alone.
TEST(ScannerKernels, FastestKernelsGiveThePlainKernelsCandidates) {
    // With no faster kernel, both scanners would run the same code and the test would pass without
    // comparing anything.
    if (AztecCore::Barcode::RowPatterns::fastest() == RowBinariser::Kernel::Plain)
        GTEST_SKIP() << "no vector kernel in this build";
    int candidates = 0;
    for (const Scene& s : kernelScenes()) {
        const Frame& f = s.frame;
        BullsEyeScanner plain(BullsEyeScanner::defaultMaxCandidates, RowBinariser::Kernel::Plain);
        BullsEyeScanner fastest;
        const std::vector<BullsEyeCandidate> expected =
            plain.scan(f.pixels.data(), f.width, f.height, f.width);
        const std::vector<BullsEyeCandidate> found =
            fastest.scan(f.pixels.data(), f.width, f.height, f.width);
        // Fatal, as the loop indexes both lists by the length of the expected one.
        ASSERT_EQ(found.size(), expected.size()) << s.name << ": " << describe(found);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Exact equality on the floating-point fields is intended: a vector kernel that is
            // merely close, or rounds differently, must fail here.
            EXPECT_EQ(found[i].centre.x, expected[i].centre.x) << s.name << " #" << i;
            EXPECT_EQ(found[i].centre.y, expected[i].centre.y) << s.name << " #" << i;
            EXPECT_EQ(found[i].moduleSize, expected[i].moduleSize) << s.name << " #" << i;
            EXPECT_EQ(found[i].polarity, expected[i].polarity) << s.name << " #" << i;
            EXPECT_EQ(found[i].form, expected[i].form) << s.name << " #" << i;
            EXPECT_EQ(found[i].score, expected[i].score) << s.name << " #" << i;
        }
        candidates += static_cast<int>(expected.size());
    }
    // The symbols' candidates at least.
    EXPECT_GE(candidates, 13);
}
