/*
 * Collects numbered payloads until a sequence holds each position from 1 to its count, then joins
 * them in position order. add() rejects impossible parts, lets sequenceFor() find or open the
 * entry for the part's ID and count, and drops that entry once it is complete. The additions_
 * counter acts as a clock that ranks entries by age for eviction.
 */
#include "core/barcode/StructuredAppendCollector.h"

#include <algorithm>
#include <utility>

namespace AztecCore {
namespace Barcode {

namespace {

constexpr int kLargestCount = 26;

bool possible(const SymbolContent::StructuredAppend& part) {
    return part.count >= 1 && part.count <= kLargestCount && part.position >= 1 && part.position <= part.count;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> StructuredAppendCollector::add(const SymbolContent::StructuredAppend& part,
                                                                        const std::vector<std::uint8_t>& payload) {
    if (!possible(part)) return std::nullopt;
    Sequence& sequence = sequenceFor(part);
    // A repeated part still renews lastAdded below, so it too keeps its sequence from being
    // evicted.
    sequence.parts.emplace(part.position, payload);  // a part already held stays as it is
    sequence.lastAdded = ++additions_;
    // Keys are distinct and lie in 1 … count, so the size alone proves completeness: positions 1
    // and 3 of 3 give size 2 and wait.
    if (static_cast<int>(sequence.parts.size()) < sequence.count) return std::nullopt;

    std::vector<std::uint8_t> message;
    for (const auto& [position, bytes] : sequence.parts) message.insert(message.end(), bytes.begin(), bytes.end());
    // This must come last, since erasing invalidates the sequence reference.
    sequences_.erase(sequences_.begin() + (&sequence - sequences_.data()));
    return message;
}

StructuredAppendCollector::Sequence& StructuredAppendCollector::sequenceFor(
    const SymbolContent::StructuredAppend& part) {
    for (Sequence& sequence : sequences_)
        if (sequence.id == part.id && sequence.count == part.count) return sequence;
    if (sequences_.size() >= kMostSequences) {
        const auto stalest = std::min_element(
            sequences_.begin(), sequences_.end(),
            [](const Sequence& a, const Sequence& b) { return a.lastAdded < b.lastAdded; });
        sequences_.erase(stalest);
    }
    Sequence sequence;
    sequence.id = part.id;
    sequence.count = part.count;
    sequences_.push_back(std::move(sequence));
    return sequences_.back();
}

}  // namespace Barcode
}  // namespace AztecCore
