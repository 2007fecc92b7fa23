#pragma once

#include <cstddef>
#include <cstdint>

namespace kavfuzz {

// Hands out a fuzzer input front to back: header fields first, then a stream
// of bits. Past the end every read gives zero, so any input is complete.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::uint16_t u16() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }

    // Bits of the bytes not yet taken, most significant bit first.
    std::size_t bitsLeft() const { return (size_ - position_) * 8; }
    bool bit(std::size_t i) const {
        const std::size_t at = position_ + i / 8;
        return at < size_ && ((data_[at] >> (7 - i % 8)) & 1) != 0;
    }

    const std::uint8_t* rest() const { return data_ + position_; }
    std::size_t restSize() const { return size_ - position_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace kavfuzz
