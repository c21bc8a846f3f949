/*
 * Checks deletion on a small folder tree that is built anew for each test. Most checks compare the
 * tree left behind with the expected one, so an entry deleted by mistake shows up as well as one
 * left over. The recycle bin tests also read the trash folder, with a fixed clock to make its
 * records predictable.
 */
#include "jobs/files/shell_delete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/fake_clock.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The names are picked apart by the patterns below: "sub.log" is a folder that fits "*.log",
// "README" has no dot, and "ab.txt" is one character too long for "?.txt".
void MakeTree(const std::string& root) {
  fs::create_directories(root + "/sub.log/deeper");
  WriteWholeFile(root + "/a.log", "a");
  WriteWholeFile(root + "/b.log", "b");
  WriteWholeFile(root + "/c.txt", "c");
  WriteWholeFile(root + "/ab.txt", "ab");
  WriteWholeFile(root + "/.hidden", "h");
  WriteWholeFile(root + "/README", "r");
  WriteWholeFile(root + "/sub.log/deeper/x", "x");
}

class ShellDeleteTest : public ::testing::Test {
 protected:
  ShellDeleteTest() { MakeTree(dir_.File("work")); }
  std::string Work(const std::string& name) const { return dir_.File("work/" + name); }

  // The order matters: trash_ is built from dir_ and the address of clock_, so both must come
  // first.
  TempDir dir_;
  FakeClock clock_{At(2002, 4, 14, 10, 5, 30)};
  // Tests never reach a real trash: the home trash sits in the test folder, and the
  // file-system fallback points at a path that cannot become a folder.
  Trash trash_{dir_.File("trash"), &clock_,
               [this](const std::string&) { return dir_.File("no-such/top"); }};
};

