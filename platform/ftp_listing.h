#ifndef VANTORIX_PLATFORM_FTP_LISTING_H_
#define VANTORIX_PLATFORM_FTP_LISTING_H_

#include <string>
#include <vector>

namespace vx {

// One entry of a remote folder listing.
struct FtpListEntry {
  std::string name;
  bool folder = false;
};

// The entries of a LIST reply in Unix ("drwxr-xr-x 2 u g 4096 Apr 14 10:05 name") or DOS
// ("04-14-02  10:05AM  <DIR>  name") form; lines of neither form, "." and ".." are passed over.
// Names keep inner and trailing blanks.
std::vector<FtpListEntry> ParseFtpListing(const std::string& text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FTP_LISTING_H_
