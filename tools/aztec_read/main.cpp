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

ReadResult readPicture(const std::string& file, const RgbPicture& picture, Pipeline pipeline) {
  ReadResult result;
  result.file = file;
  RGBBuf image;
  loadInto(image, picture);
  ImageProcessor processor;
  switch (pipeline) {
    case Pipeline::Gray: {
      GrayBuf gray;
      gray.fromBuf(&image);
      result.stage = processor.readAztecCamera(&gray, result.status);
      break;
    }
    case Pipeline::Color:
      result.stage = processor.readAztecCamera(&image, result.status);
      break;
    case Pipeline::Photo:
      result.stage = processor.readAztecPhoto(&image, result.status);
      break;
  }
  const std::string message = processor.getMessageString();
  result.payload.assign(message.begin(), message.end());
  return result;
}

void annotate(const std::string& out, const RgbPicture& picture) {
  RGBBuf image;
  loadInto(image, picture);
  ImageProcessor processor;
  processor.drawAimingGuide = true;
  std::string status;
  processor.readAztecCamera(&image, status);
  savePng(out, toPicture(image));
}

std::string annotationName(const Options& options, std::size_t index) {
  if (options.files.size() == 1) return options.annotate;
  const std::string& base = options.annotate;
  const std::size_t dot = base.rfind('.');
  const std::size_t slash = base.rfind('/');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "-" + std::to_string(index + 1);
  return hasExtension ? base.substr(0, dot) + suffix + base.substr(dot) : base + suffix;
}

int run(const Options& options) {
  bool fileError = false;
  bool unread = false;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    try {
      const RgbPicture picture = loadPicture(file);
      const ReadResult result = readPicture(file, picture, options.pipeline);
      report(std::cout, result, options);
      if (!result.read()) unread = true;
      if (!options.annotate.empty()) annotate(annotationName(options, i), picture);
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "aztec-read: " << e.what() << '\n';
      fileError = true;
    }
  }
  std::cout.flush();
  if (fileError) return 2;
  return unread ? 1 : 0;
}

}  // namespace
}  // namespace aztec_read

int main(int argc, char** argv) {
  std::string error;
  const auto options = aztec_read::parseOptions(argc, argv, error);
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
