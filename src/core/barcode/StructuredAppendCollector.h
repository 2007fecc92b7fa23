#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/barcode/SymbolContent.h"

namespace AztecCore {
namespace Barcode {

// Gathers the symbols of structured-append sequences frame by frame and hands
// out a sequence's message once all of its symbols have been read. Sequences
// with another ID or count are kept apart; a symbol read again is ignored.
class StructuredAppendCollector {
public:
    // Takes one symbol's part. Returns the payloads of positions 1 … count
    // joined, once the last of them has come; the sequence is then forgotten.
    // Otherwise empty, also for a part whose position or count is impossible.
    std::optional<std::vector<std::uint8_t>> add(const SymbolContent::StructuredAppend& part,
                                                 const std::vector<std::uint8_t>& payload);

    // Sequences begun and not yet complete.
    std::size_t pendingSequences() const { return sequences_.size(); }

    // The most sequences kept at once; beginning one more forgets the one
    // that has gone longest without a new part.
    static constexpr std::size_t kMostSequences = 16;

private:
    struct Sequence {
        std::string id;
        int count = 0;
        std::map<int, std::vector<std::uint8_t>> parts;  // by position
        std::uint64_t lastAdded = 0;
    };

    Sequence& sequenceFor(const SymbolContent::StructuredAppend& part);

    std::vector<Sequence> sequences_;
    std::uint64_t additions_ = 0;
};

}  // namespace Barcode
}  // namespace AztecCore
