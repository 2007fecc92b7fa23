// Joining structured-append sequences read from zint's symbols, part by part
// in any order.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SymbolViews.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/StructuredAppendCollector.h"
#include "core/barcode/SymbolContent.h"

namespace {

using namespace kavtest;
using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::BarCode;
using AztecCore::Barcode::ModuleGrid;
using AztecCore::Barcode::StructuredAppendCollector;
using AztecCore::Barcode::SymbolContent;
using AztecCore::Common::BitCyclicArray;
using Bytes = std::vector<std::uint8_t>;

// One symbol's header and bytes as the decoder gave them, the two arguments that
// StructuredAppendCollector::add takes.
struct Part {
    SymbolContent::StructuredAppend header;
    Bytes payload;
};

// The symbols of a message cut into count parts, as the decoder reads them.
std::vector<Part> readSequence(const std::string& message, int count, const std::string& id) {
    std::vector<Part> parts;
    // Part k runs from cut(k - 1) to cut(k). Since cut(0) is 0 and cut(count) is the message's
    // size, the parts join without gap or overlap even when the division leaves a remainder: 14
    // bytes in 3 parts are cut at 0, 4, 9 and 14.
    const auto cut = [&](int k) { return message.size() * static_cast<std::size_t>(k) / static_cast<std::size_t>(count); };
    for (int position = 1; position <= count; ++position) {
        const std::string piece = message.substr(cut(position - 1), cut(position) - cut(position - 1));
        const ZintSymbol symbol = encodeAztec(bytes(piece), {0, 0, DATA_MODE, 0}, structuredAppend(position, count, id));
        EXPECT_TRUE(symbol.ok()) << symbol.errorText;
        BitCyclicArray ring = sampleRing(symbol, {});
        BarCode record = recordFor(symbol);
        EXPECT_TRUE(AztecDecoder::processBullsEyeData(&record, &ring, false));
        const ModuleGrid grid = sampleGrid(symbol, {});
        const std::unique_ptr<Bytes> payload = AztecDecoder::readModules(&record, &grid);
        EXPECT_NE(payload, nullptr);
        EXPECT_TRUE(record.content.structuredAppend.has_value());
        // The checks above record a failure but do not stop the function, so an unread part is
        // left out before anything is dereferenced. The callers assert the number of parts and so
        // notice the gap.
        if (!payload || !record.content.structuredAppend) continue;
        parts.push_back({*record.content.structuredAppend, *payload});
    }
    return parts;
}

// 83 bytes, so that even 26 parts get 3 or 4 bytes each and none is empty.
const std::string kMessage = "The quick brown fox jumps over the lazy dog; 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.";

TEST(StructuredAppendCollector, JoinsPartsInAnyOrderAndIgnoresRepeats) {
    // A fixed seed repeats the same random numbers on each run.
    std::mt19937 random(26);
    for (int count : {2, 5, 26})
        for (const std::string& id : {std::string(), std::string("ID7")}) {
            SCOPED_TRACE(std::to_string(count) + " parts, ID '" + id + "'");
            std::vector<Part> parts = readSequence(kMessage, count, id);
            ASSERT_EQ(static_cast<int>(parts.size()), count);
            // Every part twice, shuffled, as frame after frame would show them.
            std::vector<Part> frames = parts;
            frames.insert(frames.end(), parts.begin(), parts.end());
            std::shuffle(frames.begin(), frames.end(), random);
            StructuredAppendCollector collector;
            int seen = 0;
            // Indexed by position, which starts at 1; element 0 stays unused.
            std::vector<bool> have(static_cast<std::size_t>(count + 1));
            for (const Part& frame : frames) {
                const bool isNew = !have[static_cast<std::size_t>(frame.header.position)];
                have[static_cast<std::size_t>(frame.header.position)] = true;
                seen += isNew ? 1 : 0;
                const std::optional<Bytes> joined = collector.add(frame.header, frame.payload);
                // Only the last missing part may complete the message. With two parts arriving as
                // 1, 1, 2, 2 the third call joins them, and the break keeps the second 2 out, so
                // that the pending sequences are counted right at completion.
                if (isNew && seen == count) {
                    ASSERT_TRUE(joined.has_value());
                    EXPECT_EQ(*joined, bytes(kMessage));
                    break;
                }
                EXPECT_FALSE(joined.has_value());
            }
            EXPECT_EQ(collector.pendingSequences(), 0u);
        }
}

// Parts of another ID, or of the same ID with another count, belong to
// another sequence.
TEST(StructuredAppendCollector, KeepsSequencesApart) {
    const std::vector<Part> a = readSequence("alpha sequence", 3, "A");
    const std::vector<Part> b = readSequence("bravo sequence", 3, "B");
    // Same ID as the first sequence but two parts instead of three, so a collector that went by
    // the ID alone would mix them.
    const std::vector<Part> a2 = readSequence("alpha, two parts", 2, "A");
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    ASSERT_EQ(a2.size(), 2u);
    StructuredAppendCollector collector;
    EXPECT_FALSE(collector.add(a[0].header, a[0].payload));
    EXPECT_FALSE(collector.add(b[2].header, b[2].payload));
    EXPECT_FALSE(collector.add(a2[1].header, a2[1].payload));
    EXPECT_FALSE(collector.add(b[0].header, b[0].payload));
    EXPECT_FALSE(collector.add(a[2].header, a[2].payload));
    // By now parts 1 and 3 of the longer A, 1 and 3 of B and 2 of the shorter A are held. Each
    // sequence lacks one part.
    EXPECT_EQ(collector.pendingSequences(), 3u);
    const std::optional<Bytes> alpha2 = collector.add(a2[0].header, a2[0].payload);
    ASSERT_TRUE(alpha2.has_value());
    EXPECT_EQ(*alpha2, bytes("alpha, two parts"));
    const std::optional<Bytes> bravo = collector.add(b[1].header, b[1].payload);
    ASSERT_TRUE(bravo.has_value());
    EXPECT_EQ(*bravo, bytes("bravo sequence"));
    // Part 2 arrives last, after 1 and 3: the result follows the positions, not the order of
    // arrival.
    const std::optional<Bytes> alpha = collector.add(a[1].header, a[1].payload);
    ASSERT_TRUE(alpha.has_value());
    EXPECT_EQ(*alpha, bytes("alpha sequence"));
}

TEST(StructuredAppendCollector, ImpossiblePartsAreIgnored) {
    StructuredAppendCollector collector;
    // 27 of 27 is consistent in itself and is refused for its count alone: 26 is the most that one
    // letter can state.
    for (const SymbolContent::StructuredAppend& part :
         {SymbolContent::StructuredAppend{0, 3, ""}, SymbolContent::StructuredAppend{4, 3, ""},
          SymbolContent::StructuredAppend{1, 0, ""}, SymbolContent::StructuredAppend{27, 27, ""},
          SymbolContent::StructuredAppend{-1, -1, "x"}})
        EXPECT_FALSE(collector.add(part, bytes("x")));
    EXPECT_EQ(collector.pendingSequences(), 0u);
    // A sequence of one symbol is whole at once.
    const std::optional<Bytes> single = collector.add({1, 1, ""}, bytes("one"));
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(*single, bytes("one"));
}

// Misread or abandoned sequences cannot pile up: beyond the limit the one
// that has waited longest for a part is forgotten.
TEST(StructuredAppendCollector, KeepsABoundedNumberOfSequences) {
    StructuredAppendCollector collector;
    const std::size_t most = StructuredAppendCollector::kMostSequences;
    EXPECT_FALSE(collector.add({1, 2, "keep"}, bytes("k1")));
    for (std::size_t i = 0; i < most + 2; ++i) {
        EXPECT_FALSE(collector.add({1, 2, "s" + std::to_string(i)}, bytes("x")));
        // The sequence keep was opened first and would be the first to go. The repeat makes it
        // newer than s0 to s3, and only s4 to s(most + 1) come after it, most - 2 sequences, so it
        // stays within the limit.
        if (i == 3) {
            EXPECT_FALSE(collector.add({1, 2, "keep"}, bytes("k1")));  // a repeat keeps it fresh
        }
    }
    EXPECT_EQ(collector.pendingSequences(), most);
    const std::optional<Bytes> kept = collector.add({2, 2, "keep"}, bytes("k2"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, bytes("k1k2"));
    EXPECT_FALSE(collector.add({2, 2, "s0"}, bytes("y")));  // s0 was forgotten: a new sequence
    // Completing keep freed one place, which the new s0 took, so the newest sequence was not
    // pushed out and still holds its x.
    const std::optional<Bytes> last = collector.add({2, 2, "s" + std::to_string(most + 1)}, bytes("y"));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, bytes("xy"));
}

}  // namespace
