// AztecDecoder::processBullsEyeData and processRuneRing on any mode-message ring.
//
// Input: form, flags, then the ring's bits: 40 for a compact bull's-eye,
// 56 for a full-range one, as the reader samples them. An accepted ring must
// leave a record within the symbology's limits; a flagged reader-initialisation
// count only in the sizes whose counts never need the flag bit; a rune only in
// a compact record, with a value of one byte and a three-digit payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/common/BitCyclicArray.h"

namespace {

using AztecCore::Barcode::AztecDecoder;
using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::BarCode;

bool withinLimits(const BarCode& record) {
    const bool compact = record.subtype == AztecSubtype::Compact;
    const int maxLayers = compact ? 4 : 32;
    const int maxData = compact ? 64 : 2048;
    const int flagBit = compact ? 32 : 1024;
    if (record.rune) return false;
    if (record.readerInit && (record.C_w() > flagBit || record.dataCodewords > flagBit)) return false;
    return record.rotation >= 0 && record.rotation <= 3 && record.getL() >= 1 && record.getL() <= maxLayers &&
           record.dataCodewords >= 1 && record.dataCodewords <= maxData && record.SS() > 0;
}

bool validRune(const BarCode& record) {
    if (!record.rune || record.subtype != AztecSubtype::Compact || record.getL() != 0 || record.readerInit) return false;
    if (record.runeValue < 0 || record.runeValue > 255 || record.content.symbologyIdentifier != "]zC") return false;
    const std::unique_ptr<std::vector<std::uint8_t>> payload = AztecDecoder::runePayload(&record);
    return payload && payload->size() == 3 &&
           ((*payload)[0] - '0') * 100 + ((*payload)[1] - '0') * 10 + ((*payload)[2] - '0') == record.runeValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavfuzz::FuzzInput in(data, size);
    const std::uint8_t form = in.byte();
    const std::uint8_t flags = in.byte();
    BarCode record;
    // Mostly the two bull's-eye forms; now and then a record with no form.
    record.subtype = form % 8 == 7 ? AztecSubtype::None : form % 2 == 0 ? AztecSubtype::Compact : AztecSubtype::FullRange;
    const bool compactRing = record.subtype == AztecSubtype::None ? (flags & 2) != 0
                                                                   : record.subtype == AztecSubtype::Compact;
    AztecCore::Common::BitCyclicArray ring(compactRing ? 40 : 56);
    for (int i = 0; i < ring.length(); ++i) ring.set(i, in.bit(static_cast<std::size_t>(i)));

    const bool skipOrientation = (flags & 1) != 0;
    BarCode runeRecord = record;
    if (AztecDecoder::processBullsEyeData(&record, &ring, skipOrientation) && !withinLimits(record)) std::abort();
    if (AztecDecoder::processRuneRing(&runeRecord, &ring) && !validRune(runeRecord)) std::abort();
    return 0;
}
