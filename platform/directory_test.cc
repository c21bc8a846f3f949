/*
 * Checks listing and tree removal on real folders inside a TempDir. The removal test puts links to
 * an outside folder and file into the tree, then checks that the linked file survives.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(ListDirectoryTest, SortedWithHiddenNames) {
  TempDir dir;
  WriteWholeFile(dir.File("b"), "");
  WriteWholeFile(dir.File(".a"), "");
  fs::create_directory(dir.File("C"));
  // Byte order puts "." (0x2E) before "C" (0x43) and "b" (0x62), whatever the locale.
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{".a", "C", "b"}));
  EXPECT_EQ(ListDirectory(dir.File("b")), std::nullopt);
  EXPECT_EQ(ListDirectory(dir.File("missing")), std::nullopt);
}

TEST(RemoveTreeTest, RemovesTreesButNeverFollowsLinks) {
  TempDir dir;
  fs::create_directories(dir.File("tree/a/b"));
  fs::create_directories(dir.File("outside"));
  WriteWholeFile(dir.File("outside/keep"), "k");
  WriteWholeFile(dir.File("tree/a/b/file"), "f");
  fs::create_directory_symlink(dir.File("outside"), dir.File("tree/a/dir-link"));
  fs::create_symlink(dir.File("outside/keep"), dir.File("tree/file-link"));

  std::string error;
  EXPECT_TRUE(RemoveTree(dir.File("tree"), &error)) << error;
  EXPECT_FALSE(fs::exists(dir.File("tree")));
  EXPECT_EQ(ReadWholeFile(dir.File("outside/keep")), "k");

  // The tree is gone by now, so a second removal must fail and name it.
  EXPECT_FALSE(RemoveTree(dir.File("tree"), &error));
  EXPECT_NE(error.find("tree"), std::string::npos);
  // A last component of ".." is refused before anything is opened, so the folder's contents must
  // still be there.
  EXPECT_FALSE(RemoveTree(dir.File("outside/.."), &error));
  EXPECT_TRUE(fs::exists(dir.File("outside/keep")));
}

}  // namespace
}  // namespace vx
