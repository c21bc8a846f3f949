/*
 * Starts real programs through RunWithInput to check an exit status that is passed on, a child
 * that ignores its input and a program that does not exist.
 */
#include "platform/run_with_input.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testing/temp_dir.h"

namespace vx {
namespace {

TEST(RunWithInputTest, ProgramReadsTheInputAndReportsItsExit) {
  TempDir dir;
  std::string out = dir.File("out");
  InputRunResult copied = RunWithInput({"sh", "-c", "cat > " + out + "; exit 3"}, "a b\nc");
  EXPECT_TRUE(copied.started);
  EXPECT_EQ(copied.exit_code, 3);
  EXPECT_EQ(ReadWholeFile(out), "a b\nc");
}

TEST(RunWithInputTest, ProgramThatStopsReadingDoesNotHarmTheCaller) {
  // 1 << 20 bytes are more than a default socket buffer holds, so sending cannot complete and has
  // to end with an error when the child exits.
  InputRunResult result = RunWithInput({"true"}, std::string(1 << 20, 'x'));
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 0);
}

TEST(RunWithInputTest, MissingProgramIsNotStarted) {
  InputRunResult result = RunWithInput({"/nonexistent/sendmail", "-t"}, "x");
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error_code, ENOENT);
}

}  // namespace
}  // namespace vx
