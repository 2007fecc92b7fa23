/*
 * Turns a file or standard input into tightly packed RGB pixels, and such pixels back into a PNG,
 * with stb_image doing the coding. Loading opens or collects the input, decodes it to three
 * channels and copies the result into a vector, so no stb memory leaves here. Failures become
 * exceptions that name the path.
 */
#include "aztec_read/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>

namespace aztec_read {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

std::runtime_error fileError(const std::string& path, const std::string& why) {
  return std::runtime_error("'" + path + "': " + why);
}

std::vector<stbi_uc> standardInput() {
  std::vector<stbi_uc> bytes;
  char buffer[65536];
  // The last, short read sets the fail state yet still delivers bytes, so gcount decides too. With
  // 70000 bytes, 65536 come first, then 4464 from a failed read, then none, which ends the loop.
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0)
    bytes.insert(bytes.end(), buffer, buffer + std::cin.gcount());
  return bytes;
}

std::unique_ptr<stbi_uc, StbFree> decode(const std::string& path, int& width, int& height) {
  int channels = 0;
  if (path == "-") {
    const std::vector<stbi_uc> bytes = standardInput();
    // stb takes the length as an int, so a longer input must be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
      throw fileError(path, "too large a picture");
    return std::unique_ptr<stbi_uc, StbFree>(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3));
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw fileError(path, std::strerror(errno));
  return std::unique_ptr<stbi_uc, StbFree>(stbi_load_from_file(file.get(), &width, &height, &channels, 3));
}

}  // namespace

RgbPicture loadPicture(const std::string& path) {
  int width = 0, height = 0;
  const std::unique_ptr<stbi_uc, StbFree> data = decode(path, width, height);
  if (!data) {
    // A null result means stb could not decode the data, and its reason may itself be null.
    const char* reason = stbi_failure_reason();
    throw fileError(path, std::string("not a readable image (") + (reason ? reason : "unknown") + ")");
  }
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  picture.pixels.assign(data.get(), data.get() + bytes);
  return picture;
}

void savePng(const std::string& path, const RgbPicture& picture) {
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.pixels.data(),
                      picture.width * 3)) {
    throw fileError(path, "cannot write PNG");
  }
}

}  // namespace aztec_read
