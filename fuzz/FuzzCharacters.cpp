// AztecDecoder::translateFromBinaryStream on any bit stream.
//
// Input: flags, an end offset (16 bits, signed), then the stream's bits.
// Both overloads are run; the one without an end must agree with the one
// given the stream's own length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "core/barcode/AztecDecoder.h"
#include "core/common/BitCyclicArray.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Common::BitCyclicArray;
using Payload = std::unique_ptr<std::vector<std::uint8_t>>;

constexpr std::size_t kMaxBits = 8 * 4096;

bool samePayload(const Payload& a, const Payload& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavfuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::int16_t endOffset = in.s16();
    const std::size_t bits = in.bitsLeft() < kMaxBits ? in.bitsLeft() : kMaxBits;
    // flags bit 0 drops up to 7 bits so that lengths need not be whole bytes.
    const int length = static_cast<int>(bits) - static_cast<int>(flags & 1 ? flags >> 5 : 0);
    BitCyclicArray stream(length);
    for (int i = 0; i < stream.length(); ++i) stream.set(i, in.bit(static_cast<std::size_t>(i)));

    const Payload whole = AztecDecoder::translateFromBinaryStream(&stream);
    const Payload upToLength = AztecDecoder::translateFromBinaryStream(&stream, stream.length());
    if (!samePayload(whole, upToLength)) std::abort();
    // An end anywhere, before the start and past the length included.
    const Payload part = AztecDecoder::translateFromBinaryStream(&stream, flags & 2 ? endOffset : length + endOffset);
    (void)part;
    return 0;
}
