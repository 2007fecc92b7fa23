#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KAVBarcodeReader {

// One symbol read from a frame: its payload, the text that stands for, the facts
// of the symbol and where it lies in the frame.
struct ReadResult {
    // An Extended Channel Interpretation and the payload byte where its segment starts.
    struct Eci {
        int eci = 0;
        std::size_t offset = 0;
    };
    // The symbol's place in a sequence of symbols that carry one message together.
    struct StructuredAppend {
        int position = 0;  // 1-based
        int count = 0;
        std::string id;
    };
    // A frame position: (0, 0) is the top-left corner of the top-left pixel, and
    // pixel (x, y) covers x ... x + 1 and y ... y + 1.
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };

    // The whole payload, NUL bytes included.
    std::vector<std::uint8_t> bytes;
    // The payload as UTF-8 text.
    std::string text;
    std::vector<Eci> ecis;
    // FNC1 in first position: the payload is GS1 element strings.
    bool gs1 = false;
    // The AIM symbology identifier, "]z0" ... "]zC".
    std::string symbologyIdentifier;

    bool compact = false;
    int layers = 0;
    int dataCodewords = 0;
    int checkCodewords = 0;
    // Codewords the error correction repaired.
    int correctedCodewords = 0;
    bool mirrored = false;
    // Light modules on dark ground.
    bool inverted = false;
    bool readerInit = false;
    bool rune = false;
    std::optional<StructuredAppend> structuredAppend;

    // The symbol's outer corners (the outer edges of its outermost modules) in the
    // symbol's own order: top-left, top-right, bottom-right, bottom-left as its
    // orientation marks define them, wherever turning and mirroring put them.
    std::array<Point, 4> corners{};

    // How far recognition got (2: data read) and the status text that tells it.
    int stage = 0;
    std::string status;
};

}  // namespace KAVBarcodeReader
