#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "core/barcode/WrittenRows.h"
#include "core/image/GrayBuf.h"

namespace AztecCore {
namespace Barcode {

// A binarised plane kept from one reading for the next, every byte 0 while kept: a fresh
// frame-sized plane costs a zero fill of the whole frame on every reading. Readings from
// several threads at once each get a plane of their own; one is kept.
class PlanePool {
public:
    // The kept plane, or a fresh one; either way 0 x 0 with every byte of its array 0.
    std::shared_ptr<Image::GrayBuf> take();
    // Sets the written bytes of a plane nobody else holds back to 0 and keeps it, unless
    // one is kept already or it is larger than maxKeptBytes; the plane is let go of
    // either way. Never throws.
    void keep(std::shared_ptr<Image::GrayBuf>& plane, WrittenRows& written) noexcept;

    // A camera's frames up to 4K keep their plane; one odd picture beyond that would
    // otherwise hold its plane for as long as the reader lives.
    static constexpr std::size_t maxKeptBytes = std::size_t{1} << 23;

private:
    std::mutex guard;
    std::shared_ptr<Image::GrayBuf> kept;
};

}  // namespace Barcode
}  // namespace AztecCore
