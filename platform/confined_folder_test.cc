/*
 * Tests writes, lookups and links in a real temporary directory with two sibling folders, base and
 * outside. Only base is opened as the confined folder; outside is where planted links point, so
 * anything changed there shows an escape. Files go through the Write helper, which runs the whole
 * path from CreateFile to Commit, and the results are checked with std::filesystem, independently
 * of the class under test.
 */
#include "platform/confined_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A fixed time far in the past, so a file that merely kept its time of writing cannot pass.
constexpr int64_t kApril2002 = 1'018'778'730'000'000'000;  // 2002-04-14 10:05:30 UTC

class ConfinedFolderTest : public ::testing::Test {
 protected:
  ConfinedFolderTest() {
    fs::create_directories(dir_.File("base"));
    fs::create_directories(dir_.File("outside"));
    std::string error;
    // ConfinedFolder has no public constructor but the move, so the optional is filled from what
    // Open returns.
    folder_.emplace(*ConfinedFolder::Open(dir_.File("base"), &error));
  }
  bool Write(const std::vector<std::string>& place, const std::string& data,
             std::optional<uint32_t> mode = std::nullopt) {
    std::optional<StagedFile> file = folder_->CreateFile(place, &error_);
    // The time is set after the data, because writing would move it again, and before Commit, so
    // the file appears under its name complete. A step that fails skips the rest, and the file is
    // dropped without a commit.
    return file && file->Write(data.data(), data.size(), &error_) &&
           (!mode || file->file().SetMode(*mode)) && file->file().SetModified(kApril2002) &&
           file->Commit(&error_);
  }
  bool OutsideIsEmpty() { return fs::is_empty(dir_.File("outside")); }

  // Declared before folder_, so it is destroyed after it and the descriptor is closed before the
  // directory object goes.
  TempDir dir_;
  std::optional<ConfinedFolder> folder_;
  std::string error_;
};

TEST_F(ConfinedFolderTest, WritesFilesWithTheirFoldersModeAndTime) {
  ASSERT_TRUE(Write({"a", "b", "c.txt"}, "data", 0751)) << error_;
  std::string path = dir_.File("base/a/b/c.txt");
  EXPECT_EQ(ReadWholeFile(path), "data");
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0751));
  std::optional<FileInfo> info = folder_->Find({"a", "b", "c.txt"});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, FileKind::kRegular);
  EXPECT_EQ(info->modified_ns, kApril2002);
  EXPECT_EQ(fs::directory_iterator(dir_.File("base/a/b"))->path().filename(), "c.txt")
      << "no temporary file is left";
}

// The inner block ends the staged file's life before the folder is checked.
TEST_F(ConfinedFolderTest, AFileDroppedBeforeCommitLeavesNothing) {
  {
    std::optional<StagedFile> file = folder_->CreateFile({"x"}, &error_);
    ASSERT_TRUE(file) << error_;
    ASSERT_TRUE(file->Write("part", 4, &error_));
  }
  EXPECT_TRUE(fs::is_empty(dir_.File("base")));
}

TEST_F(ConfinedFolderTest, NeverFollowsALinkOnTheWay) {
  fs::create_directory_symlink(dir_.File("outside"), dir_.File("base/planted"));
  // Each of these calls has to pass through the link as a folder on the way, so all of them must
  // fail, with the link named in the message.
  EXPECT_FALSE(Write({"planted", "evil"}, "x"));
  EXPECT_NE(error_.find("planted: is a symbolic link"), std::string::npos) << error_;
  EXPECT_FALSE(folder_->MakeFolders({"planted", "sub"}, &error_));
  EXPECT_FALSE(folder_->MakeLink({"planted", "l"}, "x", &error_));
  EXPECT_FALSE(folder_->Find({"planted", "evil"}));
  EXPECT_TRUE(OutsideIsEmpty());
}

TEST_F(ConfinedFolderTest, ReplacesALinkInsteadOfWritingThroughIt) {
  WriteWholeFile(dir_.File("outside/target"), "keep");
  fs::create_symlink(dir_.File("outside/target"), dir_.File("base/f"));
  // The link's target exists, so a lookup that followed it would report a regular file instead.
  ASSERT_EQ(folder_->Find({"f"})->kind, FileKind::kSymlink);
  ASSERT_TRUE(Write({"f"}, "new")) << error_;
  EXPECT_FALSE(fs::is_symlink(dir_.File("base/f")));
  EXPECT_EQ(ReadWholeFile(dir_.File("base/f")), "new");
  EXPECT_EQ(ReadWholeFile(dir_.File("outside/target")), "keep");
}

TEST_F(ConfinedFolderTest, LinksAndFoldersReplaceOnlyWhatTheyMay) {
  ASSERT_TRUE(folder_->MakeLink({"sub", "l"}, "../x", &error_)) << error_;
  EXPECT_EQ(fs::read_symlink(dir_.File("base/sub/l")), "../x");
  ASSERT_TRUE(folder_->MakeLink({"sub", "l"}, "y", &error_)) << error_;
  EXPECT_EQ(fs::read_symlink(dir_.File("base/sub/l")), "y");
  EXPECT_TRUE(folder_->MakeFolders({"sub", "d"}, &error_)) << error_;
  EXPECT_TRUE(folder_->MakeFolders({"sub", "d"}, &error_)) << "an existing folder is fine";
  // Makes the folder non-empty, so its survival matters in the check that follows.
  WriteWholeFile(dir_.File("base/sub/d/inner"), "");
  EXPECT_FALSE(Write({"sub", "d"}, "x")) << "a file never replaces a folder";
  EXPECT_TRUE(fs::is_directory(dir_.File("base/sub/d")));
  // The name exists but is a link, so finding it taken must not count as success.
  EXPECT_FALSE(folder_->MakeFolders({"sub", "l"}, &error_)) << "nor a folder a link";
}

}  // namespace
}  // namespace vx
