// Writes the fuzzers' seed corpora: real symbols made by zint, as frames,
// module grids, mode-message rings, character streams and colour pictures.
//
//   make_seeds OUTPUT_DIR   → OUTPUT_DIR/<fuzzer>/<seed>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kavtest::ZintSymbol;

// symbols() steps through this list with an index taken modulo 4, so that divisor must change
// along with the number of entries here.
const char* const kPayloads[] = {
    "HELLO WORLD",
    "Hello from kavbarcodereader 2024",
    "0123456789012345678901234567890",
    "mixed Case, digits 42 and !? punctuation\r\n",
};

// Low byte first, the order in which FuzzInput::u16() puts the value together. Only the low 16
// bits are kept: 300 gives 2C 01, and -1 gives FF FF, which s16() reads back as -1.
void put16(Bytes& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Bits packed most significant first, the way the fuzzers read them.
class BitPacker {
public:
    // A new zero byte is opened whenever the count reaches a multiple of 8, so the unused low bits
    // of the last byte stay 0. The first bit of a byte lands on 0x80, matching FuzzInput::bit().
    void put(bool bit) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80 >> (count_ % 8)));
        ++count_;
    }
    // Writes the low `width` bits of the value, highest first: put(5, 3) appends 1, 0, 1. Higher
    // bits are dropped silently.
    void put(int value, int width) {
        for (int i = width - 1; i >= 0; --i) put(((value >> i) & 1) != 0);
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int count_ = 0;
};

// An existing file of the same name is replaced, so names must differ within a directory. A seed
// that cannot be written ends the whole program with status 1; seeds written before it stay on
// disk.
void writeSeed(const std::string& dir, const std::string& name, const Bytes& bytes) {
    // The error is not looked at here because a directory that could not be made also makes the
    // open below fail, which is reported.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::ofstream file(dir + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
}

// The module that an image shows at (x, y) when the upright symbol is turned
// `quarterTurns` clockwise and then, if asked, flipped left to right.
bool shownModule(const ZintSymbol& symbol, int quarterTurns, bool mirrored, int x, int y) {
    // Works backwards from the image to the upright symbol, so the flip, which was applied last,
    // is undone first. Each pass then undoes one clockwise turn: with size 15, image corner (0, 0)
    // after one turn comes from (0, 14), the upright symbol's bottom-left corner.
    const int last = symbol.size - 1;
    if (mirrored) x = last - x;
    for (int i = 0; i < quarterTurns; ++i) {
        const int ux = y;
        y = last - x;
        x = ux;
    }
    return symbol.dark(x, y);
}

std::vector<ZintSymbol> symbols() {
    std::vector<ZintSymbol> out;
    int next = 0;
    for (int size : {1, 2, 3, 4, 5, 6, 8, 12, 20, 27}) {
        kavtest::AztecOptions options;
        options.size = size;
        // The payload index advances even when zint refuses a combination, so a dropped symbol
        // does not change which text the later sizes get. Size 5, for instance, is the fifth entry
        // and starts again at the first payload.
        ZintSymbol symbol = kavtest::encodeAztec(kPayloads[next++ % 4], options);
        if (symbol.ok()) out.push_back(symbol);
    }
    return out;
}

// Symbols whose mode ring carries more than a plain count: reader
// initialisation (compact and full-range) and runes.
std::vector<ZintSymbol> ringSymbols() {
    std::vector<ZintSymbol> out;
    for (int size : {1, 5, 9, 26}) {
        ZintSymbol symbol = kavtest::encodeAztec(std::vector<std::uint8_t>{'I', 'N', 'I', 'T'}, {size, 0, DATA_MODE, 0},
                                                 kavtest::readerInitialisation());
        if (symbol.ok()) out.push_back(symbol);
    }
    for (int value : {0, 1, 127, 128, 255, 42}) {
        ZintSymbol rune = kavtest::encodeAztecRune(value);
        if (rune.ok()) out.push_back(rune);
    }
    return out;
}

// Makes the part of a seed's name that identifies the symbol, such as C2, or F5i with reader
// initialisation. Two symbols of the same form and layer count get the same tag, and the later one
// would overwrite the earlier one's seeds.
std::string tagOf(const ZintSymbol& symbol) {
    if (symbol.rune) {
        // Runes share their size; their modules tell them apart.
        unsigned hash = 0;
        for (bool dark : symbol.modules) hash = hash * 31 + (dark ? 1 : 0);
        return "R" + std::to_string(hash % 100000);
    }
    return std::string(symbol.compact ? "C" : "F") + std::to_string(symbol.layers) + (symbol.readerInit ? "i" : "");
}

