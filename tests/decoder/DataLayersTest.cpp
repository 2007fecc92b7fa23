/*
 * Encodes payloads into Aztec symbols with zint, samples each as it looks in a given orientation,
 * and compares what AztecDecoder reads with what went in. A read takes two steps in a fixed order:
 * the ring fills a BarCode record through processBullsEyeData, then readModules uses that record
 * to turn the grid into bytes. Damage tests alter chosen codewords between encoding and sampling.
 * AztecDecoder::bugCounter carries the number of corrected codewords out of a read, so tests
 * preset it to an impossible value to see whether it was written. The StuffedBits tests bypass
 * symbols and hand correctAztecData bits they built themselves.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"
#include "reedsolomon/IllegalSymbolException.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

// The whole read of a symbol shown in one orientation: the ring fills the
// record, the grid gives the payload (null when either step refuses).
std::unique_ptr<Bytes> readSymbol(const ZintSymbol& symbol, const Orientation& orientation,
                                  BarCode* recordOut = nullptr) {
    // Ring and grid must be sampled in the same orientation, because the rotation and mirroring
    // found in the ring are what readModules goes by.
    BitCyclicArray ring = sampleRing(symbol, orientation);
    BarCode record = recordFor(symbol);
    // The explicit failure keeps a refused mode message from passing as the null that some tests
    // expect of readModules.
    if (!AztecDecoder::processBullsEyeData(&record, &ring, false)) {
        ADD_FAILURE() << "mode message refused";
        return nullptr;
    }
    const ModuleGrid grid = sampleGrid(symbol, orientation);
    std::unique_ptr<Bytes> payload = AztecDecoder::readModules(&record, &grid);
    // Copied only after readModules, which is when the record holds correctedCodewords; the copy
    // is made for a failed read too.
    if (recordOut != nullptr) *recordOut = record;
    return payload;
}

// The preset of -1 makes the last check prove that this read itself wrote 0 corrections. A failing
// ASSERT_NE leaves only this function, so a caller's loop goes on with its next orientation.
void expectPayload(const ZintSymbol& symbol, const Orientation& orientation, const Bytes& expected) {
    SCOPED_TRACE(describe(orientation));
    AztecDecoder::bugCounter = -1;
    const std::unique_ptr<Bytes> payload = readSymbol(symbol, orientation);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(*payload, expected);
    EXPECT_EQ(AztecDecoder::bugCounter, 0);
}

// Both ends are included: range(250, 255) gives six bytes. The counter is an int because an 8-bit
// one would wrap from 255 to 0 and never end the loop.
Bytes range(int from, int to) {
    Bytes out;
    for (int b = from; b <= to; ++b) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// A braced number among the parts is a one-byte Bytes, so {0} adds a zero byte that a C string
// literal could not carry to its end.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct PayloadCase {
    const char* name;
    Bytes payload;
};

// Each payload leans on one character table or on changes between them. "binary long" has a run of
// 130 bytes, 128 to 255 and two zeros, which is more than the 31 that the 5-bit length of a binary
// shift can count.
std::vector<PayloadCase> payloadCases() {
    return {
        {"upper", bytes("HELLO WORLD AZTEC CODE")},
        {"lower and shifts", bytes("hello World, this Is lower case with Upper shifts")},
        {"digits", bytes("0123456789 3.14159, 2,71828 000111222333444555")},
        {"mixed", concat({bytes("@\\^_`|~"), range(1, 13), range(27, 31), {127}, bytes("x@y")})},
        {"punctuation", bytes("!\"#$%&'()*+-/:;<=>?[]{} ;;;;;;;;;;;;")},
        {"two-byte punctuation", bytes("A. B, C: D\r\nE. F, G: H\r\n\r\n. , : ")},
        {"binary short", concat({bytes("AB"), {0}, bytes("C"), {128, 200, 255}, bytes("de")})},
        {"binary long", concat({bytes("x"), range(128, 255), {0, 0}, bytes("END")})},
        {"mixture", concat({bytes("Zz09!? a\r\n"), range(250, 255), bytes(" Mm:. ;"), range(0, 3)})},
    };
}

TEST(DataLayers, EveryCharacterModeInEveryOrientation) {
    for (const PayloadCase& c : payloadCases()) {
        SCOPED_TRACE(c.name);
        const ZintSymbol symbol = mustEncode(c.payload, {});
        for (const Orientation& orientation : allOrientations()) expectPayload(symbol, orientation, c.payload);
    }
}

// One-layer symbols hold 2 bits more than their codewords; the first two
// layer bits are unused and the last two complete the last codeword, whichever
// side of the image the reading starts from.
TEST(DataLayers, OneLayerSymbolsInEveryOrientation) {
    // Size 1 is the compact one-layer symbol and size 5 the full-range one: sizes above 4 stand
    // for size - 4 full-range layers.
    for (const char* text : {"A", "HELLO", "xyz12", "\x01\x02\x03"})
        for (int size : {1, 5}) {
            SCOPED_TRACE(std::string(text) + ", size " + std::to_string(size));
            const ZintSymbol symbol = mustEncode(bytes(text), {size, 0, DATA_MODE, 0});
            for (const Orientation& orientation : allOrientations()) expectPayload(symbol, orientation, bytes(text));
        }
}

// A long mixed text from which each symbol size takes what it holds.
Bytes longMixture() {
    Bytes out;
    const Bytes parts[] = {bytes("Aztec "), bytes("layers 0123456789 "), bytes("MIXED Case; "),
                           concat({range(128, 140), {0}}), bytes("p.u, n: c\r\n"), bytes("[{}] ~^_ "),
                           bytes("lowercase words "), range(160, 200)};
    // The size is tested before a part is added, so the text ends on a whole part and slightly
    // above 2000 bytes.
    for (int i = 0; out.size() < 2000; ++i) {
        // As 3 and 8 share no factor, the index visits all eight parts before repeating: 0, 3, 6,
        // 1, 4, 7, 2, 5. Neighbouring parts thus differ from the order in which they are listed.
        const Bytes& part = parts[static_cast<std::size_t>(i * 3 % 8)];
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// zint 2.11 lets a compact 4-layer symbol take more than the 64 data
// codewords that its mode message can name, and then writes a wrapped count.
// Payloads for which zint itself would choose a compact symbol stay clear.
bool zintCanCount(const Bytes& payload, int size) {
    // The extra encoding runs for size 4 alone. There, size 0 leaves the choice to zint, and a
    // full-range choice makes the payload count as too long.
    return size != 4 || encodeAztec(payload, {0, 0, DATA_MODE, 0}).compact;
}

// The longest prefix (starting at offset) that fits the symbol size.
ZintSymbol fullestSymbol(int size, std::size_t offset, Bytes& payload) {
    // A binary search over the prefix length, which relies on every prefix of a fitting one
    // fitting too. Length 1 is taken to fit without a test, and offset must lie below the text's
    // length. The payload goes out through the reference, the symbol through the return value.
    const Bytes all = longMixture();
    std::size_t lo = 1;
    std::size_t hi = all.size() - offset;
    while (lo < hi) {
        // Rounded up so that the range shrinks at each step: with lo = 5 and hi = 6, rounding down
        // would give 5 again and lo = mid would loop forever.
        const std::size_t mid = (lo + hi + 1) / 2;
        const Bytes prefix(all.begin() + static_cast<long>(offset), all.begin() + static_cast<long>(offset + mid));
        if (encodeAztec(prefix, {size, 0, DATA_MODE, 0}).ok() && zintCanCount(prefix, size))
            lo = mid;
        else
            hi = mid - 1;
    }
    // Here lo equals hi, the longest length accepted. The encoding is repeated because the search
    // kept none of its symbols.
    payload.assign(all.begin() + static_cast<long>(offset), all.begin() + static_cast<long>(offset + lo));
    return mustEncode(payload, {size, 0, DATA_MODE, 0});
}

// Every compact and full-range layer count, upright; the orientations on a
// spread of sizes (they share the code path, the layer geometry does not).
TEST(DataLayers, EveryLayerCount) {
    const std::vector<int> orientedSizes = {1, 2, 3, 4, 5, 6, 8, 13, 15, 27, 36};
    for (int size = 1; size <= 36; ++size) {
        SCOPED_TRACE("size " + std::to_string(size));
        Bytes payload;
        // The offset moves with the size, 7 for size 1 and 2 for size 6, so that symbols start in
        // different parts of the mixture and not always with the same characters.
        const ZintSymbol symbol = fullestSymbol(size, static_cast<std::size_t>(size * 7 % 40), payload);
        ASSERT_EQ(symbol.compact, size <= 4);
        ASSERT_EQ(symbol.layers, size <= 4 ? size : size - 4);
        const bool allOrientationsToo =
            std::find(orientedSizes.begin(), orientedSizes.end(), size) != orientedSizes.end();
        // A size outside the spread is read upright and in one further orientation taken from its
        // number: size 7 gives rotation 3 unmirrored, size 10 rotation 2 mirrored. A multiple of
        // four gives rotation 0 mirrored, so the second never repeats the first.
        const std::vector<Orientation> orientations =
            allOrientationsToo ? allOrientations()
                               : std::vector<Orientation>{{}, {static_cast<AztecCore::Barcode::Rotation>(size % 4),
                                                               size % 2 == 0}};
        for (const Orientation& orientation : orientations) expectPayload(symbol, orientation, payload);
    }
}

TEST(DataLayers, ErrorCorrectionLevels) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Bytes payload = bytes("Error correction level " + std::to_string(level));
        // The level is the second option. The decoder is not told it: the mode message gives the
        // data codewords, and what remains of the symbol's capacity is check codewords.
        const ZintSymbol symbol = mustEncode(payload, {0, level, DATA_MODE, 0});
        expectPayload(symbol, {AztecCore::Barcode::Rot90, true}, payload);
    }
}

// The picks must be distinct, because a codeword damaged twice would count once, or be restored.
// This is a Fisher–Yates shuffle stopped after count steps. It needs count <= codewords, or the
// modulus below reaches 0.
std::vector<int> distinctCodewords(int count, int codewords, std::mt19937& random) {
    std::vector<int> all(static_cast<std::size_t>(codewords));
    for (int i = 0; i < codewords; ++i) all[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < count; ++i) {
        // Entry i is swapped with one at or after i, so earlier picks stay put. The generator's
        // raw output is used because the standard fixes it for a given seed, while the results of
        // its distributions may differ between libraries.
        const auto j = static_cast<std::size_t>(i) + random() % static_cast<std::size_t>(codewords - i);
        std::swap(all[static_cast<std::size_t>(i)], all[j]);
    }
    all.resize(static_cast<std::size_t>(count));
    return all;
}

// A symbol of the given size whose short payload leaves many check codewords.
struct CorruptionCase {
    int size;
    int payloadLength;
};

// Codewords of 6, 8, 10 and 12 bits; odd and even check codeword counts.
const CorruptionCase kCorruptionCases[] = {{1, 5}, {2, 10}, {3, 20}, {4, 20}, {7, 20}, {14, 40}, {28, 20}};

// An undamaged symbol with its codeword counts; tests copy the symbol before damaging it, so one
// subject serves several rounds.
struct CorruptionSubject {
    Bytes payload;
    ZintSymbol symbol;
    int codewords = 0;
    int checkCodewords = 0;
};

CorruptionSubject corruptionSubject(const CorruptionCase& c) {
    CorruptionSubject subject;
    const Bytes all = longMixture();
    subject.payload.assign(all.begin(), all.begin() + c.payloadLength);
    subject.symbol = mustEncode(subject.payload, {c.size, 0, DATA_MODE, 0});
    BarCode record = recordFor(subject.symbol);
    // The capacity C_w depends on the layer count, which otherwise comes from the mode message. No
    // ring is read here, so it has to be set before C_w is asked for.
    record.setL(subject.symbol.layers);
    subject.codewords = record.C_w();
    subject.checkCodewords = record.C_w() - subject.symbol.dataCodewords;
    return subject;
}

TEST(DataLayers, CorrectsUpToHalfTheCheckCodewords) {
    std::mt19937 random(20240611);
    for (const CorruptionCase& c : kCorruptionCases) {
        const CorruptionSubject subject = corruptionSubject(c);
        // Rounded down, so that an odd count keeps one check codeword spare: 11 allow 5
        // corrections.
        const int correctable = subject.checkCodewords / 2;
        for (int round = 0; round < 2; ++round) {
            // The sum stays within the valid rotations 0 to 3: size 14 gives 14 % 3 = 2, hence
            // rotation 2 in the first round and 3, mirrored, in the second.
            const Orientation orientation{static_cast<AztecCore::Barcode::Rotation>(round + c.size % 3), round == 1};
            SCOPED_TRACE("size " + std::to_string(c.size) + ", " + std::to_string(correctable) + " codewords, " +
                         describe(orientation));
            ZintSymbol symbol = subject.symbol;
            corruptCodewords(symbol, distinctCodewords(correctable, subject.codewords, random));
            BarCode record;
            const std::unique_ptr<Bytes> read = readSymbol(symbol, orientation, &record);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(*read, subject.payload);
            // Damaged codewords are drawn from the whole block, so a repaired check codeword
            // counts just as a data codeword does.
            EXPECT_EQ(AztecDecoder::bugCounter, correctable);
            EXPECT_EQ(record.correctedCodewords, correctable);
        }
    }
}

// Beyond half the check codewords nothing is read.
TEST(DataLayers, TooManyWrongCodewordsGiveNull) {
    std::mt19937 random(7);
    for (const CorruptionCase& c : kCorruptionCases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const CorruptionSubject subject = corruptionSubject(c);
        // One more than half the check count rounded up: 6 for 10 check codewords, 7 for 11. That
        // goes past the (K + 1) / 2 of the next test, where a repair may still be reached. Another
        // valid block could lie near by chance, so the fixed seed matters.
        const int tooMany = (subject.checkCodewords + 1) / 2 + 1;
        ZintSymbol symbol = subject.symbol;
        corruptCodewords(symbol, distinctCodewords(tooMany, subject.codewords, random));
        AztecDecoder::bugCounter = 12345;
        EXPECT_EQ(readSymbol(symbol, {AztecCore::Barcode::Rot180, false}), nullptr);
        EXPECT_EQ(AztecDecoder::bugCounter, 12345);  // a failed correction leaves the count alone
    }
}

// With an odd count K of check codewords the Reed-Solomon step can reach a
// codeword (K + 1) / 2 changes away, which need not be the one written (with
// K = 3 it returned wrong payloads). Such a repair is refused; a reading that
// is still returned took at most K / 2 corrections.
TEST(DataLayers, RepairBeyondHalfAnOddCheckCountIsRefused) {
    std::mt19937 random(99);
    int refused = 0;
    for (const CorruptionCase& c : kCorruptionCases) {
        const CorruptionSubject subject = corruptionSubject(c);
        // For an even count (K + 1) / 2 equals K / 2, which is a repair that must succeed.
        if (subject.checkCodewords % 2 == 0) continue;
        SCOPED_TRACE("size " + std::to_string(c.size) + ", K = " + std::to_string(subject.checkCodewords));
        const int beyondHalf = (subject.checkCodewords + 1) / 2;
        for (int round = 0; round < 60; ++round) {
            ZintSymbol symbol = subject.symbol;
            corruptCodewords(symbol, distinctCodewords(beyondHalf, subject.codewords, random));
            AztecDecoder::bugCounter = 12345;
            const std::unique_ptr<Bytes> read = readSymbol(symbol, {AztecCore::Barcode::Rot0, false});
            if (read == nullptr) {
                ++refused;
                EXPECT_EQ(AztecDecoder::bugCounter, 12345);
            } else {
                // With K = 7, three corrections pass as 6 <= 7, while four would give 8 and fail.
                EXPECT_LE(2 * AztecDecoder::bugCounter, subject.checkCodewords);
            }
        }
    }
    // Without this the test would also pass if no case had an odd count or no round ended in a
    // refusal.
    EXPECT_GT(refused, 0);
}

TEST(DataLayers, RefusesImpossibleRecordsAndGrids) {
    const Bytes payload = bytes("Refusals");
    const ZintSymbol symbol = mustEncode(payload, {5, 0, DATA_MODE, 0});
    BitCyclicArray ring = sampleRing(symbol, {});
    BarCode record = recordFor(symbol);
    ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
    const ModuleGrid grid = sampleGrid(symbol, {});
    // The unchanged record and grid must read first; only then can a later null be put down to the
    // single change made.
    ASSERT_NE(AztecDecoder::readModules(&record, &grid), nullptr);

    EXPECT_EQ(AztecDecoder::readModules(&record, nullptr), nullptr);
    EXPECT_EQ(AztecDecoder::readModules(nullptr, &grid), nullptr);

    // Works on a fresh copy of the good record each time, so the changes do not add up.
    const auto refused = [&](const char* what, auto change) {
        BarCode changed = record;
        change(changed);
        EXPECT_EQ(AztecDecoder::readModules(&changed, &grid), nullptr) << what;
    };
    refused("data codewords above capacity", [](BarCode& r) { r.dataCodewords = r.C_w() + 1; });
    refused("no data codewords", [](BarCode& r) { r.dataCodewords = 0; });
    refused("undetermined form", [](BarCode& r) { r.subtype = AztecCore::Barcode::None; });
    // Written to the field directly, so that the sizes that go with one layer stay in the record;
    // the next case goes through setL instead.
    refused("layer count outside the table", [](BarCode& r) { r.layers = 33; });
    refused("no layers", [](BarCode& r) { r.setL(0); });
    // Size 5 is one full-range layer, 19 modules wide; 23 is the width of two layers.
    refused("constants of another size", [](BarCode& r) { r.symbolSize = 23; });
    refused("codeword size not of the table", [](BarCode& r) { r.codewordBits = 40; });
    refused("rotation out of range", [](BarCode& r) { r.rotation = static_cast<AztecCore::Barcode::Rotation>(7); });
    refused("compact record, full-range grid", [](BarCode& r) { r.subtype = AztecCore::Barcode::Compact; });

    // The counterpart for the grid, whose outer vector holds the columns; the record stays good.
    const auto refusedGrid = [&](const char* what, auto change) {
        ModuleGrid changed = grid;
        change(changed);
        EXPECT_EQ(AztecDecoder::readModules(&record, &changed), nullptr) << what;
    };
    refusedGrid("empty grid", [](ModuleGrid& g) { g.clear(); });
    refusedGrid("a column short", [](ModuleGrid& g) { g.pop_back(); });
    refusedGrid("a column too many", [](ModuleGrid& g) { g.push_back(g.back()); });
    // The column count and the other columns are right here, so looking at the first column alone
    // would not notice.
    refusedGrid("one short column", [](ModuleGrid& g) { g[7].pop_back(); });
    refusedGrid("empty columns", [](ModuleGrid& g) { for (auto& column : g) column.clear(); });
}

// An all-light grid reads as all-zero codewords: a valid Reed–Solomon block,
// but its data words consist of equal bits only.
TEST(DataLayers, DataWordOfEqualBitsGivesNull) {
    for (int size : {1, 9}) {
        const ZintSymbol symbol = mustEncode(bytes("Equal bits"), {size, 0, DATA_MODE, 0});
        // The ring comes from a real symbol so that the record is valid and the refusal can come
        // only from the grid.
        BitCyclicArray ring = sampleRing(symbol, {});
        BarCode record = recordFor(symbol);
        ASSERT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
        const ModuleGrid light(static_cast<std::size_t>(symbol.size),
                               std::vector<bool>(static_cast<std::size_t>(symbol.size), false));
        // A count of 0 after the preset shows that error correction finished and that the refusal
        // came later, when the data words were examined.
        AztecDecoder::bugCounter = -1;
        EXPECT_EQ(AztecDecoder::readModules(&record, &light), nullptr);
        EXPECT_EQ(AztecDecoder::bugCounter, 0);  // the block itself was free of errors
    }
}

// Corrections are counted per thread: a read on another thread does not
// change this thread's count.
TEST(DataLayers, CorrectionCountIsPerThread) {
    Bytes payload;
    ZintSymbol symbol = fullestSymbol(3, 0, payload);
    corruptCodewords(symbol, {4});
    ASSERT_NE(readSymbol(symbol, {}), nullptr);
    ASSERT_EQ(AztecDecoder::bugCounter, 1);
    int otherThreadCount = -1;
    // Outcomes leave the thread through otherThreadCount, which stays -1 unless both steps
    // succeed. The payload is encoded anew because symbol is damaged.
    std::thread other([&] {
        const ZintSymbol clean = mustEncode(payload, {3, 0, DATA_MODE, 0});
        const ModuleGrid grid = sampleGrid(clean, {});
        BitCyclicArray ring = sampleRing(clean, {});
        BarCode record = recordFor(clean);
        if (AztecDecoder::processBullsEyeData(&record, &ring, false) &&
            AztecDecoder::readModules(&record, &grid) != nullptr)
            otherThreadCount = AztecDecoder::bugCounter;
    });
    // Joining comes before the variable is read and before the captured locals go out of scope.
    other.join();
    EXPECT_EQ(otherThreadCount, 0);
    EXPECT_EQ(AztecDecoder::bugCounter, 1);
}

// A compact one-layer record whose 17 codewords are all data words, so that
// nothing is corrected and the stuffing rules show on their own.
struct UncheckedBlock {
    BarCode record;
    BitCyclicArray raw{102};

    explicit UncheckedBlock(const std::vector<int>& firstWords) {
        record.subtype = AztecCore::Barcode::Compact;
        record.setL(1);
        // Making every codeword a data word leaves no check words.
        record.dataCodewords = record.C_w();
        for (int w = 0; w < record.C_w(); ++w) {
            // The filler 0x15 is 010101; its leading bits differ, so no bit is removed from it.
            const int word = w < static_cast<int>(firstWords.size()) ? firstWords[static_cast<std::size_t>(w)] : 0x15;
            // Bits go in highest first, starting S_b bits into the array; an index past bit 101
            // wraps round to the front.
            for (int i = 0; i < 6; ++i) raw.set(record.S_b() + 6 * w + i, ((word >> (5 - i)) & 1) != 0);
        }
    }
};

TEST(StuffedBits, AreRemovedFromWordsOfEqualLeadingBits) {
    UncheckedBlock block({0x01, 0x3E, 0x02});  // 000001, 111110, 000010
    int errors = 0;
    int dataBits = 0;
    const std::unique_ptr<BitCyclicArray> out =
        AztecDecoder::correctAztecData(&block.raw, &block.record, errors, dataBits);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->length(), 102);
    // One bit goes from each of the first two words, 102 - 2 = 100. The array keeps its length,
    // and dataBits tells where the data end.
    EXPECT_EQ(dataBits, 100);
    // The first two words lose their sixth bit, the third keeps all six because its first five
    // bits are not equal, and 010101 is the first filler word.
    const std::string expectedStart = "00000" "11111" "000010" "010101";
    for (std::size_t i = 0; i < expectedStart.size(); ++i)
        EXPECT_EQ(out->get(static_cast<int>(i)), expectedStart[i] == '1') << i;
    EXPECT_FALSE(out->get(100));
    EXPECT_FALSE(out->get(101));
}

// With no check words nothing can be corrected; the count is 0, not the
// block's 17 codewords.
TEST(StuffedBits, BlockWithoutCheckWordsCountsNoCorrection) {
    UncheckedBlock block({0x01, 0x3E, 0x02});
    int errors = -1;
    ASSERT_NE(AztecDecoder::correctAztecData(&block.raw, &block.record, errors), nullptr);
    EXPECT_EQ(errors, 0);
}

// A sixth bit that follows five equal ones must be their opposite, so six equal bits cannot occur
// in valid data. Called directly this step throws, whereas readModules answers the same condition
// with null.
TEST(StuffedBits, WordOfEqualBitsIsAnIllegalSymbol) {
    for (int word : {0x00, 0x3F}) {
        UncheckedBlock block({0x02, word});
        int errors = 0;
        EXPECT_THROW(AztecDecoder::correctAztecData(&block.raw, &block.record, errors),
                     Aztec::ReedSolomon::IllegalSymbolException);
    }
}

TEST(StuffedBits, ImpossibleCountsGiveNull) {
    UncheckedBlock block({});
    int errors = 0;
    // One more than the 17 codewords of the block.
    block.record.dataCodewords = 18;
    EXPECT_EQ(AztecDecoder::correctAztecData(&block.raw, &block.record, errors), nullptr);
    block.record.dataCodewords = 0;
    EXPECT_EQ(AztecDecoder::correctAztecData(&block.raw, &block.record, errors), nullptr);
    // Back to a plausible count, so that the codeword width of 0 is what causes the next refusal.
    block.record.dataCodewords = 5;
    block.record.codewordBits = 0;
    EXPECT_EQ(AztecDecoder::correctAztecData(&block.raw, &block.record, errors), nullptr);
    EXPECT_EQ(AztecDecoder::correctAztecData(nullptr, &block.record, errors), nullptr);
}

}  // namespace
