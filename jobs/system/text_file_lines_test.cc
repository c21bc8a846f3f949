/*
 * Checks line splitting on real files in a temporary folder, along with the empty, missing and
 * folder cases.
 */
#include "jobs/system/text_file_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::ElementsAre;

TEST(TextFileLinesTest, EveryLineEndCountsOnce) {
  TempDir dir;
  // The CR LF after "four" is followed by another, so exactly one empty line stands before "last".
  WriteWholeFile(dir.File("a.txt"), "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  EXPECT_THAT(*ReadTextFileLines(dir.File("a.txt")),
              ElementsAre("one", "two", "three", "four", "", "last"));
  WriteWholeFile(dir.File("empty.txt"), "");
  EXPECT_TRUE(ReadTextFileLines(dir.File("empty.txt"))->empty());
  EXPECT_FALSE(ReadTextFileLines(dir.File("missing.txt")));
  EXPECT_FALSE(ReadTextFileLines(dir.path())) << "a folder is not a text file";
}

}  // namespace
}  // namespace vx
