// libFuzzer target: the FTP listing parser on any server reply, Unix and DOS lines mixed. Every
// entry it gives has a name that is not empty, not "." or "..", and within one line.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ftp_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const vx::FtpListEntry& entry : vx::ParseFtpListing(text)) {
    if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
        entry.name.find('\n') != std::string::npos || entry.name.size() > size) {
      std::abort();
    }
  }
  return 0;
}
