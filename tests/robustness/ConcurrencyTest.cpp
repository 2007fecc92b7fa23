// Many threads reading at once, through shared readers and their own: every
// result is the one a lone thread gets, and the corrected-codeword count in
// each status belongs to that thread's own frame.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraScenes.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "reader/KavBarcodeReader.h"
#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using AztecCore::Barcode::ImageProcessor;
using KAVBarcodeReader::KavBarcodeReader;
using kavtest::Frame;

// One picture together with the text expected from it. The tests address scenes by position as
// well as by name, so the order in scenes() matters.
struct Scene {
    std::string name;
    Frame frame;
    std::string payload;  // what recognize() must return; empty for none
};

// Renders a symbol at 5 pixels per module; options not set here keep the FrameOptions defaults.
Frame frontal(const kavtest::ZintSymbol& symbol, double rotation = 0.0, bool mirrored = false) {
    kavtest::FrameOptions options;
    options.moduleSize = 5.0;
    options.rotation = rotation;
    options.mirrored = mirrored;
    return kavtest::renderFrame(symbol, options);
}

// The frames are built on the first call and then shared by const reference, so threads read the
// same pixels without copying them. Initialisation of a function-local static is thread-safe.
// Positions 0 (undamaged) and 1 (repaired) are used directly by later tests, so new scenes belong
// at the end.
const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = [] {
        std::vector<Scene> s;
        const std::string hello = "Hello from kavbarcodereader";
        s.push_back({"compact", frontal(kavtest::encodeAztec(hello)), hello});
        const std::string repaired = "Three codewords repaired";
        // Three codewords are damaged on purpose: ReadOnSharedReaders expects a correction count
        // of exactly 3 from this scene, and CameraStatusOnOwnProcessors a count other than 0.
        s.push_back({"repaired",
                     frontal(kavtest::withFlippedCodewords(kavtest::encodeForced(repaired, 3), 3)), repaired});
        const std::string turned = "Turned and mirrored";
        s.push_back({"mirrored_half_turn", frontal(kavtest::encodeAztec(turned), 180.0, true), turned});
        const std::string wide = kavtest::payloadFor(6, "threads");
        s.push_back({"full_range", frontal(kavtest::encodeForced(wide, 6)), wide});
        s.push_back({"blank", kavtest::uniformFrame(640, 480, 190), ""});
        s.push_back({"noise", kavtest::noiseFrame(640, 480, 11), ""});
        return s;
    }();
    return all;
}

// What one pipeline run yields. Equality covers the status text too, so a correction count that
// leaked in from another thread's frame shows up as a difference even when stage and message
// agree.
struct CameraOutcome {
    int stage = -1;
    std::string status;
    std::string message;
    bool operator==(const CameraOutcome& o) const {
        return stage == o.stage && status == o.status && message == o.message;
    }
};

// The message is fetched from the processor in a second call after the read, so no other read may
// run on the same processor in between.
CameraOutcome readCamera(ImageProcessor& processor, const Frame& frame) {
    AztecCore::Image::GrayBuf image(frame.pixels, frame.width, frame.height);
    CameraOutcome out;
    out.stage = processor.readAztecCamera(&image, out.status);
    out.message = processor.getMessageString();
    return out;
}

// hardware_concurrency() may return 0 when the number is unknown; the clamp turns that into 4. Two
// cores also give 4 threads, 6 give 6 and 32 give 8, so there is always some overlap but a bounded
// load.
int threadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 4u, 8u));
}

// Runs body(thread, mismatches) on every thread and gathers what went wrong.
template <typename Body>
std::vector<std::string> runThreads(int threads, Body body) {
    // One list per thread, created before the first thread starts: the outer vector never grows
    // while threads hold references into it, and no lock is needed because no two threads write to
    // the same list.
    std::vector<std::vector<std::string>> found(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    // The thread number is captured by value because the loop changes t while earlier threads may
    // still be starting.
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] { body(t, found[static_cast<std::size_t>(t)]); });
    // Joining comes before the lists are read, and it keeps body and found alive for as long as a
    // thread uses them.
    for (std::thread& thread : pool) thread.join();
    std::vector<std::string> all;
    // Lists are joined in thread order, so the first entry comes from the lowest-numbered thread
    // that saw a mismatch, not from the earliest one in time.
    for (const auto& list : found) all.insert(all.end(), list.begin(), list.end());
    return all;
}

