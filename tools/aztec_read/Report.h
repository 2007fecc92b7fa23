#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "aztec_read/Options.h"

namespace aztec_read {

struct ReadResult {
  std::string file;
  int stage = 0;
  std::string status;
  std::vector<std::uint8_t> payload;
  bool read() const { return stage == 2; }
};

// Writes one file's result in the form the options ask for.
void report(std::ostream& out, const ReadResult& result, const Options& options);

std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace aztec_read
