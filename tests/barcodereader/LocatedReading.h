#pragma once

#include <cstdint>
#include <string>

#include "support/FrameSynthesizer.h"

namespace kavtest {

// The data of a symbol read from a bull's-eye located elsewhere: on a twin of the
// frame (the same pose without the trouble under test) or on the frame padded with
// light pixels. The search stays out of the way, so that what is measured is the
// sampling and the module decisions alone.
struct LocatedReading {
    bool located = false;      // the bull's-eye and mode message were read on the twin
    bool read = false;         // the data decoded
    std::string payload;
    std::int32_t corrections = -1;
};

// Locates the bull's-eye on `twin`, moves it by (-shiftX, -shiftY) into the frame's
// coordinates and reads the data from `frame`.
LocatedReading readFromTwin(const Frame& twin, const Frame& frame, int shiftX = 0, int shiftY = 0);

// The frame inside a border of `border` pixels of one grey level.
Frame padded(const Frame& frame, int border, std::uint8_t level);

}  // namespace kavtest