void writeFrames(const std::string& dir, const std::vector<ZintSymbol>& all) {
    int rotation = 0;
    for (const ZintSymbol& symbol : all) {
        // Keeps the frame within the 320 pixels a side that the recognize fuzzer allows: 60
        // modules at 3 pixels plus 48 make 228. A side above the limit would be reduced modulo 321
        // and the rows would no longer line up.
        if (symbol.size > 60) continue;
        kavtest::FrameOptions options;
        options.moduleSize = symbol.size > 30 ? 3.0 : 4.0;
        options.width = options.height = static_cast<int>(symbol.size * options.moduleSize) + 48;
        options.rotation = rotation;
        rotation += 37;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, options);
        // Flags of zero suit both fuzzers that get these seeds: no side is negated, and for the
        // scanner the null frame is off and the stride equals the width.
        Bytes seed{0};
        put16(seed, frame.width);
        put16(seed, frame.height);
        seed.insert(seed.end(), frame.pixels.begin(), frame.pixels.end());
        writeSeed(dir, "frame_" + tagOf(symbol), seed);
    }
    Bytes blank{0};
    put16(blank, 64);
    put16(blank, 48);
    // One pixel byte is enough, because the fuzzers repeat it over all 64 x 48 pixels.
    blank.push_back(200);
    writeSeed(dir, "uniform", blank);
    const kavtest::Frame noise = kavtest::noiseFrame(96, 80, 7);
    Bytes noisy{0};
    put16(noisy, noise.width);
    put16(noisy, noise.height);
    noisy.insert(noisy.end(), noise.pixels.begin(), noise.pixels.end());
    writeSeed(dir, "noise", noisy);
}

// Frames of the read fuzzer: rows further apart than the width, the buffer
// exactly as long as the frame (or one byte short).
void writeStridedFrames(const std::string& dir, const std::vector<ZintSymbol>& all) {
    int rotation = 11;
    for (const ZintSymbol& symbol : all) {
        if (symbol.size > 60) continue;
        kavtest::FrameOptions options;
        options.moduleSize = symbol.size > 30 ? 3.0 : 4.0;
        options.width = options.height = static_cast<int>(symbol.size * options.moduleSize) + 40;
        options.rotation = rotation;
        rotation += 41;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, options);
        const int excess = 24;
        for (int lengthChange : {0, -1}) {
            // The value 16 sets flag bit 4, which also asks for the read without a length. The
            // fuzzer makes that call only if the buffer holds the whole frame, so the seeds one
            // byte short leave it out.
            Bytes seed{16};
            put16(seed, frame.width);
            put16(seed, frame.height);
            put16(seed, excess);
            put16(seed, lengthChange & 0xFFFF);
            for (int y = 0; y < frame.height; ++y) {
                const auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
                seed.insert(seed.end(), row, row + frame.width);
                // The last row gets no padding, so the bytes end with the frame's last pixel. A
                // 15-module symbol gives 100 x 100 pixels at a stride of 124, hence 99 * 124 + 100
                // = 12376 bytes.
                if (y + 1 < frame.height) seed.insert(seed.end(), static_cast<std::size_t>(excess), 0);
            }
            writeSeed(dir, "strided_" + tagOf(symbol) + (lengthChange < 0 ? "_short" : ""), seed);
        }
    }
}

void writeGrids(const std::string& dir, const std::vector<ZintSymbol>& all) {
    for (const ZintSymbol& symbol : all)
        for (int turns = 0; turns < 4; ++turns) {
            // Three seeds show the plain turns 0 to 2 and the fourth combines the flip with three
            // turns, so mirroring is covered without doubling the corpus.
            const bool mirrored = turns == 3;
            Bytes seed{static_cast<std::uint8_t>(symbol.compact ? 1 : 2),
                       static_cast<std::uint8_t>(symbol.layers)};
            put16(seed, symbol.dataCodewords);
            seed.push_back(static_cast<std::uint8_t>(turns));
            // Only flag bit 0, mirrored, is ever set. With bits 1 and 2 clear the fuzzer keeps the
            // constants from setL() and the grid size that follows from them, and ignores the
            // extra byte after this one.
            seed.push_back(mirrored ? 1 : 0);
            seed.push_back(0);
            BitPacker grid;
            // x must stay the outer loop: the fuzzer fills grid[x][y] from bit x * n + y, and
            // swapping the loops would transpose the symbol.
            for (int x = 0; x < symbol.size; ++x)
                for (int y = 0; y < symbol.size; ++y) grid.put(shownModule(symbol, turns, mirrored, x, y));
            seed.insert(seed.end(), grid.bytes().begin(), grid.bytes().end());
            writeSeed(dir, "grid_" + tagOf(symbol) + "_" + std::to_string(turns), seed);
        }
}

