// Runs the aztec-read tool as a process on the pictures the sample generator wrote.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tools/SamplePayloads.h"

namespace {

// Runs the command-line tool as a child process through the shell and checks what a user would
// see: exit code, standard output, standard error and saved pictures. Environment variables say
// where the tool and the sample pictures are, and the fixture skips its tests when either of the
// two it checks is unset. Each test passes arguments to aztecRead, which quotes them, waits for
// the child and returns a ToolRun to compare with the samples constants. JSON output goes through
// jsonLines first, and overlays are loaded back and checked pixel by pixel. The exit codes
// expected are 0 for a symbol read, 1 for a picture without one, and 2 for file or usage errors.
struct ToolRun {
    bool exited = false;  // false: ended by a signal (a crash)
    // Stays -1 when the pipe could not be opened or the child did not exit normally, so it cannot
    // be mistaken for one of the tool's codes 0, 1 and 2.
    int code = -1;
    std::string out;
    std::string err;
};

// An unset variable gives an empty string, the same as one set to nothing. The null check matters
// because a std::string must not be built from a null pointer.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Makes one shell word of any text. Nothing is special inside single quotes except the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. An empty argument still arrives as an argument, ''.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// An empty name gives the sample directory itself with a trailing slash, which the file error test
// uses as a path that is no picture.
std::string sample(const std::string& name) { return env("AZTEC_READ_SAMPLES") + "/" + name; }

// A file that cannot be opened reads as an empty string, because the stream iterator is at its end
// from the start.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool; with `input`, that file is its standard input.
ToolRun aztecRead(const std::vector<std::string>& args, const std::string& input = "") {
    // popen hands back only standard output, so standard error takes the way round by this file.
    // Each run overwrites it and reads it back before returning.
    const std::string errFile = ::testing::TempDir() + "aztec_read_stderr.txt";
    std::string command = quoted(env("AZTEC_READ"));
    for (const std::string& a : args) command += " " + quoted(a);
    command += " 2>" + quoted(errFile);
    // Without this redirection the child inherits the standard input of the test process.
    if (!input.empty()) command += " <" + quoted(input);
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Appends by count, not as a C string, so zero bytes in a --raw payload survive. The loop ends
    // when fread returns 0, at end of output.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    // pclose waits for the child to end. It has to come before the error file is read, or that
    // text could still be incomplete.
    const int status = pclose(pipe);
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.err = slurp(errFile);
    return run;
}

class AztecRead : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so without the two variables the
    // tests count as skipped and not as failed.
    void SetUp() override {
        if (env("AZTEC_READ").empty() || env("AZTEC_READ_SAMPLES").empty())
            GTEST_SKIP() << "AZTEC_READ and AZTEC_READ_SAMPLES name the tool and its sample pictures";
    }
};

TEST_F(AztecRead, ReadsEveryPictureFormat) {
    for (const char* name : {"symbol.png", "symbol.jpg", "symbol.bmp", "symbol.pgm"}) {
        const ToolRun run = aztecRead({sample(name)});
        EXPECT_TRUE(run.exited) << name;
        EXPECT_EQ(run.code, 0) << name << ": " << run.err;
        EXPECT_EQ(run.out, samples::kTextPayload + "\n") << name;
    }
}

TEST_F(AztecRead, EveryPipelineReadsTheSymbol) {
    EXPECT_EQ(aztecRead({"--color", sample("symbol.png")}).out, samples::kTextPayload + "\n");
    EXPECT_EQ(aztecRead({"--photo", sample("symbol.png")}).out, samples::kTextPayload + "\n");
    const ToolRun photo = aztecRead({"--photo", sample("photo.png")});
    EXPECT_EQ(photo.code, 0) << photo.err;
    EXPECT_EQ(photo.out, samples::kPhotoPayload + "\n");
}

