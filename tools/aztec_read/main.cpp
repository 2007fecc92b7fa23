// aztec-read: reads the Aztec symbol in pictures with the library's pipelines.
#include <exception>
#include <iostream>
#include <string>

#include "aztec_read/ImageFile.h"
#include "aztec_read/Options.h"
#include "aztec_read/Report.h"
#include "core/barcode/ImageProcessor.h"
#include "core/image/GrayBuf.h"
#include "core/image/RGBBuf.h"
#include "reader/ResultAssembler.h"

namespace aztec_read {
namespace {

using AztecCore::Barcode::ImageProcessor;
using AztecCore::Image::GrayBuf;
using AztecCore::Image::RGBBuf;

void loadInto(RGBBuf& image, const RgbPicture& picture) {
  image.fromWriteableBitmapRGB(picture.pixels, picture.width, picture.height);
}

RgbPicture toPicture(RGBBuf& image) {
  RgbPicture picture;
  picture.width = image.getWidth();
  picture.height = image.getHeight();
  // The buffer holds red, green and blue separately, so they are woven together here, row by row,
  // into the order savePng expects.
  picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.pixels.push_back(image.getRed()->get(x, y));
      picture.pixels.push_back(image.getGreen()->get(x, y));
      picture.pixels.push_back(image.getBlue()->get(x, y));
    }
  }
  return picture;
}

// Runs the pipeline on the picture loaded into `image`; the colour pipeline may draw into it.
int runPipeline(ImageProcessor& processor, RGBBuf& image, Pipeline pipeline, std::string& status) {
  switch (pipeline) {
    case Pipeline::Gray: {
      // The grey pipeline works on its own grey buffer made from the colour image, which lives
      // just for this call.
      GrayBuf gray;
      gray.fromBuf(&image);
      return processor.readAztecCamera(&gray, status);
    }
    case Pipeline::Color:
      return processor.readAztecCamera(&image, status);
    case Pipeline::Photo:
      return processor.readAztecPhoto(&image, status);
  }
  // Reached only by a value outside the enum. Stage 0 counts as not read, since read() asks for
  // stage 2.
  return 0;
}

PictureResult readPicture(const std::string& file, const RgbPicture& picture, const Options& options) {
  PictureResult result;
  result.file = file;
  RGBBuf image;
  loadInto(image, picture);
  // A fresh processor for each picture keeps one picture's reads out of the next. Both switches
  // must be set before the pipeline runs, and the message and reads are fetched after it.
  ImageProcessor processor;
  processor.measureCorners = true;
  processor.readAllSymbols = options.all;
  result.stage = runPipeline(processor, image, options.pipeline, result.status);
  const std::string message = processor.getMessageString();
  // The message string serves as a byte container, so it is copied byte for byte without any text
  // conversion.
  result.payload.assign(message.begin(), message.end());
  for (const auto& read : processor.getReads())
    result.symbols.push_back(KAVBarcodeReader::ResultAssembler::assemble(read, result.stage, result.status));
  return result;
}

// The outline of each symbol read, with a mark on its own top-left corner.
void drawSymbols(RGBBuf& image, const PictureResult& result) {
  for (const KAVBarcodeReader::ReadResult& symbol : result.symbols) {
    const auto& c = symbol.corners;
    image.color(255, 0, 255);
    for (std::size_t k = 0; k < c.size(); ++k) {
      const auto& a = c[k];
      // The modulo closes the outline: with four corners, the last edge runs from corner 3 back to
      // corner 0.
      const auto& b = c[(k + 1) % c.size()];
      image.draw(a.x, a.y, b.x, b.y);
    }
    image.color(255, 0, 0);
    const int x = static_cast<int>(c[0].x);
    const int y = static_cast<int>(c[0].y);
    image.box(x - 2, y - 2, x + 2, y + 2);
  }
}

// The camera pipelines show the colour pipeline's overlay (what both look at and
// find), the photo pipeline the symbols it read; both the outlines of those.
void annotate(const std::string& out, const RgbPicture& picture, const PictureResult& result, Pipeline pipeline) {
  // Starts again from the loaded picture, because the pipeline that produced the result may have
  // drawn into its own image.
  RGBBuf image;
  loadInto(image, picture);
  if (pipeline != Pipeline::Photo) {
    // This second run is made for its drawing; its stage and status are dropped, and the reported
    // result stays that of the first run. It uses the colour pipeline even when the grey one was
    // chosen.
    ImageProcessor processor;
    processor.drawAimingGuide = true;
    std::string status;
    processor.readAztecCamera(&image, status);
  }
  // Drawn after the pipeline has run, so that the outlines cannot disturb what it looks at.
  drawSymbols(image, result);
  savePng(out, toPicture(image));
}

std::string annotationName(const Options& options, std::size_t index) {
  if (options.files.size() == 1) return options.annotate;
  const std::string& base = options.annotate;
  const std::size_t dot = base.rfind('.');
  const std::size_t slash = base.rfind('/');
  // A dot counts as an extension only after the last slash. For the second picture "out/pic.png"
  // becomes "out/pic-2.png", while "out.d/pic" has its dot in the directory and becomes
  // "out.d/pic-2".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "-" + std::to_string(index + 1);
  return hasExtension ? base.substr(0, dot) + suffix + base.substr(dot) : base + suffix;
}

int run(const Options& options) {
  bool fileError = false;
  bool unread = false;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    // The try block sits inside the loop, so a file that cannot be loaded or saved does not stop
    // the ones after it.
    try {
      const RgbPicture picture = loadPicture(file);
      const PictureResult result = readPicture(file, picture, options);
      report(std::cout, result, options);
      if (!result.read()) unread = true;
      // Comes after the report, so a failed save still leaves the result printed. Pictures that
      // were not read are annotated too.
      if (!options.annotate.empty()) annotate(annotationName(options, i), picture, result, options.pipeline);
    } catch (const std::exception& e) {
      // Flushing first keeps the results already printed ahead of the error message when both
      // streams go to the same place.
      std::cout.flush();
      std::cerr << "aztec-read: " << e.what() << '\n';
      fileError = true;
    }
  }
  std::cout.flush();
  // A file error outranks an unread picture: with one of each, the exit status is 2.
  if (fileError) return 2;
  return unread ? 1 : 0;
}

}  // namespace
}  // namespace aztec_read

int main(int argc, char** argv) {
  std::string error;
  const auto options = aztec_read::parseOptions(argc, argv, error);
  // Help and version must be handled before run, since parsing returns early for them and the file
  // list may be empty.
  if (options && options->help) {
    std::cout << aztec_read::usageText();
    return 0;
  }
  if (options && options->version) {
    std::cout << aztec_read::versionText();
    return 0;
  }
  if (!options) {
    std::cerr << "aztec-read: " << error << '\n' << aztec_read::usageText();
    return 2;
  }
  return aztec_read::run(*options);
}
