#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/FrameSynthesizer.h"
#include "support/ZintSymbol.h"

namespace kavtest {

// A zint symbol in a camera frame under a saturated soft disc.
struct GlareFrame {
    const char* name;
    int zintSize;
    double rotation;
    double share;      // of the symbol's area
    double direction;  // of the glare's centre from the symbol's, degrees
    double distance;   // in symbol sides
};

inline void PrintTo(const GlareFrame& g, std::ostream* os) { *os << g.name; }

std::string payloadOf(const GlareFrame& g);
Frame render(const GlareFrame& g);

// The symbol rendered with `options` under a saturated soft disc over `share` of its
// area, centred `distance` symbol sides from the symbol's centre towards `direction`
// degrees.
Frame renderUnderGlare(const ZintSymbol& symbol, FrameOptions options, double share, double direction,
                       double distance);

// The camera pipeline's stage and payload on the frame.
struct CameraReading {
    int stage;
    std::string status;
    std::string payload;
};
CameraReading readCamera(const Frame& frame);

// Passes where the camera pipeline reads the frame's own payload.
::testing::AssertionResult readsItsPayload(const GlareFrame& g);

}  // namespace kavtest
