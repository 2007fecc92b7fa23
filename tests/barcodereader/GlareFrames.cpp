/*
 * Renders a symbol with a saturated disc over it and hands the frame to the camera reader, so that
 * a test can compare the text read with the text encoded. The same function builds the text for
 * both sides, from the case itself.
 */
#include "barcodereader/GlareFrames.h"

#include <cmath>
#include <memory>

#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"

namespace kavtest {

// Depends on the size alone: cases of one size carry the same text and differ in rotation and
// glare.
std::string payloadOf(const GlareFrame& g) { return "glare " + std::to_string(g.zintSize); }

Frame render(const GlareFrame& g) {
    AztecOptions options;
    options.size = g.zintSize;
    FrameOptions o;
    o.rotation = g.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 7;
    return renderUnderGlare(encodeAztec(payloadOf(g), options), o, g.share, g.direction, g.distance);
}

Frame renderUnderGlare(const ZintSymbol& symbol, FrameOptions options, double share, double direction,
                       double distance) {
    const double d = distance * symbol.size;
    // Polar to Cartesian: direction 90 gives a glareU of about 0 and a glareV of d.
    options.glareU = d * std::cos(direction * M_PI / 180.0);
    options.glareV = d * std::sin(direction * M_PI / 180.0);
    options.glareRadius = glareRadiusFor(symbol, share);
    return renderFrame(symbol, options);
}

CameraReading readCamera(const Frame& frame) {
    AztecCore::Barcode::ImageProcessor processor;
    CameraReading reading{0, {}, {}};
    auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
    // Fills the status by reference; the message must be fetched from the same processor after
    // this call.
    reading.stage = processor.readAztecCamera(std::move(image), reading.status);
    reading.payload = processor.getMessageString();
    return reading;
}

::testing::AssertionResult readsItsPayload(const GlareFrame& g) {
    const CameraReading reading = readCamera(render(g));
    // Stage 2 with another text fails as well.
    if (reading.stage == 2 && reading.payload == payloadOf(g)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "stage " << reading.stage << " payload \"" << reading.payload
                                         << "\" status " << reading.status;
}

}  // namespace kavtest
