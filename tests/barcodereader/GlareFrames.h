#pragma once

#include <ostream>
#include <string>

#include "support/FrameSynthesizer.h"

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

// The camera pipeline's stage and payload on the frame.
struct CameraReading {
    int stage;
    std::string status;
    std::string payload;
};
CameraReading readCamera(const Frame& frame);

}  // namespace kavtest
