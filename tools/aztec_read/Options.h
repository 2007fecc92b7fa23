#pragma once

#include <optional>
#include <string>
#include <vector>

namespace aztec_read {

enum class Pipeline { Gray, Color, Photo };

struct Options {
  Pipeline pipeline = Pipeline::Gray;
  bool status = false;
  bool json = false;
  bool raw = false;
  bool all = false;
  bool help = false;
  bool version = false;
  std::string annotate;  // empty: no annotated picture
  std::vector<std::string> files;
};

// Parses the command line; on a usage error returns nothing and fills `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

const char* usageText();

// "aztec-read VERSION", the library's version.
std::string versionText();

}  // namespace aztec_read
