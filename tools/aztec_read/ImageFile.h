#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aztec_read {

// A picture as 8-bit red-green-blue pixels, row by row.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Loads PNG, JPEG, BMP, PGM/PPM and the other formats stb_image knows; "-" is
// read from standard input. Throws std::runtime_error with a message naming the
// file on failure.
RgbPicture loadPicture(const std::string& path);

// Writes a PNG; throws std::runtime_error naming the file on failure.
void savePng(const std::string& path, const RgbPicture& picture);

}  // namespace aztec_read
