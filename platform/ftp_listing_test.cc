/*
 * Checks both listing parsers on literal server text. Described flattens entries into strings such
 * as "dir sub", so that one comparison covers the kind, the name and the order. LIST forms are
 * tested as whole replies; MLSD is tested line by line from a table of cases, then once as a whole
 * reply.
 */
#include "platform/ftp_listing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testing/test_name.h"

namespace vx {
namespace {

std::vector<std::string> Described(const std::vector<FtpListEntry>& entries) {
  std::vector<std::string> out;
  for (const FtpListEntry& entry : entries) {
    out.push_back((entry.folder ? "dir " : "file ") + entry.name);
  }
  return out;
}

// Three of the six lines give entries. ".." and the name with a slash are parsed and then filtered
// out, while "total 12" fails at once because "t" is not among the accepted type letters. The
// blank after "b.txt" stays in the name.
TEST(FtpListingTest, UnixLinesKeepBlanksInNamesAndMarkFolders) {
  EXPECT_EQ(
      Described(ParseFtpListing("-rw-r--r--   1 owner group 12 Apr 14 10:05 a b.txt \r\n"
                                "drwxr-xr-x   2 owner group 4096 Apr 14  2002 sub\r\n"
                                "lrwxrwxrwx   1 owner group 4 Apr 14 10:05 link -> a b.txt\r\n"
                                "drwxr-xr-x   2 owner group 4096 Apr 14  2002 ..\r\n"
                                "-rw-r--r--   1 owner group 12 Apr 14 10:05 ../up.txt\r\n"
                                "total 12\r\n")),
      (std::vector<std::string>{"file a b.txt ", "dir sub", "file link"}));
}

// The blanks between columns vary in number without shifting the fields. "garbage" starts with
// neither a digit nor a Unix type letter.
TEST(FtpListingTest, DosLinesMarkFoldersByTheirTag) {
  EXPECT_EQ(Described(ParseFtpListing("04-14-02  10:05AM       <DIR>          my dir\r\n"
                                      "04-14-02  10:05AM                  123 report.txt\r\n"
                                      "garbage\n")),
            (std::vector<std::string>{"dir my dir", "file report.txt"}));
}

struct MlsdCase {
  const char* what;
  std::string line;
  // "dir name" or "file name"; empty when the line gives no entry.
  std::string entry;
};

// GoogleTest finds this by name and prints the label instead of the raw bytes of the case.
void PrintTo(const MlsdCase& c, std::ostream* os) { *os << c.what; }

class MlsdListingTest : public ::testing::TestWithParam<MlsdCase> {};

TEST_P(MlsdListingTest, ReadsOneLine) {
  const MlsdCase& c = GetParam();
  std::vector<std::string> expected;
  // An empty `entry` leaves the expected list empty, so the line must give no entry at all.
  if (!c.entry.empty()) expected.push_back(c.entry);
  EXPECT_EQ(Described(ParseMlsdListing(c.line + "\r\n")), expected) << c.what;
}

// The NUL case passes a length because a string built from the bare literal would stop at the NUL;
// 13 characters reach just far enough to include it. The LIST line is refused since the text
// before its first blank, "-rw-r--r--", does not end in a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Lines, MlsdListingTest,
    ::testing::Values(
        MlsdCase{"a file", "type=file;size=12;modify=20020414100500; a.txt", "file a.txt"},
        MlsdCase{"a folder", "type=dir;perm=el; sub", "dir sub"},
        MlsdCase{"fact names and types in any case", "Size=3;TYPE=Dir; Up", "dir Up"},
        MlsdCase{"the folder itself", "type=cdir;perm=el; /in", ""},
        MlsdCase{"the parent folder", "type=pdir; ..", ""},
        MlsdCase{"blanks inside, before and after a name", "type=file;  two  blanks ",
                 "file  two  blanks "},
        MlsdCase{"a semicolon in a name", "type=file; a;b.txt", "file a;b.txt"},
        MlsdCase{"a link is not a folder", "type=OS.unix=slink:/tmp;size=4; link", "file link"},
        MlsdCase{"no type is a file", "size=4; plain", "file plain"},
        MlsdCase{"no facts at all", " bare", "file bare"},
        MlsdCase{"an equals sign in a value", "type=file;unique=a=b; eq", "file eq"},
        MlsdCase{"a fact without a value", "type=file;broken; x", ""},
        MlsdCase{"facts that do not end in a semicolon", "type=file x", ""},
        MlsdCase{"no name", "type=file;", ""}, MlsdCase{"an empty name", "type=file; ", ""},
        MlsdCase{"a name with a slash", "type=file; ../../etc/passwd", ""},
        MlsdCase{"a bare dot", "type=dir; .", ""},
        MlsdCase{"a NUL in a name", std::string("type=file; a\0b", 13), ""},
        MlsdCase{"a LIST line", "-rw-r--r--   1 owner group 12 Apr 14 10:05 a.txt", ""}),
    NameFromWhat());

// Line ends are mixed on purpose, and the last line has none: it then runs to the end of the text.
TEST(MlsdListingTest, ReadsEveryLineOfAReplyWithOrWithoutCarriageReturns) {
  EXPECT_EQ(Described(ParseMlsdListing("type=cdir; /in\r\n"
                                       "type=file;size=1; one\r\n"
                                       "type=dir; two\n"
                                       "type=file; three")),
            (std::vector<std::string>{"file one", "dir two", "file three"}));
}

}  // namespace
}  // namespace vx
