#include "core/barcode/PlanePool.h"

#include <exception>
#include <utility>

namespace AztecCore {
namespace Barcode {

std::shared_ptr<Image::GrayBuf> PlanePool::take() {
    std::shared_ptr<Image::GrayBuf> plane;
    {
        const std::lock_guard<std::mutex> lock(guard);
        plane = std::move(kept);
    }
    if (!plane) return std::make_shared<Image::GrayBuf>();
    plane->setSize(0, 0);
    return plane;
}

void PlanePool::keep(std::shared_ptr<Image::GrayBuf>& plane, WrittenRows& written) noexcept {
    if (!plane || plane.use_count() != 1 || plane->getChannel()->length() > maxKeptBytes) return;
    written.zero(plane->getChannel()->pixels());
    try {
        const std::lock_guard<std::mutex> lock(guard);
        if (!kept) kept = std::move(plane);
    } catch (const std::exception&) {
        // A lock that fails drops the plane: the next reading makes a fresh one.
    }
}

}  // namespace Barcode
}  // namespace AztecCore