// The ring around the bull's-eye, clockwise from its top-left corner.
void writeRings(const std::string& dir, const std::vector<ZintSymbol>& all) {
    for (const ZintSymbol& symbol : all)
        for (int turns = 0; turns < 4; ++turns)
            for (bool mirrored : {false, true}) {
                // Distance from the centre module to the ring. The four sides of 2 * h modules
                // give 40 bits for 5 and 56 for 7, the two ring lengths the fuzzer reads.
                const int h = symbol.compact ? 5 : 7;
                const int c = symbol.size / 2;
                auto at = [&](int u, int v) { return shownModule(symbol, turns, mirrored, c + u, c + v); };
                BitPacker ring;
                // Each side starts on its corner and stops one module before the next, so no
                // corner is taken twice. For h = 5 the top side runs from u = -5 to 4, and the
                // right side begins at u = 5.
                for (int i = 0; i < 2 * h; ++i) ring.put(at(i - h, -h));
                for (int i = 0; i < 2 * h; ++i) ring.put(at(h, i - h));
                for (int i = 0; i < 2 * h; ++i) ring.put(at(h - i, h));
                for (int i = 0; i < 2 * h; ++i) ring.put(at(-h, h - i));
                Bytes seed{static_cast<std::uint8_t>(symbol.compact ? 0 : 1), 0};
                seed.insert(seed.end(), ring.bytes().begin(), ring.bytes().end());
                writeSeed(dir, "ring_" + tagOf(symbol) + "_" + std::to_string(turns) + (mirrored ? "m" : ""),
                          seed);
            }
}

// A plain character-mode encoding: upper, lower and digit modes, a binary
// shift for everything else.
class CharacterStream {
public:
    void text(const std::string& s) {
        for (unsigned char ch : s) character(ch);
    }
    // The start of a structured-append message: M/L U/L, the ID between
    // spaces, position and count letters.
    void appendHeader(const std::string& id, int position, int count) {
        // These two codes are written as raw 5-bit values without touching mode_, so this must be
        // the first call on a stream, while it is still in Upper. The second code leads back to
        // Upper, which keeps mode_ true.
        bits_.put(29, 5);
        bits_.put(29, 5);
        if (!id.empty()) text(" " + id + " ");
        // Letters count from A, so position 2 of 5 becomes BE and 1 of 26 becomes AZ. Both numbers
        // must lie in 1 to 26.
        text(std::string(1, static_cast<char>('A' + position - 1)) + static_cast<char>('A' + count - 1));
    }
    // Digits, then bytes through U/S B/S, then upper case in 5-bit codes.
    void upperShiftBinary(const std::string& digits, const std::string& bytes, const std::string& upper) {
        text(digits);
        // Needed when `digits` is empty or ends in another mode, since the next code is meant for
        // the 4-bit digit table.
        if (mode_ != Digit) code(30), mode_ = Digit;
        code(15);          // U/S
        bits_.put(31, 5);  // B/S, read from the upper table
        // The short count has 5 bits, so `bytes` must hold 1 to 31 bytes; a count of zero
        // announces the long form in Aztec.
        bits_.put(static_cast<int>(bytes.size()), 5);
        for (unsigned char ch : bytes) bits_.put(ch, 8);
        mode_ = Upper;
        text(upper);
    }
    // FLG(n) followed by n ECI digits (n = 0: FNC1).
    void flag(int n, int eci) {
        // The shift below is written with 5 bits, but a decoder in Digit mode would take only 4.
        // The shift covers one code, so mode_ is still Upper afterwards.
        toUpper();
        bits_.put(0, 5);  // P/S
        bits_.put(0, 5);  // FLG(n)
        bits_.put(n, 3);
        // Sends exactly n decimal digits, highest first, with leading zeros where needed. Each is
        // coded as digit + 2: for n = 2 and eci = 26 the codes are 4 and 8.
        for (int i = n - 1; i >= 0; --i) {
            int digit = eci;
            for (int j = 0; j < i; ++j) digit /= 10;
            bits_.put(digit % 10 + 2, 4);
        }
    }
    Bytes seed() const {
        // Zero flags and a zero end offset make the fuzzer use whole bytes and put the end at the
        // stream's own length. That length includes up to 7 zero bits of padding from the packer.
        Bytes out{0, 0, 0};
        out.insert(out.end(), bits_.bytes().begin(), bits_.bytes().end());
        return out;
    }

private:
    enum Mode { Upper, Lower, Digit };

