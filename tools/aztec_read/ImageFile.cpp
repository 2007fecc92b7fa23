#include "aztec_read/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

}  // namespace

RgbPicture loadPicture(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw fileError(path, std::strerror(errno));
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, StbFree> data(
      stbi_load_from_file(file.get(), &width, &height, &channels, 3));
  if (!data) {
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
