// libFuzzer target: both FTP listing parsers on any server reply (LIST lines in Unix and DOS
// forms, MLSD facts, mixed). Every entry either gives has a name that is not empty, not "." or
// "..", holds no "/", NUL or line end, and is no longer than the input.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ftp_listing.h"

namespace {

void Check(const std::vector<vx::FtpListEntry>& entries, size_t size) {
  for (const vx::FtpListEntry& entry : entries) {
    if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
        entry.name.find_first_of(std::string("/\n\0", 3)) != std::string::npos ||
        entry.name.size() > size) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Check(vx::ParseFtpListing(text), size);
  Check(vx::ParseMlsdListing(text), size);
  return 0;
}
