/*
 * Checks ReadRunOutput against real files in a temporary folder: following by offset, the restart
 * after a cut, and a slice longer than one read block.
 */
#include "logs/run_output_read.h"

#include <gtest/gtest.h>

#include "platform/replace_file.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

TEST(RunOutputReadTest, PiecesFollowTheFileAndStartAgainWhenItWasCutAtTheFront) {
  TempDir dir;
  std::string path = dir.File("7.log");
  EXPECT_EQ(ReadRunOutput(path, 0, 100).data, "");
  ASSERT_TRUE(ReplaceFileContents(path, "first line\nsecond"));

  RunOutputPiece head = ReadRunOutput(path, 0, 6);
  EXPECT_EQ(head.data, "first ");
  EXPECT_EQ(head.next, 6);
  EXPECT_EQ(head.size, 17);
  EXPECT_FALSE(head.restarted);
  RunOutputPiece rest = ReadRunOutput(path, head.next, 100);
  EXPECT_EQ(rest.data, "line\nsecond");
  EXPECT_EQ(rest.next, 17);
  // Offset 17 equals the length, so this is an empty piece at the end, not a restart.
  EXPECT_EQ(ReadRunOutput(path, rest.next, 100).data, "");

  // Cut to its cap: the reader is told, and reads from the cut line on.
  ASSERT_TRUE(ReplaceFileContents(path, "[cut]\nend\n"));
  // The new text has 10 bytes, fewer than the offset 17, which triggers the restart.
  RunOutputPiece again = ReadRunOutput(path, rest.next, 100);
  EXPECT_TRUE(again.restarted);
  EXPECT_EQ(again.data, "[cut]\nend\n");
  EXPECT_EQ(again.next, 10);
}

TEST(RunOutputReadTest, APieceLargerThanTheReadBufferComesWhole) {
  TempDir dir;
  std::string path = dir.File("1.log");
  std::string text(200'000, 'x');
  // The single y lands at index 50,000 of the slice, so blocks joined at the wrong place would
  // show.
  text[150'000] = 'y';
  ASSERT_TRUE(ReplaceFileContents(path, text));
  RunOutputPiece piece = ReadRunOutput(path, 100'000, 80'000);
  EXPECT_EQ(piece.data, text.substr(100'000, 80'000));
  EXPECT_EQ(piece.next, 180'000);
  EXPECT_EQ(piece.size, 200'000);
}

}  // namespace
}  // namespace vx
