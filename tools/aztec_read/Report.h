#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "aztec_read/Options.h"
#include "reader/ReadResult.h"

namespace aztec_read {

// What the chosen pipeline made of one picture.
struct PictureResult {
  std::string file;
  int stage = 0;
  std::string status;
  std::vector<std::uint8_t> payload;
  // Every symbol read, in reading order; the last one's bytes are the payload.
  std::vector<KAVBarcodeReader::ReadResult> symbols;
  bool read() const { return stage == 2; }
};

// Writes one picture's result in the form the options ask for.
void report(std::ostream& out, const PictureResult& result, const Options& options);

std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace aztec_read
