/*
 * Runs the staging code on real temporary folders and checks what is left on disk after a commit
 * and after a drop. TreeOf lists the whole folder, so a forgotten temporary file would fail the
 * comparison as surely as wrong contents.
 */
#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(StagedFileTest, ALinkPlantedAtTheFinalNameIsReplacedNeverWrittenThrough) {
  TempDir dir;
  WriteWholeFile(dir.File("victim"), "root only");
  fs::create_symlink(dir.File("victim"), dir.File("up.txt"));
  std::string error;
  std::optional<StagedFile> file = StagedFile::Create(dir.File("up.txt"), &error);
  ASSERT_TRUE(file) << error;
  ASSERT_TRUE(file->Write("new", 3, &error)) << error;
  ASSERT_TRUE(file->Commit(&error)) << error;
  EXPECT_EQ(ReadWholeFile(dir.File("victim")), "root only");
  EXPECT_FALSE(fs::is_symlink(dir.File("up.txt")));
  EXPECT_EQ(ReadWholeFile(dir.File("up.txt")), "new");
  // Two entries only: the rename used up the temporary name.
  EXPECT_EQ(TreeOf(dir.path()), (std::vector<std::string>{"up.txt", "victim"}));
}

TEST(StagedFileTest, AnUncommittedFileLeavesNothingAndTheFinalNameUntouched) {
  TempDir dir;
  WriteWholeFile(dir.File("kept"), "old");
  {
    // The inner scope ends without Commit, so the destructor has run before the folder is checked.
    std::string error;
    std::optional<StagedFile> file = StagedFile::Create(dir.File("kept"), &error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->Write("part", 4, &error));
  }
  EXPECT_EQ(TreeOf(dir.path()), std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadWholeFile(dir.File("kept")), "old");
}

TEST(StagedFileTest, TemporaryNamesCannotBeGuessed) {
  std::string first = UnguessableTemporaryName();
  std::string second = UnguessableTemporaryName();
  EXPECT_EQ(first.size(), std::string(".vxpart-").size() + 16);
  EXPECT_TRUE(first.starts_with(".vxpart-"));
  // Two equal 64-bit random names are possible in principle, but far too unlikely to upset the
  // test.
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace vx
