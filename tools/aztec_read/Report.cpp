/*
 * Prints the result of one picture as JSON lines, raw bytes or plain text, whichever the options
 * select. The JSON and text forms share one choice of symbols to show and fall back to the
 * picture's own payload when a successful read has no symbol details. Nothing is kept between
 * calls, so each picture is reported by itself.
 */
#include "aztec_read/Report.h"

#include <nlohmann/json.hpp>

namespace aztec_read {
namespace {

using KAVBarcodeReader::ReadResult;

std::string asText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The symbol's facts; every one null when no symbol was read.
void addSymbol(nlohmann::json& line, const ReadResult* symbol) {
  // The keys in this list must match those set further down, so that a line has the same fields
  // whether or not a symbol was read. A new field has to be added in both places.
  const nlohmann::json none;
  if (symbol == nullptr) {
    for (const char* key : {"text", "corners", "compact", "layers", "data_codewords", "check_codewords", "corrected",
                            "ecis", "gs1", "symbology_identifier", "reader_init", "rune", "mirrored", "inverted",
                            "structured_append"})
      line[key] = none;
    return;
  }
  nlohmann::json corners = nlohmann::json::array();
  for (const ReadResult::Point& c : symbol->corners) corners.push_back({c.x, c.y});
  nlohmann::json ecis = nlohmann::json::array();
  // Pairs that start with a string make nlohmann build an object, so each entry becomes {"eci":
  // ..., "offset": ...}, whereas a corner above becomes a plain [x, y] array.
  for (const ReadResult::Eci& e : symbol->ecis) ecis.push_back({{"eci", e.eci}, {"offset", e.offset}});
  line["text"] = symbol->text;
  line["corners"] = corners;
  line["compact"] = symbol->compact;
  line["layers"] = symbol->layers;
  line["data_codewords"] = symbol->dataCodewords;
  line["check_codewords"] = symbol->checkCodewords;
  line["corrected"] = symbol->correctedCodewords;
  line["ecis"] = ecis;
  line["gs1"] = symbol->gs1;
  line["symbology_identifier"] = symbol->symbologyIdentifier;
  line["reader_init"] = symbol->readerInit;
  line["rune"] = symbol->rune;
  line["mirrored"] = symbol->mirrored;
  line["inverted"] = symbol->inverted;
  if (symbol->structuredAppend)
    line["structured_append"] = {{"position", symbol->structuredAppend->position},
                                 {"count", symbol->structuredAppend->count},
                                 {"id", symbol->structuredAppend->id}};
  else
    line["structured_append"] = none;
}

void writeJsonLine(std::ostream& out, const PictureResult& result, const std::vector<std::uint8_t>& payload,
                   const ReadResult* symbol) {
  nlohmann::json line = {
      {"file", result.file},
      {"stage", result.stage},
      {"status", result.status},
      {"payload", asText(payload)},
      {"payload_hex", toHex(payload)},
  };
  addSymbol(line, symbol);
  // Payloads need not be UTF-8; malformed bytes become U+FFFD in "payload",
  // "payload_hex" keeps them exactly.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// The symbols to report: every one with --all, else the one whose payload the
// pipeline kept.
std::vector<const ReadResult*> reported(const PictureResult& result, const Options& options) {
  // The pointers refer into result.symbols, so they hold only as long as the result lives
  // unchanged. The list is empty when the picture was not read or has no symbol details, and
  // callers must handle that.
  std::vector<const ReadResult*> symbols;
  if (!result.read() || result.symbols.empty()) return symbols;
  if (options.all)
    for (const ReadResult& s : result.symbols) symbols.push_back(&s);
  else
    symbols.push_back(&result.symbols.back());
  return symbols;
}

void reportJson(std::ostream& out, const PictureResult& result, const Options& options) {
  const std::vector<const ReadResult*> symbols = reported(result, options);
  if (symbols.empty()) {
    // An unread picture still gets its line, with an empty payload and null symbol facts, so a
    // consumer can count on at least one line per picture handed in.
    writeJsonLine(out, result, result.read() ? result.payload : std::vector<std::uint8_t>{}, nullptr);
    return;
  }
  for (const ReadResult* symbol : symbols) writeJsonLine(out, result, symbol->bytes, symbol);
}

void reportText(std::ostream& out, const PictureResult& result, const Options& options) {
  // File names are prefixed only when several pictures were given. With --status and two files, a
  // read picture prints "a.png: stage 2: ..." and then "a.png: " with its payload.
  const bool several = options.files.size() > 1;
  if (options.status) {
    if (several) out << result.file << ": ";
    out << "stage " << result.stage << ": " << result.status << '\n';
  }
  if (!result.read()) return;
  std::vector<std::vector<std::uint8_t>> payloads;
  for (const ReadResult* symbol : reported(result, options)) payloads.push_back(symbol->bytes);
  if (payloads.empty()) payloads.push_back(result.payload);
  for (const auto& payload : payloads) {
    if (several) out << result.file << ": ";
    out << asText(payload) << '\n';
  }
}

}  // namespace

std::string toHex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high half of the byte comes first: 0xfe gives digits[15] and digits[14], "fe".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

void report(std::ostream& out, const PictureResult& result, const Options& options) {
  if (options.json) {
    reportJson(out, result, options);
  } else if (options.raw) {
    // No newline is added, so the output is exactly the payload; a picture that was not read
    // writes nothing. The status option has no effect in this form.
    if (result.read()) out.write(reinterpret_cast<const char*>(result.payload.data()),
                                 static_cast<std::streamsize>(result.payload.size()));
  } else {
    reportText(out, result, options);
  }
}

}  // namespace aztec_read