// Passes over the scenes per thread: with six scenes, 4 rounds make 24 reads in each thread.
constexpr int kRounds = 4;

// The single-threaded baseline: a scene that fails here is misread without any concurrency, which
// tells such a failure apart from those of the threaded tests.
TEST(Concurrency, LoneThreadReadsEveryScene) {
    const auto reader = KavBarcodeReader::create();
    for (const Scene& scene : scenes())
        EXPECT_EQ(reader->recognize(scene.frame.pixels, scene.frame.width, scene.frame.height), scene.payload)
            << scene.name;
}

TEST(Concurrency, RecognizeOnSharedAndOwnReaders) {
    const std::vector<std::shared_ptr<KavBarcodeReader>> shared = {KavBarcodeReader::create(),
                                                                  KavBarcodeReader::create()};
    const auto& all = scenes();
    const auto mismatches = runThreads(threadCount(), [&](int t, std::vector<std::string>& wrong) {
        // Even threads share two readers, odd ones make their own.
        const auto own = KavBarcodeReader::create();
        for (int round = 0; round < kRounds; ++round)
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Each thread starts at a different offset, so that different frames tend to be in
                // work at the same moment: at i = 0 thread 1 takes scene 1, and at i = 5 thread 2
                // takes scene (5 + 2) % 6 = 1.
                const Scene& scene = all[(i + static_cast<std::size_t>(t)) % all.size()];
                // For a given even thread a scene always comes at the same i, so adding the round
                // switches the reader: over four rounds each scene passes twice through each
                // shared reader.
                KavBarcodeReader& reader = t % 2 == 0 ? *shared[(i + static_cast<std::size_t>(round)) % 2] : *own;
                const std::string got = reader.recognize(scene.frame.pixels, scene.frame.width, scene.frame.height);
                if (got != scene.payload)
                    wrong.push_back("thread " + std::to_string(t) + " " + scene.name + ": \"" + got + "\"");
            }
    });
    // front() is evaluated only when the expectation fails, that is, when the list is not empty.
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " wrong results, first: " << mismatches.front();
}

// read() on shared readers: every result, its correction count and its corners
// are those a lone thread gets.
TEST(Concurrency, ReadOnSharedReaders) {
    const auto& all = scenes();
    const auto reader = KavBarcodeReader::create();
    // Filled by the main thread before any other starts and only read afterwards. An empty
    // optional is a valid expectation: the threads must then get no result either.
    std::vector<std::optional<KAVBarcodeReader::ReadResult>> expected;
    for (const Scene& scene : all)
        expected.push_back(reader->read(scene.frame.pixels.data(), scene.frame.width, scene.frame.height,
                                        scene.frame.width));
    // Stops the test here if the repaired scene gave no result, because the next line dereferences
    // it.
    ASSERT_TRUE(expected[1].has_value());
    EXPECT_EQ(expected[1]->correctedCodewords, 3);
    const auto mismatches = runThreads(threadCount(), [&](int t, std::vector<std::string>& wrong) {
        for (int round = 0; round < kRounds; ++round)
            for (std::size_t i = 0; i < all.size(); ++i) {
                const std::size_t k = (i + static_cast<std::size_t>(t)) % all.size();
                const Frame& f = all[k].frame;
                const auto got = reader->read(f.pixels.data(), f.width, f.height, f.width);
                // Presence is compared first. If both are empty, !got ends the check before either
                // optional is dereferenced; if both hold a value, the bytes, the count and one
                // coordinate each of corners 0 and 2 must match.
                const bool same = got.has_value() == expected[k].has_value() &&
                                  (!got || (got->bytes == expected[k]->bytes &&
                                            got->correctedCodewords == expected[k]->correctedCodewords &&
                                            got->corners[0].x == expected[k]->corners[0].x &&
                                            got->corners[2].y == expected[k]->corners[2].y));
                if (!same) wrong.push_back("thread " + std::to_string(t) + " " + all[k].name);
            }
    });
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " wrong results, first: " << mismatches.front();
}

