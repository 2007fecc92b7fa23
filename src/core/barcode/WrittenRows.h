#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Barcode {

// The bytes of a plane that a reading may have written, one span per row: a plane handed
// from one reading to the next is set back to 0 at the cost of what was written, not of
// the whole frame. Rows of an earlier layout (another width) stay noted as byte ranges.
class WrittenRows {
public:
    // The box x0 … x1 - 1, y0 … y1 - 1 of the plane, now w x h, clipped to it. Negative
    // sizes count as 0.
    void note(int w, int h, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    // Sets every noted byte of the plane to 0 and forgets them; the plane must hold every
    // byte of every layout noted. Allocates nothing.
    void zero(std::uint8_t* pixels) noexcept;
    bool empty() const;

private:
    // Byte indexes [start, end); start == end when nothing was written.
    struct Range {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    void layout(int w, int h);
    void keepRowsAsRanges();

    // The latest box noted, as given: the fills note the window just binarised again.
    struct Box {
        std::int64_t w, h, x0, y0, x1, y1;
        bool operator==(const Box& o) const {
            return w == o.w && h == o.h && x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
        }
    };
    Box latest{-1, -1, 0, 0, 0, 0};
    std::vector<Range> rows;
    std::vector<Range> earlierLayouts;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

}  // namespace Barcode
}  // namespace AztecCore
