#include "aztec_read/Report.h"

#include <nlohmann/json.hpp>

namespace aztec_read {
namespace {

std::string asText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void reportJson(std::ostream& out, const ReadResult& result) {
  nlohmann::json line = {
      {"file", result.file},
      {"stage", result.stage},
      {"status", result.status},
      {"payload", asText(result.payload)},
      {"payload_hex", toHex(result.payload)},
  };
  // Payloads need not be UTF-8; malformed bytes become U+FFFD in "payload",
  // "payload_hex" keeps them exactly.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void reportText(std::ostream& out, const ReadResult& result, const Options& options) {
  const bool several = options.files.size() > 1;
  if (options.status) {
    if (several) out << result.file << ": ";
    out << "stage " << result.stage << ": " << result.status << '\n';
  }
  if (!result.read()) return;
  if (several) out << result.file << ": ";
  out << asText(result.payload) << '\n';
}

}  // namespace

std::string toHex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

void report(std::ostream& out, const ReadResult& result, const Options& options) {
  if (options.json) {
    reportJson(out, result);
  } else if (options.raw) {
    if (result.read()) out.write(reinterpret_cast<const char*>(result.payload.data()),
                                 static_cast<std::streamsize>(result.payload.size()));
  } else {
    reportText(out, result, options);
  }
}

}  // namespace aztec_read
