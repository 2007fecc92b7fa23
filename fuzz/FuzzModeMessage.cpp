// AztecDecoder::processBullsEyeData on any mode-message ring.
//
// Input: form, flags, then the ring's bits: 40 for a compact bull's-eye,
// 56 for a full-range one, as the reader samples them. An accepted ring must
// leave a record within the symbology's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/common/BitCyclicArray.h"

namespace {

using AztecCore::Barcode::AztecSubtype;
using AztecCore::Barcode::BarCode;

bool withinLimits(const BarCode& record) {
    const bool compact = record.subtype == AztecSubtype::Compact;
    const int maxLayers = compact ? 4 : 32;
    const int maxData = compact ? 64 : 2048;
    return record.rotation >= 0 && record.rotation <= 3 && record.getL() >= 1 && record.getL() <= maxLayers &&
           record.dataCodewords >= 1 && record.dataCodewords <= maxData && record.SS() > 0;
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
    if (AztecCore::Barcode::AztecDecoder::processBullsEyeData(&record, &ring, skipOrientation) &&
        !withinLimits(record))
        std::abort();
    return 0;
}