    // The width depends on the mode in force before the code, so a latch must be written first and
    // mode_ changed after it.
    void code(int value) { bits_.put(value, mode_ == Digit ? 4 : 5); }
    void toUpper() {
        // Lower has no direct latch to Upper, so the way leads through Digit: 30 in 5 bits, then
        // 14 in 4 bits. From Digit only the second step is written, and from Upper nothing.
        if (mode_ == Lower) code(30), mode_ = Digit;
        if (mode_ == Digit) code(14), mode_ = Upper;
    }
    void character(unsigned char ch) {
        // Space has code 1 in all three modes, so it never needs a latch; only its width differs.
        if (ch == ' ') return code(1);
        if (ch >= 'A' && ch <= 'Z') return toUpper(), code(ch - 'A' + 2);
        if (ch >= 'a' && ch <= 'z') {
            // The latch to Lower is sent from Upper, so a stream in Digit first writes 14 in 4
            // bits and then 28 in 5 bits.
            if (mode_ != Lower) toUpper(), code(28), mode_ = Lower;
            return code(ch - 'a' + 2);
        }
        if (ch >= '0' && ch <= '9') {
            if (mode_ != Digit) code(30), mode_ = Digit;
            return code(ch - '0' + 2);
        }
        // The binary shift exists in the Upper and Lower tables but not in Digit. It covers a
        // single byte here, 18 bits in all, and the mode in force continues after it.
        if (mode_ == Digit) code(14), mode_ = Upper;
        code(31);
        bits_.put(1, 5);
        bits_.put(ch, 8);
    }

    BitPacker bits_;
    Mode mode_ = Upper;
};

void writeStreams(const std::string& dir) {
    int n = 0;
    for (const char* payload : kPayloads) {
        CharacterStream stream;
        stream.text(payload);
        writeSeed(dir, "text_" + std::to_string(n++), stream.seed());
    }
    CharacterStream gs1;
    gs1.flag(0, 0);
    gs1.text("0104912345123459");
    gs1.flag(0, 0);
    gs1.text("10ABC");
    writeSeed(dir, "gs1", gs1.seed());
    CharacterStream eci;
    eci.flag(2, 26);
    eci.text("Grüße");
    writeSeed(dir, "eci", eci.seed());
    CharacterStream ecis;
    ecis.text("AB");
    ecis.flag(1, 7);
    ecis.text("\xB6\xD8");
    ecis.flag(3, 899);
    // The explicit length keeps the zero byte, at which a plain literal would end.
    ecis.text(std::string("\x00\xFF", 2));
    ecis.flag(2, 25);
    ecis.text(std::string("\x00z\xD8\x3D\xDE\x00", 6));
    writeSeed(dir, "ecis", ecis.seed());
    CharacterStream append;
    append.appendHeader("ID42", 2, 5);
    append.flag(1, 4);
    append.text("Part two");
    writeSeed(dir, "structured_append", append.seed());
    CharacterStream appendGs1;
    appendGs1.appendHeader("", 1, 26);
    appendGs1.flag(0, 0);
    appendGs1.text("0104912345123459");
    writeSeed(dir, "structured_append_gs1", appendGs1.seed());
    CharacterStream shifted;
    shifted.upperShiftBinary("12345", "\xE9\x00", "ABC");
    writeSeed(dir, "upper_shift_binary", shifted.seed());
}

void writePhotos(const std::string& dir, const std::vector<ZintSymbol>& all) {
    for (const ZintSymbol& symbol : all) {
        // The photo fuzzer allows at most 128 pixels a side, and 31 modules at 3 pixels plus 24
        // make 117.
        if (symbol.size > 31) continue;
        kavtest::FrameOptions options;
        options.moduleSize = 3.0;
        options.width = options.height = symbol.size * 3 + 24;
        options.offsetX = 5;
        const kavtest::Frame frame = kavtest::renderFrame(symbol, options);
        // Sides are stored less one because the fuzzer adds one to each byte.
        Bytes seed{static_cast<std::uint8_t>(frame.width - 1), static_cast<std::uint8_t>(frame.height - 1)};
        for (std::uint8_t grey : frame.pixels) {
            // Unequal channels give the picture a colour cast while keeping light and dark apart:
            // grey 200 becomes 200, 175, 140. The largest blue value is 255 / 2 + 40 = 167, so
            // nothing overflows a byte.
            seed.push_back(grey);
            seed.push_back(static_cast<std::uint8_t>(grey * 7 / 8));
            seed.push_back(static_cast<std::uint8_t>(grey / 2 + 40));
        }
        writeSeed(dir, "photo_" + tagOf(symbol), seed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTPUT_DIR (with subdirectories per fuzzer)\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::vector<ZintSymbol> all = symbols();
    if (all.empty()) {
        std::fprintf(stderr, "zint made no symbol\n");
        return 1;
    }
    writeFrames(out + "/recognize", all);
    writeStridedFrames(out + "/read", all);
    writeFrames(out + "/scanner", all);
    writeGrids(out + "/data_layers", all);
    writeRings(out + "/mode_message", all);
    // Shares the directory with the call above; the i suffix and the R tags keep these names apart
    // from the plain symbols'.
    writeRings(out + "/mode_message", ringSymbols());
    writeStreams(out + "/characters");
    writePhotos(out + "/photo", all);
    std::printf("seeds for %zu symbols written to %s\n", all.size(), out.c_str());
    return 0;
}
