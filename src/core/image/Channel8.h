#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Image {

// One 8-bit colour plane of an RGBBuf, row by row. Every element access is tested against
// the byte array's length and throws std::out_of_range beyond it.
class Channel8 {
public:
    // w x h zero bytes. Negative sizes throw std::invalid_argument.
    Channel8(int w, int h);

    unsigned char get(int x, int y) const { return data[checkedIndex(pixelIndex(x, y))]; }
    void set(int x, int y, unsigned char v) { data[checkedIndex(pixelIndex(x, y))] = v; }

    void selectRow(int y) { rowStart = int64_t{y} * width; }
    unsigned char rowGet(int x) const { return data[checkedIndex(rowStart + x)]; }
    void rowPut(int x, unsigned char v) { data[checkedIndex(rowStart + x)] = v; }

    // The `count` pixels of row y from its first, tested against the byte array like
    // single accesses (std::out_of_range beyond it), for scans that read a row at once.
    const uint8_t* rowPixels(int y, int count) const {
        const int64_t first = int64_t{y} * width;
        checkedIndex(first);
        if (count > 0) checkedIndex(first + count - 1);
        return data.data() + first;
    }

    int getWidth() const { return width; }
    std::size_t length() const { return data.size(); }

private:
    int64_t pixelIndex(int x, int y) const { return x + int64_t{y} * width; }

    // A negative index turns into a huge unsigned one, so one comparison covers both ends.
    std::size_t checkedIndex(int64_t index) const {
        if (static_cast<uint64_t>(index) >= data.size())
            throwIndexOutOfRange(index);
        return static_cast<std::size_t>(index);
    }
    [[noreturn]] static void throwIndexOutOfRange(int64_t index);

    std::vector<uint8_t> data;
    int32_t width = 0;
    int64_t rowStart = 0;
};

} // namespace Image
} // namespace AztecCore
