/*
 * Checks ReadLastLines on real files in a temporary folder: the line limit, the byte bound, and
 * the paths that must give an empty list.
 */
#include "platform/file_tail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FileTailTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    std::string path = dir_.File("out.log");
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the test reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  TempDir dir_;
};

TEST_F(FileTailTest, KeepsTheLastLines) {
  std::string path = Write("one\ntwo\r\nthree\nfour");
  EXPECT_THAT(ReadLastLines(path, 2, 1024), ElementsAre("three", "four"));
  EXPECT_THAT(ReadLastLines(path, 10, 1024), ElementsAre("one", "two", "three", "four"));
}

TEST_F(FileTailTest, TheByteBoundDropsTheLineItCuts) {
  std::string path = Write("first line\nsecond\nthird\n");
  // The text has 24 bytes, so 15 of them start at offset 9, on the final "e" of "first line"; that
  // remnant is dropped.
  EXPECT_THAT(ReadLastLines(path, 10, 15), ElementsAre("second", "third"));
  // One long line and nothing after it: its end is all there is to show.
  EXPECT_THAT(ReadLastLines(Write("abcdefghij"), 10, 4), ElementsAre("ghij"));
}

TEST_F(FileTailTest, MissingFileAndSymbolicLinkGiveNothing) {
  EXPECT_THAT(ReadLastLines(dir_.File("none.log"), 10, 1024), IsEmpty());
  std::string path = Write("secret\n");
  // The target exists and is readable, so only the link itself can make the result empty.
  ASSERT_EQ(symlink(path.c_str(), dir_.File("link.log").c_str()), 0);
  EXPECT_THAT(ReadLastLines(dir_.File("link.log"), 10, 1024), IsEmpty());
}

}  // namespace
}  // namespace vx
