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

// The two parsers take whatever the server sent. They pass over lines they cannot read, "." and
// "..", and names holding "/" or a NUL: an entry is one name inside the listed folder, so that
// no name from a server can lead a download or deletion out of it.

// The entries of a LIST reply in Unix ("drwxr-xr-x 2 u g 4096 Apr 14 10:05 name") or DOS
// ("04-14-02  10:05AM  <DIR>  name") form. Names keep inner and trailing blanks.
std::vector<FtpListEntry> ParseFtpListing(const std::string& text);

// The entries of an MLSD reply: facts ("type=file;size=12;") and, after one blank, the name,
// which keeps every blank. "type=dir" is a folder; "cdir" and "pdir" (the folder itself and its
// parent) are passed over; any other type, or none, is taken as a file.
std::vector<FtpListEntry> ParseMlsdListing(const std::string& text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FTP_LISTING_H_
