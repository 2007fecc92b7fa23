#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AztecCore {
namespace Image {

// The pixel plane of a grey image: one byte per pixel, row by row. The interface speaks
// 32-bit values, but a write keeps only the low 8 bits. Besides direct (x, y) access it
// offers row and column cursors for fast scans.
//
// The plane stores no height: its byte array holds at least width x height bytes for the
// largest size ever set and never shrinks. Every element access is tested against the
// array's length (not against an image size) and throws std::out_of_range beyond it.
class Channel32 {
public:
    // One pixel of value 0, width and all cursors 0.
    Channel32();
    // A copy of the other plane's bytes and width; its cursors must be selected again.
    explicit Channel32(const Channel32* other);
    Channel32(const Channel32& other) = default;
    Channel32& operator=(const Channel32& other) = default;
    ~Channel32() = default;

    // Grows the array to w*h bytes if it holds fewer (new bytes 0, existing bytes stay where
    // they are) and sets the row length to w. Negative sizes throw std::invalid_argument.
    void setSize(int w, int h);
    // setSize(w, h) followed by copying the w*h bytes into the plane, without
    // clearing bytes that are overwritten at once.
    void assign(const uint8_t* bytes, int w, int h);

    uint32_t get(int x, int y) const { return data[checkedIndex(pixelIndex(x, y))]; }
    void set(int x, int y, uint32_t v) { data[checkedIndex(pixelIndex(x, y))] = lowByte(v); }

    void selectRow(int y) {
        rowStart = int64_t{y} * width;
        cursor = rowStart - 1;
    }
    uint32_t rowGet(int x) const { return data[checkedIndex(rowStart + x)]; }
    void rowPut(int x, uint32_t v) { data[checkedIndex(rowStart + x)] = lowByte(v); }
    // Sequential access: after selectRow(y) successive calls visit (0, y), (1, y), ...
    uint32_t rowGet() { return data[checkedIndex(++cursor)]; }
    void rowPut(uint32_t v) { data[checkedIndex(++cursor)] = lowByte(v); }

    // A second row, for comparing two rows.
    void selectRow2(int y) { rowStart2 = int64_t{y} * width; }
    uint32_t rowGet2(int x) const { return data[checkedIndex(rowStart2 + x)]; }

    void selectCol(int x) { column = x; }
    uint32_t colGet(int y) const { return data[checkedIndex(column + int64_t{y} * width)]; }
    void colPut(int y, uint32_t v) { data[checkedIndex(column + int64_t{y} * width)] = lowByte(v); }

    int getWidth() const { return width; }
    // Length of the byte array (at least width x height of the largest size set).
    std::size_t length() const { return data.size(); }
    // The raw bytes, for callers that have already checked their indexes.
    const uint8_t* pixels() const { return data.data(); }
    uint8_t* pixels() { return data.data(); }

private:
    static uint8_t lowByte(uint32_t v) { return static_cast<uint8_t>(v & 0xFFu); }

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
    // Cursor positions are 64-bit so that y x width cannot overflow for any int arguments.
    int64_t rowStart = 0;
    int64_t rowStart2 = 0;
    int32_t column = 0;
    int64_t cursor = 0;
};

} // namespace Image
} // namespace AztecCore
