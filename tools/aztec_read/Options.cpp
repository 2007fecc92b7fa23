/*
 * Turns the command line into an Options value and holds the usage and version texts. Arguments
 * are collected in one pass, and the rules on which options go together are checked afterwards, so
 * the order they are typed in does not affect those rules. A failed parse returns nothing and
 * leaves one message in the error string.
 */
#include "aztec_read/Options.h"

#include <algorithm>
#include <string_view>

#include "aztec_read/Version.h"

namespace aztec_read {

const char* usageText() {
  return "usage: aztec-read [options] IMAGE...\n"
         "Reads the Aztec symbol in each picture (PNG, JPEG, BMP, PGM) and prints its payload.\n"
         "An IMAGE of - is read from standard input.\n"
         "\n"
         "  --color          run the colour camera-frame pipeline\n"
         "  --photo          run the photo pipeline (finds symbols anywhere in the picture)\n"
         "                   (default: the grey camera-frame pipeline, symbol near the centre)\n"
         "  --status         also print the stage and the status text\n"
         "  --all            with --photo: every symbol read in the picture, one line each\n"
         "  --json           one JSON object per line and file (and symbol, with --all)\n"
         "  --raw            write the payload bytes alone (one picture only)\n"
         "  --annotate OUT.png  save the picture with what the pipeline found drawn on it:\n"
         "                   the colour pipeline's overlay, or with --photo the outline of\n"
         "                   every symbol read (with several pictures, OUT-1.png, OUT-2.png, ...)\n"
         "  --version        the version of aztec-read and its library\n"
         "  -h, --help       this text\n"
         "\n"
         "Exit status: 0 every picture was read, 1 some were not, 2 usage or file error.\n";
}

std::string versionText() { return std::string("aztec-read ") + kLibraryVersion + "\n"; }

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options options;
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" counts as a file, meaning standard input, and so does an empty argument. After
    // "--" everything is a file, so a picture named "-x.png" can be given.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.emplace_back(arg);
    } else if (arg == "-h" || arg == "--help") {
      // Returning at once skips the checks below, so help works without an image. An error further
      // left still wins: "--bogus --help" fails, while "--help --bogus" shows the help.
      options.help = true;
      return options;
    } else if (arg == "--version") {
      options.version = true;
      return options;
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--color") {
      // The pipeline is a single value, so the last of --color and --photo wins.
      options.pipeline = Pipeline::Color;
    } else if (arg == "--photo") {
      options.pipeline = Pipeline::Photo;
    } else if (arg == "--status") {
      options.status = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--raw") {
      options.raw = true;
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--annotate") {
      if (i + 1 >= argc) {
        error = "--annotate needs an output file name";
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like, even one starting with a dash, and steps i
      // past it so that it is not parsed again as a file.
      options.annotate = argv[++i];
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  if (options.files.empty()) {
    error = "no image given";
    return std::nullopt;
  }
  if (options.json && options.raw) {
    error = "--json and --raw exclude each other";
    return std::nullopt;
  }
  // Raw output has no separators, so several payloads would run together.
  if (options.raw && (options.files.size() > 1 || options.all)) {
    error = "--raw writes the bytes of one payload: give one picture and no --all";
    return std::nullopt;
  }
  if (options.all && options.pipeline != Pipeline::Photo) {
    error = "--all needs --photo: the camera pipelines read one symbol";
    return std::nullopt;
  }
  // The first read uses up standard input, leaving nothing for a second "-".
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    error = "standard input (-) can be read once";
    return std::nullopt;
  }
  return options;
}

}  // namespace aztec_read
