#ifndef VANTORIX_INSTALLER_PACKER_H_
#define VANTORIX_INSTALLER_PACKER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/resources.h"

namespace vx {

// packstart-pack: builds an installer from the stub and a list of files.
//
//   packstart-pack -o OUT [--stub STUB] [--texts FILE] [--store NAME]... FILE...
//
// The files go into the payload in the order given, under their base names,
// each with its modification time; each is SZDD-compressed unless its base
// name is named by --store. --texts reads the four texts, one per line, ids 1
// to 4; without it the stub's own texts are kept, and a stub without texts
// gets the default ones. A stub that already carries resources has them
// replaced, never added to.

struct PackArgs {
  std::string output;
  std::optional<std::string> stub;
  std::optional<std::string> texts_file;
  std::vector<std::string> store;
  std::vector<std::string> files;
  bool help = false;
};

inline constexpr std::string_view kPackUsage =
    "usage: packstart-pack -o OUT [--stub STUB] [--texts FILE] [--store NAME]... FILE...\n";

// The texts a stub gets when neither it nor the command line brings any.
extern const std::array<std::string_view, kTextCount> kDefaultTexts;

// Parses the command line (without the program name). Options take their
// value as the next argument or after "="; "--" ends the options.
bool ParsePackArgs(std::span<const std::string> args, PackArgs* out, std::string* error);

// Reads the four texts of a texts file: exactly four lines (LF or CRLF, the
// last line's end optional), no NUL bytes.
bool ParseTexts(std::string_view content, std::array<std::string, kTextCount>* texts,
                std::string* error);

// Builds the installer described by `args`; `args.stub` falls back to
// `default_stub`. `bias_seconds` converts file times (file_times.h). The
// output appears whole or not at all; warnings go to `warnings`.
bool Pack(const PackArgs& args, const std::string& default_stub, int64_t bias_seconds,
          std::vector<std::string>* warnings, std::string* error);

}  // namespace vx

#endif  // VANTORIX_INSTALLER_PACKER_H_
