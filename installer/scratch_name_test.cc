/*
 * Tests the naming rules without touching the disk, then the reservation on real temporary
 * directories. The Candidates table covers both name styles and growing attempt numbers, while the
 * later tests show which names get skipped and which errors end the search at once.
 */
#include "installer/scratch_name.h"

#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::TempDir;

struct NameCase {
  const char* template_name;
  bool short_name;
  int attempt;
  const char* expected;
};

TEST(ScratchNameTest, Candidates) {
  // In the short names, digits push characters out of the base: attempt 1 keeps six letters of
  // "abcdefghij", attempt 1000 only three. Conversion works byte by byte, so the two UTF-8 bytes
  // of the sharp s become two underscores.
  const NameCase cases[] = {
      {"mws.tmp", true, 0, "MWS.TMP"},
      {"mws.tmp", true, 1, "MWS~1.TMP"},
      {"mws.tmp", true, 2, "MWS~2.TMP"},
      {"mws.tmp", true, 9999, "MWS~9999.TMP"},
      {"abcdefghij.text", true, 0, "ABCDEFGH.TEX"},
      {"abcdefghij.text", true, 1, "ABCDEF~1.TEX"},
      {"abcdefghij.text", true, 10, "ABCDE~10.TEX"},
      {"abcdefghij.text", true, 1000, "ABC~1000.TEX"},
      {"a b+c,d.t*p", true, 0, "A_B_C_D.T_P"},
      {"x.y.z", true, 0, "X_Y.Z"},
      {"dir/sub\\name.tmp", true, 0, "NAME.TMP"},
      {"noext", true, 2, "NOEXT~2"},
      {"!#$%&'()", true, 0, "!#$%&'()"},
      {"-@^_`{}~.09", true, 0, "-@^_`{}~.09"},
      {"Stra\xc3\x9f"
       "e.tmp",
       true, 0, "STRA__E.TMP"},
      {"mws.tmp", false, 0, "mws.tmp"},
      {"mws.tmp", false, 3, "mws(3).tmp"},
      {"Long Name.text", false, 1, "Long Name(1).text"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(UniqueNameCandidate(c.template_name, c.short_name, c.attempt), c.expected)
        << c.template_name << " " << c.attempt;
  }
}

TEST(ScratchNameTest, TakesTheFirstFreeNameAndKeepsItAsAnEmptyFile) {
  TempDir dir;
  std::string path;
  ASSERT_TRUE(ReserveUniqueName(dir.path(), "mws.tmp", true, &path).ok());
  EXPECT_EQ(path, dir.Path("MWS.TMP"));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, 0);

  // The first reservation still occupies MWS.TMP, so the same template moves on to ~1. The added
  // slash checks that a directory ending in one does not get a second.
  ASSERT_TRUE(ReserveUniqueName(dir.path() + "/", "mws.tmp", true, &path).ok());
  EXPECT_EQ(path, dir.Path("MWS~1.TMP"));
}

TEST(ScratchNameTest, SkipsTakenNamesWithoutTouchingThem) {
  TempDir dir;
  testutil::WriteFile(dir.Path("MWS.TMP"), "someone else's");
  // An exclusive create reports EEXIST for a directory as well as for a file, so this name must be
  // passed over too.
  ASSERT_EQ(mkdir(dir.Path("MWS~1.TMP").c_str(), 0700), 0);
  std::string path;
  ASSERT_TRUE(ReserveUniqueName(dir.path(), "mws.tmp", true, &path).ok());
  EXPECT_EQ(path, dir.Path("MWS~2.TMP"));
  EXPECT_EQ(testutil::ReadFile(dir.Path("MWS.TMP")), "someone else's");
}

TEST(ScratchNameTest, FailsWithTheErrorOfTheDirectory) {
  TempDir dir;
  std::string path;
  EXPECT_EQ(ReserveUniqueName(dir.Path("missing"), "mws.tmp", true, &path).code, ENOENT);
  testutil::WriteFile(dir.Path("file"), "");
  EXPECT_EQ(ReserveUniqueName(dir.Path("file"), "mws.tmp", true, &path).code, ENOTDIR);
  // The directory has 256 characters; a slash and "MWS.TMP" bring the path to 264, past the limit
  // of 260. The length is checked before open, so the directory need not exist.
  const std::string deep = "/" + std::string(kPathBufferSize - 5, 'd');
  EXPECT_EQ(ReserveUniqueName(deep, "mws.tmp", true, &path).code, ENAMETOOLONG);
}

}  // namespace
}  // namespace vx
