/*
 * Runs the trash code on real files in temporary folders, with a fixed clock so that the info
 * files can be compared word for word. The Trash tests pass their own top directory finder, which
 * keeps them away from the trash of a real file system. The other tests call TopDirTrash and
 * MountTopDir directly, and compare with what the file system itself reports.
 */
#include "platform/trash.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/fake_clock.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::string Uid() { return std::to_string(geteuid()); }

// A failed stat fails the test but does not end it; the device is then 0.
dev_t DeviceOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_dev;
}

TEST(TrashTest, HomeTrashRecordsTheOriginalPath) {
  TempDir dir;
  FakeClock clock(At(2002, 4, 14, 22, 1, 2));
  // Should the home trash be refused, nothing can be created under a missing folder, so the move
  // fails instead of landing elsewhere.
  Trash trash(dir.File("share/Trash"), &clock, [](const std::string&) { return "/no-such"; });
  fs::create_directory(dir.File("my folder"));
  // The name has a space, a "#" and two-byte letters, which must be kept in files/ and escaped in
  // Path=.
  WriteWholeFile(dir.File("my folder/r\xC3\xA9sum\xC3\xA9 #1.txt"), "cv");

  std::string error;
  ASSERT_TRUE(trash.MoveToTrash(dir.File("my folder/r\xC3\xA9sum\xC3\xA9 #1.txt"), &error))
      << error;
  EXPECT_EQ(ReadWholeFile(dir.File("share/Trash/files/r\xC3\xA9sum\xC3\xA9 #1.txt")), "cv");
  // MoveToTrash resolves the parent folder, so the expected path must be free of links too.
  std::string real_dir = fs::canonical(dir.path()).string();
  EXPECT_EQ(ReadWholeFile(dir.File("share/Trash/info/r\xC3\xA9sum\xC3\xA9 #1.txt.trashinfo")),
            "[Trash Info]\nPath=" + real_dir +
                "/my%20folder/r%C3%A9sum%C3%A9%20%231.txt\nDeletionDate=2002-04-14T22:01:02\n");
  EXPECT_EQ(fs::status(dir.File("share/Trash")).permissions() & fs::perms::all,
            fs::perms::owner_all);

  EXPECT_FALSE(trash.MoveToTrash(dir.File("my folder/gone"), &error));
  EXPECT_FALSE(error.empty());
}

TEST(TrashTest, OtherFileSystemUsesItsTopDirectory) {
  // The home trash goes to /dev/shm so that the test folder counts as another file system.
  char shm_pattern[] = "/dev/shm/vx-trash-test.XXXXXX";
  if (mkdtemp(shm_pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
  std::string shm = shm_pattern;
  TempDir dir;
  if (DeviceOf(shm) == DeviceOf(dir.path())) {
    // GTEST_SKIP returns from the test, so the folder must be removed before it.
    fs::remove_all(shm);
    GTEST_SKIP() << "test folder and /dev/shm share a file system";
  }
  // Must be canonical: the recorded path is relative only when the resolved item path begins with
  // this text. The finder holds a reference to it, so it has to outlive `trash`.
  std::string top = fs::canonical(dir.path()).string();
  FakeClock clock(At(2002, 4, 14, 10, 5, 30));
  Trash trash(shm + "/Trash", &clock, [&top](const std::string&) { return top; });
  fs::create_directories(dir.File("data/old"));
  WriteWholeFile(dir.File("data/old/x"), "x");

  std::string error;
  EXPECT_TRUE(trash.MoveToTrash(dir.File("data/old"), &error)) << error;
  std::string own = top + "/.Trash-" + Uid();
  EXPECT_EQ(ReadWholeFile(own + "/files/old/x"), "x");
  EXPECT_EQ(ReadWholeFile(own + "/info/old.trashinfo"),
            "[Trash Info]\nPath=data/old\nDeletionDate=2002-04-14T10:05:30\n");
  EXPECT_FALSE(fs::exists(shm + "/Trash/files/old"));
  fs::remove_all(shm);
}

// Calls TopDirTrash on one folder in three states: without .Trash, with one open to all, and with
// the sticky bit added. The last call must choose .Trash/$uid although .Trash-$uid exists from the
// first.
TEST(TopDirTrashTest, PicksTheAdministratorsTrashOnlyWhenSafe) {
  TempDir dir;
  std::string error;
  std::optional<std::string> trash = TopDirTrash(dir.path(), &error);
  EXPECT_EQ(trash, dir.File(".Trash-" + Uid())) << error;
  EXPECT_EQ(fs::status(*trash).permissions() & fs::perms::all, fs::perms::owner_all);

  // A .Trash without the sticky bit could let others tamper with the items: not used.
  fs::create_directory(dir.File(".Trash"));
  fs::permissions(dir.File(".Trash"), fs::perms::all);
  EXPECT_EQ(TopDirTrash(dir.path(), &error), dir.File(".Trash-" + Uid()));

  fs::permissions(dir.File(".Trash"), fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(TopDirTrash(dir.path(), &error), dir.File(".Trash/" + Uid()));
  EXPECT_TRUE(fs::is_directory(dir.File(".Trash/" + Uid())));
}

TEST(TopDirTrashTest, RefusesLinks) {
  TempDir dir;
  fs::create_directory(dir.File("elsewhere"));
  fs::create_directory_symlink(dir.File("elsewhere"), dir.File(".Trash-" + Uid()));
  std::string error;
  // mkdir finds the name taken, which alone is no error; the refusal comes from the lstat check,
  // which sees a link rather than a folder.
  EXPECT_EQ(TopDirTrash(dir.path(), &error), std::nullopt);
  EXPECT_FALSE(error.empty());
}

TEST(MountTopDirTest, StopsAtTheFileSystemBoundary) {
  TempDir dir;
  fs::create_directories(dir.File("a/b"));
  std::string top = MountTopDir(dir.File("a/b"));
  std::string real = fs::canonical(dir.File("a/b")).string();
  // With "/" as the top, adding a slash would give "//", which no real path begins with.
  ASSERT_TRUE(real.starts_with(top == "/" ? "/" : top + "/")) << top;
  EXPECT_EQ(DeviceOf(top), DeviceOf(real));
  // A parent on another device proves that the climb did not stop too early. The root has no
  // parent to compare.
  if (top != "/") {
    EXPECT_NE(DeviceOf(fs::path(top).parent_path().string()), DeviceOf(top));
  }
}

}  // namespace
}  // namespace vx