// The stage-2 status ends in the corrected-codeword count, which the decoder
// keeps per thread: a frame with repaired codewords read next to undamaged
// ones must still give its own count, and the undamaged ones 0.
TEST(Concurrency, CameraStatusOnOwnProcessors) {
    const auto& all = scenes();
    std::vector<CameraOutcome> expected;
    {
        // One processor reads the scenes in sequence to set the expectations, and is destroyed
        // before the threads start.
        ImageProcessor lone;
        for (const Scene& scene : all) expected.push_back(readCamera(lone, scene.frame));
    }
    const auto mismatches = runThreads(threadCount(), [&](int t, std::vector<std::string>& wrong) {
        ImageProcessor processor;  // one processor serves one thread
        for (int round = 0; round < kRounds; ++round)
            for (std::size_t i = 0; i < all.size(); ++i) {
                const std::size_t k = (i + static_cast<std::size_t>(t)) % all.size();
                const CameraOutcome got = readCamera(processor, all[k].frame);
                if (!(got == expected[k]))
                    wrong.push_back("thread " + std::to_string(t) + " " + all[k].name + ": " + got.status);
            }
    });
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " wrong outcomes, first: " << mismatches.front();
    // Checks the expectations themselves: if the count were wrong in the same way with and without
    // threads, the comparisons above would still agree. Scene 0 must report 0 corrections and
    // scene 1 must not.
    EXPECT_EQ(expected[0].stage, 2);
    EXPECT_NE(expected[0].status.find("#err=0"), std::string::npos) << expected[0].status;
    EXPECT_EQ(expected[1].stage, 2);
    EXPECT_EQ(expected[1].status.find("#err=0"), std::string::npos) << expected[1].status;
}

#ifdef KAV_HAS_PHOTO_PIPELINE
// Repeats each grey value for the three colour channels, so 190 becomes 190, 190, 190 and a 640 x
// 480 frame with one byte per pixel becomes 921600 bytes.
std::unique_ptr<AztecCore::Image::RGBBuf> colourPhoto(const Frame& frame) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(frame.pixels.size() * 3);
    for (std::uint8_t grey : frame.pixels) rgb.insert(rgb.end(), {grey, grey, grey});
    auto photo = std::make_unique<AztecCore::Image::RGBBuf>();
    photo->fromWriteableBitmapRGB(rgb, frame.width, frame.height);
    return photo;
}

// The photo counterpart of readCamera, with the same rule that the message is fetched before the
// processor reads again.
CameraOutcome readPhoto(ImageProcessor& processor, AztecCore::Image::RGBBuf& photo) {
    CameraOutcome out;
    out.stage = processor.readAztecPhoto(&photo, out.status);
    out.message = processor.getMessageString();
    return out;
}

// Even threads run the photo pipeline on their own processor while odd ones call recognize() on
// one shared reader. With at least four threads, both kinds are present at least twice.
TEST(Concurrency, PhotoAndCameraPipelinesTogether) {
    const auto& all = scenes();
    std::vector<std::unique_ptr<AztecCore::Image::RGBBuf>> photos;
    std::vector<CameraOutcome> expected;
    {
        ImageProcessor lone;
        for (const Scene& scene : all) {
            photos.push_back(colourPhoto(scene.frame));
            expected.push_back(readPhoto(lone, *photos.back()));
        }
    }
    // Only the first scene's photo must yield its payload; for the others the threads just have to
    // repeat what the lone processor got.
    EXPECT_EQ(expected[0].message, all[0].payload) << expected[0].status;
    const auto reader = KavBarcodeReader::create();
    const auto mismatches = runThreads(threadCount(), [&](int t, std::vector<std::string>& wrong) {
        ImageProcessor processor;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::size_t k = (i + static_cast<std::size_t>(t)) % all.size();
            if (t % 2 == 0) {
                // Each thread reads from its own copy: readAztecPhoto takes a
                // writable picture.
                const auto photo = colourPhoto(all[k].frame);
                const CameraOutcome got = readPhoto(processor, *photo);
                if (!(got == expected[k]))
                    wrong.push_back("photo thread " + std::to_string(t) + " " + all[k].name + ": " + got.status);
            } else {
                const Frame& f = all[k].frame;
                const std::string got = reader->recognize(f.pixels, f.width, f.height);
                if (got != all[k].payload)
                    wrong.push_back("camera thread " + std::to_string(t) + " " + all[k].name + ": " + got);
            }
        }
    });
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " wrong outcomes, first: " << mismatches.front();
}
#endif

}  // namespace