TEST_F(ShellDeleteTest, DeletesForGood) {
  const std::vector<std::string> all = TreeOf(dir_.File("work"));
  // Paths are relative to the work folder. "*.*" takes the whole tree, names without a dot
  // included, and a folder that matches takes its contents along.
  struct Case {
    const char* path;
    bool expected;
    std::vector<std::string> removed;
  } cases[] = {
      {"c.txt", true, {"c.txt"}},
      {"sub.log", true, {"sub.log", "sub.log/deeper", "sub.log/deeper/x"}},
      {"sub.log/", true, {"sub.log", "sub.log/deeper", "sub.log/deeper/x"}},
      {"*.log", true, {"a.log", "b.log", "sub.log", "sub.log/deeper", "sub.log/deeper/x"}},
      {"?.txt", true, {"c.txt"}},
      {"*.*", true, all},
      {"*.zip", false, {}},
      {"missing.txt", false, {}},
      {"sub*/deeper", false, {}},  // wildcards only in the last component
      {".", false, {}},
      {"..", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case starts from the full tree, whatever the one before it deleted.
    fs::remove_all(dir_.File("work"));
    MakeTree(dir_.File("work"));

    EXPECT_EQ(ShellDeleteFiles(Work(c.path), false, trash_), c.expected);
    std::vector<std::string> expected_left;
    // set_difference needs both ranges sorted, so a new case has to list its removed paths in the
    // order TreeOf gives them.
    std::set_difference(all.begin(), all.end(), c.removed.begin(), c.removed.end(),
                        std::back_inserter(expected_left));
    EXPECT_EQ(TreeOf(dir_.File("work")), expected_left);
    EXPECT_FALSE(fs::exists(dir_.File("trash/files")) && !fs::is_empty(dir_.File("trash/files")));
  }
}

TEST_F(ShellDeleteTest, NeverDeletesRootOrNothing) {
  EXPECT_FALSE(ShellDeleteFiles("", false, trash_));
  EXPECT_FALSE(ShellDeleteFiles("/", false, trash_));
  // Recycling is on here: the root is refused before the choice between trash and deletion is
  // made.
  EXPECT_FALSE(ShellDeleteFiles("//", true, trash_));
}

TEST_F(ShellDeleteTest, RemovesLinksNotTheirTargets) {
  fs::create_directory(dir_.File("outside"));
  WriteWholeFile(dir_.File("outside/keep"), "k");
  fs::create_directory_symlink(dir_.File("outside"), Work("link"));
  // The pattern reaches the link through the folder listing. Following it would empty the outside
  // folder.
  EXPECT_TRUE(ShellDeleteFiles(Work("li*"), false, trash_));
  // symlink_status looks at the link itself; a plain exists would follow it and also report false
  // for a link whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Work("link"))));
  EXPECT_EQ(ReadWholeFile(dir_.File("outside/keep")), "k");
}

TEST_F(ShellDeleteTest, RecycleBinKeepsEverythingRestorable) {
  ASSERT_TRUE(ShellDeleteFiles(Work("*.log"), true, trash_));
  EXPECT_EQ(TreeOf(dir_.File("work")),
            (std::vector<std::string>{".hidden", "README", "ab.txt", "c.txt"}));
  EXPECT_EQ(ReadWholeFile(dir_.File("trash/files/a.log")), "a");
  EXPECT_EQ(ReadWholeFile(dir_.File("trash/files/sub.log/deeper/x")), "x");
  // The trash record holds the resolved path, which differs from the test's own when the temporary
  // folder is reached through a link.
  std::string real_work = fs::canonical(dir_.File("work")).string();
  EXPECT_EQ(ReadWholeFile(dir_.File("trash/info/a.log.trashinfo")),
            "[Trash Info]\nPath=" + real_work + "/a.log\nDeletionDate=2002-04-14T10:05:30\n");

  // A second item of the same name gets a new name in the trash; the first stays.
  WriteWholeFile(Work("a.log"), "second");
  ASSERT_TRUE(ShellDeleteFiles(Work("a.log"), true, trash_));
  EXPECT_EQ(ReadWholeFile(dir_.File("trash/files/a.log")), "a");
  EXPECT_EQ(ReadWholeFile(dir_.File("trash/files/a.log.2")), "second");
  EXPECT_TRUE(fs::exists(dir_.File("trash/info/a.log.2.trashinfo")));
}

TEST_F(ShellDeleteTest, ItemThatCannotBeTrashedIsNotDestroyed) {
  WriteWholeFile(dir_.File("not-a-folder"), "");
  // Both places for a trash lie at or below a regular file, so no trash folder can be made in
  // either.
  Trash unusable(dir_.File("not-a-folder/Trash"), &clock_,
                 [this](const std::string&) { return dir_.File("not-a-folder"); });
  EXPECT_FALSE(ShellDeleteFiles(Work("c.txt"), true, unusable));
  EXPECT_FALSE(ShellDeleteFiles(Work("sub.log"), true, unusable));
  EXPECT_EQ(ReadWholeFile(Work("c.txt")), "c");
  EXPECT_EQ(ReadWholeFile(Work("sub.log/deeper/x")), "x");
}

TEST_F(ShellDeleteTest, PartialFailureIsReported) {
  // The trash folder itself cannot go into the trash; the other match still does.
  fs::create_directory(Work("trash-like"));
  // The trash lies inside "trash-like", one of the two entries that "trash-*" matches, and a
  // folder cannot be moved into itself.
  Trash inside(Work("trash-like/Trash"), &clock_,
               [this](const std::string&) { return dir_.File("no-such/top"); });
  WriteWholeFile(Work("trash-note"), "n");
  EXPECT_FALSE(ShellDeleteFiles(Work("trash-*"), true, inside));
  EXPECT_TRUE(fs::exists(Work("trash-like")));
  // The failure of one entry does not stop the pass: trash-note is still moved, although the call
  // returns false.
  EXPECT_FALSE(fs::exists(Work("trash-note")));
  EXPECT_EQ(ReadWholeFile(Work("trash-like/Trash/files/trash-note")), "n");
}

}  // namespace
}  // namespace vx
