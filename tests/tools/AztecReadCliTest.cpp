// Runs the aztec-read tool as a process on the pictures the sample generator wrote.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tools/SamplePayloads.h"

namespace {

struct ToolRun {
    bool exited = false;  // false: ended by a signal (a crash)
    int code = -1;
    std::string out;
    std::string err;
};

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string sample(const std::string& name) { return env("AZTEC_READ_SAMPLES") + "/" + name; }

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun aztecRead(const std::vector<std::string>& args) {
    const std::string errFile = ::testing::TempDir() + "aztec_read_stderr.txt";
    std::string command = quoted(env("AZTEC_READ"));
    for (const std::string& a : args) command += " " + quoted(a);
    command += " 2>" + quoted(errFile);
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.err = slurp(errFile);
    return run;
}

class AztecRead : public ::testing::Test {
protected:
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
    EXPECT_EQ(read.out.rfind("stage 2: Read data (C 0' L: 3 ", 0), 0u) << read.out;
    EXPECT_NE(read.out.find("\n #err="), std::string::npos) << read.out;
    EXPECT_EQ(read.out.substr(read.out.size() - samples::kTextPayload.size() - 1), samples::kTextPayload + "\n");

    const ToolRun photo = aztecRead({"--photo", "--status", sample("photo.png")});
    EXPECT_EQ(photo.out, "stage 2: Read Aztec code. - directly\n" + samples::kPhotoPayload + "\n");
}

TEST_F(AztecRead, JsonGivesOneObjectPerFile) {
    const ToolRun run = aztecRead({"--json", sample("binary.png"), sample("nosymbol.png")});
    EXPECT_EQ(run.code, 1);
    const std::size_t firstEnd = run.out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const auto first = nlohmann::json::parse(run.out.substr(0, firstEnd));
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
    EXPECT_EQ(run.out, samples::binaryPayload());
}

TEST_F(AztecRead, AnnotateSavesTheOverlay) {
    const std::string out = ::testing::TempDir() + "aztec_read_annotated.png";
    std::remove(out.c_str());
    const ToolRun run = aztecRead({"--annotate", out, sample("symbol.png")});
    EXPECT_EQ(run.code, 0) << run.err;
    int w = 0, h = 0, channels = 0;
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
    EXPECT_EQ(run.out, sample("symbol.png") + ": " + samples::kTextPayload + "\n");
    EXPECT_NE(run.err.find("missing.png"), std::string::npos);
}

TEST_F(AztecRead, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--bogus", sample("symbol.png")}, {"--annotate"}, {"--json", "--raw", sample("symbol.png")}};
    for (const auto& args : cases) {
        const ToolRun run = aztecRead(args);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.code, 2) << (args.empty() ? "(no arguments)" : args[0]);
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

}  // namespace
