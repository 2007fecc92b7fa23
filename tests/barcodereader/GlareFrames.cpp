#include "barcodereader/GlareFrames.h"

#include <cmath>
#include <memory>

#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "support/ZintSymbol.h"

namespace kavtest {

std::string payloadOf(const GlareFrame& g) { return "glare " + std::to_string(g.zintSize); }

Frame render(const GlareFrame& g) {
    AztecOptions options;
    options.size = g.zintSize;
    const ZintSymbol symbol = encodeAztec(payloadOf(g), options);
    FrameOptions o;
    o.rotation = g.rotation;
    o.blur = 0.5;
    o.noise = 3.0;
    o.seed = 7;
    const double d = g.distance * symbol.size;
    o.glareU = d * std::cos(g.direction * M_PI / 180.0);
    o.glareV = d * std::sin(g.direction * M_PI / 180.0);
    o.glareRadius = glareRadiusFor(symbol, g.share);
    return renderFrame(symbol, o);
}

CameraReading readCamera(const Frame& frame) {
    AztecCore::Barcode::ImageProcessor processor;
    CameraReading reading{0, {}, {}};
    auto image = std::make_shared<const AztecCore::Image::GrayBuf>(frame.pixels, frame.width, frame.height);
    reading.stage = processor.readAztecCamera(std::move(image), reading.status);
    reading.payload = processor.getMessageString();
    return reading;
}

}  // namespace kavtest