// The photo that the README's first command reads.
TEST_F(AztecRead, ReadsTheBundledExamplePhoto) {
    const ToolRun run = aztecRead({"--photo", env("AZTEC_READ_EXAMPLES") + "/photo.png"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Hello from kavbarcodereader\n");
}

TEST_F(AztecRead, StatusShowsStageAndText) {
    const ToolRun read = aztecRead({"--status", sample("symbol.png")});
    EXPECT_EQ(read.code, 0);
    // rfind with start position 0 can match only at index 0, which makes it a "starts with" test.
    // The same idiom is used for the other prefixes below.
    EXPECT_EQ(read.out.rfind("stage 2: Read data (C 0' L: 3 ", 0), 0u) << read.out;
    EXPECT_NE(read.out.find("\n #err="), std::string::npos) << read.out;
    // Takes the last payload length + 1 characters, the 1 being the final newline: the text must
    // come last, after the status.
    EXPECT_EQ(read.out.substr(read.out.size() - samples::kTextPayload.size() - 1), samples::kTextPayload + "\n");

    const ToolRun photo = aztecRead({"--photo", "--status", sample("photo.png")});
    EXPECT_EQ(photo.out, "stage 2: Read Aztec code. - directly\n" + samples::kPhotoPayload + "\n");
}

TEST_F(AztecRead, JsonGivesOneObjectPerFile) {
    const ToolRun run = aztecRead({"--json", sample("binary.png"), sample("nosymbol.png")});
    // The first picture is read, yet one picture without a symbol is enough to make the whole run
    // exit with 1.
    EXPECT_EQ(run.code, 1);
    const std::size_t firstEnd = run.out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const auto first = nlohmann::json::parse(run.out.substr(0, firstEnd));
    // Parses all the rest of the output. The final newline is only white space to the parser, but
    // a third object would make parse throw and fail the test.
    const auto second = nlohmann::json::parse(run.out.substr(firstEnd + 1));
    EXPECT_EQ(first.at("file"), sample("binary.png"));
    EXPECT_EQ(first.at("stage"), 2);
    EXPECT_EQ(first.at("status").get<std::string>().rfind("Read data (", 0), 0u);
    EXPECT_EQ(first.at("payload_hex"), "7261770001feffc320656e64");
    EXPECT_TRUE(first.at("payload").is_string());
    EXPECT_EQ(second.at("file"), sample("nosymbol.png"));
    EXPECT_EQ(second.at("stage"), 0);
    EXPECT_EQ(second.at("payload"), "");
    EXPECT_EQ(second.at("payload_hex"), "");
}

TEST_F(AztecRead, RawWritesThePayloadBytesAlone) {
    const ToolRun run = aztecRead({"--raw", sample("binary.png")});
    EXPECT_EQ(run.code, 0);
    // No newline is added in this mode, unlike the plain text output. The strings are compared by
    // length, so the zero byte in the payload counts too.
    EXPECT_EQ(run.out, samples::binaryPayload());
}

TEST_F(AztecRead, AnnotateSavesTheOverlay) {
    const std::string out = ::testing::TempDir() + "aztec_read_annotated.png";
    // Removes a picture left by an earlier run, which would otherwise pass for the output of this
    // one.
    std::remove(out.c_str());
    const ToolRun run = aztecRead({"--annotate", out, sample("symbol.png")});
    EXPECT_EQ(run.code, 0) << run.err;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for three channels, so the pixels come as RGB triples whatever the
    // file holds; channels receives the file's own count.
    stbi_uc* pixels = stbi_load(out.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << out;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // r = trunc(0.9 * 240 / 2) = 108 around (160, 120): the dark outer box starts at
    // (51, 11), the light inner one at (52, 12).
    auto at = [&](int x, int y) {
        const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The size checks above do not end the test, so this guard keeps the lookups inside the buffer
    // when the size is wrong. An ASSERT there would return before the pixels are freed.
    if (w == 320 && h == 240) {
        EXPECT_EQ(at(51, 11), (std::vector<int>{64, 32, 8}));
        EXPECT_EQ(at(52, 12), (std::vector<int>{255, 160, 32}));
    }
    stbi_image_free(pixels);
}

TEST_F(AztecRead, PictureWithoutSymbolExitsOne) {
    const ToolRun plain = aztecRead({sample("nosymbol.png")});
    EXPECT_TRUE(plain.exited);
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.out, "");
    const ToolRun status = aztecRead({"--photo", "--status", sample("nosymbol.png")});
    EXPECT_EQ(status.code, 1);
    // With --status even a failed read prints its stage line, while the plain run above leaves
    // standard output empty. The exit code is 1 in both.
    EXPECT_EQ(status.out.rfind("stage ", 0), 0u) << status.out;
}

TEST_F(AztecRead, FileErrorsExitTwoNamingTheFile) {
    for (const std::string& file :
         {sample("missing.png"), sample("empty.png"), sample("corrupt.png"), sample("text.jpg"), sample("")}) {
        for (const char* pipeline : {"--color", "--photo"}) {
            const ToolRun run = aztecRead({pipeline, file});
            EXPECT_TRUE(run.exited) << file;
            EXPECT_EQ(run.code, 2) << file;
            EXPECT_NE(run.err.find("'" + file + "'"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "") << file;
        }
    }
}

TEST_F(AztecRead, AFileErrorDoesNotStopTheOtherFiles) {
    const ToolRun run = aztecRead({sample("missing.png"), sample("symbol.png")});
    EXPECT_EQ(run.code, 2);
    // With more than one file on the command line each payload is preceded by its file name; a
    // single file gives the bare payload.
    EXPECT_EQ(run.out, sample("symbol.png") + ": " + samples::kTextPayload + "\n");
    EXPECT_NE(run.err.find("missing.png"), std::string::npos);
}

TEST_F(AztecRead, UsageErrorsExitTwo) {
    // Each entry is a whole argument list the tool must refuse: nothing at all, an unknown option,
    // an option without its value, two output forms at once, --all without --photo, and standard
    // input named twice.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", sample("symbol.png")},
        {"--annotate"},
        {"--json", "--raw", sample("symbol.png")},
        // Payloads of several pictures run together could not be told apart.
        {"--raw", sample("symbol.png"), sample("binary.png")},
        {"--raw", "--photo", "--all", sample("two.png")},
        {"--all", sample("two.png")},
        {"-", "-"}};
    for (const auto& args : cases) {
        const ToolRun run = aztecRead(args);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.code, 2) << (args.empty() ? "(no arguments)" : args[0]);
        // The usage text goes to standard error when the call is wrong, but to standard output
        // when --help asks for it.
        EXPECT_NE(run.err.find("usage: aztec-read"), std::string::npos) << run.err;
    }
    const ToolRun help = aztecRead({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: aztec-read", 0), 0u);
}

TEST_F(AztecRead, VersionIsTheLibrarys) {
    const ToolRun run = aztecRead({"--version"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "aztec-read " + env("AZTEC_READ_VERSION") + "\n");
    EXPECT_EQ(aztecRead({"--version", sample("symbol.png")}).out, run.out);
}

using Json = nlohmann::json;

// Expects one object per line, each ended by a newline; text after the last newline is ignored.
// For "{}\n{}\n" the pieces start at 0 and 3, and the search from 6 finds nothing, so two objects
// result. A malformed line throws and so fails the test.
std::vector<Json> jsonLines(const std::string& out) {
    std::vector<Json> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(Json::parse(out.substr(at, end - at)));
    return lines;
}

// x0 y0 ... x3 y3 where the sample generator put the symbol's corners.
std::vector<double> cornersOf(const std::string& name) {
    // A missing or unreadable file leaves the vector empty, which the size check of 8 in
    // expectCornersNear turns into a failure.
    std::ifstream in(sample(name + ".corners"));
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// The ASSERT macros need a function returning void, and they leave only this helper: the calling
// test goes on after a failure here.
void expectCornersNear(const Json& corners, const std::vector<double>& truth) {
    ASSERT_TRUE(corners.is_array());
    ASSERT_EQ(corners.size(), 4u);
    ASSERT_EQ(truth.size(), 8u);
    for (std::size_t k = 0; k < 4; ++k) {
        const double x = corners[k].at(0).get<double>();
        const double y = corners[k].at(1).get<double>();
        // Corner k belongs to truth values 2k and 2k + 1, so corner 3 is compared with values 6
        // and 7. The order is therefore checked as well: the right four points starting from
        // another corner fail. The tolerance is one pixel of straight-line distance.
        EXPECT_LE(std::hypot(x - truth[2 * k], y - truth[2 * k + 1]), 1.0)
            << "corner " << k << " at (" << x << ", " << y << ")";
    }
}

TEST_F(AztecRead, JsonGivesTheSymbolsFacts) {
    const ToolRun run = aztecRead({"--json", sample("symbol.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<Json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    const Json& line = lines[0];
    EXPECT_EQ(line.at("text"), samples::kTextPayload);
    expectCornersNear(line.at("corners"), cornersOf("symbol"));
    EXPECT_EQ(line.at("compact"), true);
    EXPECT_EQ(line.at("layers"), 3);
    EXPECT_GT(line.at("data_codewords").get<int>(), 0);
    // 51 codewords in a compact symbol of three layers.
    EXPECT_EQ(line.at("data_codewords").get<int>() + line.at("check_codewords").get<int>(), 51);
    // Everything from the first newline of the status on must be the error count alone, and it
    // must agree with the separate corrected field.
    EXPECT_EQ(line.at("status").get<std::string>().substr(line.at("status").get<std::string>().find("\n")),
              "\n #err=" + std::to_string(line.at("corrected").get<int>()));
    EXPECT_EQ(line.at("ecis"), Json::array());
    EXPECT_EQ(line.at("gs1"), false);
    EXPECT_TRUE(line.at("symbology_identifier").is_string());
    EXPECT_EQ(line.at("reader_init"), false);
    EXPECT_EQ(line.at("rune"), false);
    EXPECT_EQ(line.at("mirrored"), false);
    EXPECT_EQ(line.at("inverted"), false);
    EXPECT_TRUE(line.at("structured_append").is_null());
    EXPECT_EQ(line.at("payload"), samples::kTextPayload);
    EXPECT_EQ(line.at("stage"), 2);
}

TEST_F(AztecRead, JsonOfAPictureWithoutSymbolHasNoFacts) {
    const ToolRun run = aztecRead({"--json", sample("nosymbol.png")});
    EXPECT_EQ(run.code, 1);
    const std::vector<Json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    // at() throws for a missing key, so these keys must be present with the value null; leaving
    // them out would fail the test.
    for (const char* key : {"text", "corners", "compact", "layers", "data_codewords", "check_codewords", "corrected",
                            "ecis", "gs1", "symbology_identifier", "reader_init", "rune", "mirrored", "inverted",
                            "structured_append"})
        EXPECT_TRUE(lines[0].at(key).is_null()) << key;
}

// Text that is not UTF-8 is given by its ISO 8859-1 reading; the bytes stay exact.
TEST_F(AztecRead, JsonTextOfABinaryPayload) {
    const ToolRun run = aztecRead({"--json", sample("binary.png")});
    const std::vector<Json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    // The 12 payload bytes become 15: FE, FF and C3 each take two bytes in UTF-8 (C3 BE, C3 BF, C3
    // 83). The length is given because the zero byte would otherwise end the literal after "raw".
    EXPECT_EQ(lines[0].at("text"), std::string("raw\0\x01\xc3\xbe\xc3\xbf\xc3\x83 end", 15));
    EXPECT_EQ(lines[0].at("payload_hex"), "7261770001feffc320656e64");
}

TEST_F(AztecRead, PhotoCornersLieInThePhoto) {
    const ToolRun run = aztecRead({"--photo", "--json", sample("photo.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<Json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    expectCornersNear(lines[0].at("corners"), cornersOf("photo"));
}

TEST_F(AztecRead, AllListsEverySymbolOfAPhoto) {
    const ToolRun first = aztecRead({"--photo", sample("two.png")});
    EXPECT_EQ(first.code, 0) << first.err;
    // Without --all just one line is printed, though the picture holds two symbols. Which of the
    // two it is stays open.
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;

    const ToolRun all = aztecRead({"--photo", "--all", sample("two.png")});
    EXPECT_EQ(all.code, 0) << all.err;
    std::vector<std::string> printed;
    std::istringstream lines(all.out);
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    // Sorting makes the test independent of the order in which the symbols are found. It also
    // means that kFirstOfTwo must sort before kSecondOfTwo.
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, (std::vector<std::string>{samples::kFirstOfTwo, samples::kSecondOfTwo}));

    const ToolRun json = aztecRead({"--photo", "--all", "--json", sample("two.png")});
    const std::vector<Json> objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 2u);
    for (const Json& object : objects) {
        EXPECT_EQ(object.at("file"), sample("two.png"));
        EXPECT_EQ(object.at("text"), object.at("payload"));
        EXPECT_EQ(object.at("corners").size(), 4u);
    }
    // Two objects alone could be the same symbol listed twice; different texts rule that out.
    EXPECT_NE(objects[0].at("text"), objects[1].at("text"));
}

TEST_F(AztecRead, DashReadsStandardInput) {
    const ToolRun run = aztecRead({"-"}, sample("symbol.png"));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, samples::kTextPayload + "\n");
    const ToolRun json = aztecRead({"--json", "--photo", "-"}, sample("photo.png"));
    const std::vector<Json> lines = jsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u);
    // Standard input has no file name, so the dash itself stands in the file field, and in quotes
    // in the error message below.
    EXPECT_EQ(lines[0].at("file"), "-");
    EXPECT_EQ(lines[0].at("text"), samples::kPhotoPayload);
    const ToolRun garbage = aztecRead({"-"}, sample("text.jpg"));
    EXPECT_EQ(garbage.code, 2);
    EXPECT_NE(garbage.err.find("'-'"), std::string::npos) << garbage.err;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int> rgb;
    // Does no bounds check, so callers must keep x and y inside the picture.
    std::vector<int> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Picture loadPng(const std::string& path) {
    Picture picture;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (pixels == nullptr) return picture;
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return picture;
}

// Whether a pixel of the colour lies within `reach` pixels of (x, y).
bool colourNear(const Picture& p, double x, double y, const std::vector<int>& colour, int reach) {
    // Searches a square of 2 × reach + 1 pixels a side: 9 pixels for reach 1, 49 for reach 3. The
    // casts turn a position into the pixel that contains it, 10.7 into 10. Pixels outside the
    // picture are passed over, and the colour must match exactly.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = static_cast<int>(x) + dx;
            const int py = static_cast<int>(y) + dy;
            if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.at(px, py) == colour) return true;
        }
    return false;
}

// On --photo the picture shows the outline of the symbol read, with its top-left
// corner marked, and nothing of the camera pipelines' aiming guide.
TEST_F(AztecRead, AnnotatedPhotoShowsTheSymbolFound) {
    const std::string out = ::testing::TempDir() + "aztec_read_annotated_photo.png";
    std::remove(out.c_str());
    // Taking the JSON and the overlay from one run means the corners tested are the ones that were
    // drawn.
    const ToolRun run = aztecRead({"--photo", "--json", "--annotate", out, sample("photo.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    const Json corners = jsonLines(run.out).at(0).at("corners");
    const Picture annotated = loadPng(out);
    const Picture original = loadPng(sample("photo.png"));
    // Equal sizes are required before going on, because the comparison at the end uses the same
    // coordinates in both pictures.
    ASSERT_EQ(annotated.width, original.width);
    ASSERT_EQ(annotated.height, original.height);
    const std::vector<int> outline = {255, 0, 255};
    // Side k runs from corner k to the next, and the modulo closes the outline from corner 3 back
    // to 0. Points at a quarter, half and three quarters keep away from the corners, where the red
    // mark may cover the outline.
    for (std::size_t k = 0; k < 4; ++k) {
        const Json& a = corners[k];
        const Json& b = corners[(k + 1) % 4];
        for (double t : {0.25, 0.5, 0.75}) {
            const double x = a[0].get<double>() + t * (b[0].get<double>() - a[0].get<double>());
            const double y = a[1].get<double>() + t * (b[1].get<double>() - a[1].get<double>());
            EXPECT_TRUE(colourNear(annotated, x, y, outline, 1)) << "side " << k << " at " << t;
        }
    }
    EXPECT_TRUE(colourNear(annotated, corners[0][0].get<double>(), corners[0][1].get<double>(), {255, 0, 0}, 3));
    // Away from the symbol the photo is as it was: no aiming guide, no camera search.
    int changed = 0;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            // Pixels within 120 of a corner are left out. A point on a side is never farther from
            // its nearer end than half the side, so the discs cover the outline for sides up to
            // about 240 pixels.
            bool nearSymbol = false;
            for (const Json& c : corners)
                nearSymbol = nearSymbol || std::hypot(x - c[0].get<double>(), y - c[1].get<double>()) < 120.0;
            if (!nearSymbol && annotated.at(x, y) != original.at(x, y)) ++changed;
        }
    // Counting first gives a single failure with the number of changed pixels, not one message per
    // pixel.
    EXPECT_EQ(changed, 0);
}

}  // namespace
