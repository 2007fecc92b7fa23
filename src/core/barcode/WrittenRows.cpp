#include "core/barcode/WrittenRows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace AztecCore {
namespace Barcode {

void WrittenRows::layout(int w, int h) {
    const std::int64_t newWidth = std::max(w, 0);
    const std::int64_t newHeight = std::max(h, 0);
    if (newWidth == width && newHeight == height) return;
    // Nothing changes until the new rows are there; a failed allocation leaves the old
    // layout, under which the plane was written.
    std::vector<Range> fresh(static_cast<std::size_t>(newHeight));
    keepRowsAsRanges();
    rows = std::move(fresh);
    width = newWidth;
    height = newHeight;
}

// The row spans of the old layout become plain byte ranges: the plane's bytes do not
// move when its width changes.
void WrittenRows::keepRowsAsRanges() {
    for (const Range& r : rows)
        if (r.start < r.end) earlierLayouts.push_back(r);
}

void WrittenRows::note(int w, int h, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const Box box{w, h, x0, y0, x1, y1};
    if (box == latest) return;
    layout(w, h);
    latest = box;
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1) return;
    for (std::int64_t y = y0; y < y1; ++y) {
        Range& r = rows[static_cast<std::size_t>(y)];
        const auto start = static_cast<std::size_t>(y * width + x0);
        const auto end = static_cast<std::size_t>(y * width + x1);
        if (r.start == r.end) {
            r = {start, end};
        } else {
            r.start = std::min(r.start, start);
            r.end = std::max(r.end, end);
        }
    }
}

void WrittenRows::zero(std::uint8_t* pixels) noexcept {
    for (const Range& r : earlierLayouts) std::memset(pixels + r.start, 0, r.end - r.start);
    for (Range& r : rows) {
        if (r.start < r.end) std::memset(pixels + r.start, 0, r.end - r.start);
        r = Range{};
    }
    earlierLayouts.clear();
    latest = Box{-1, -1, 0, 0, 0, 0};
}

bool WrittenRows::empty() const {
    return earlierLayouts.empty() &&
           std::all_of(rows.begin(), rows.end(), [](const Range& r) { return r.start == r.end; });
}

}  // namespace Barcode
}  // namespace AztecCore
