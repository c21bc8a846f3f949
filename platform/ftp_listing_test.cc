#include "platform/ftp_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

std::vector<std::string> Described(const std::string& text) {
  std::vector<std::string> out;
  for (const FtpListEntry& entry : ParseFtpListing(text)) {
    out.push_back((entry.folder ? "dir " : "file ") + entry.name);
  }
  return out;
}

TEST(FtpListingTest, UnixLinesKeepBlanksInNamesAndMarkFolders) {
  EXPECT_EQ(Described("-rw-r--r--   1 owner group 12 Apr 14 10:05 a b.txt \r\n"
                      "drwxr-xr-x   2 owner group 4096 Apr 14  2002 sub\r\n"
                      "lrwxrwxrwx   1 owner group 4 Apr 14 10:05 link -> a b.txt\r\n"
                      "drwxr-xr-x   2 owner group 4096 Apr 14  2002 ..\r\n"
                      "total 12\r\n"),
            (std::vector<std::string>{"file a b.txt ", "dir sub", "file link"}));
}

TEST(FtpListingTest, DosLinesMarkFoldersByTheirTag) {
  EXPECT_EQ(Described("04-14-02  10:05AM       <DIR>          my dir\r\n"
                      "04-14-02  10:05AM                  123 report.txt\r\n"
                      "garbage\n"),
            (std::vector<std::string>{"dir my dir", "file report.txt"}));
}

}  // namespace
}  // namespace vx
