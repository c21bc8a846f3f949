#include "platform/output_trim.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace vx {
namespace {

std::string Lines(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(OutputTrimTest, KeepsTheEndFromALineStartAfterALineThatSaysHowMuchWasCut) {
  const struct {
    const char* what;
    std::string contents;
    int64_t cap;
    int64_t cut;
    std::string after;
  } kCases[] = {
      {"a file within the cap stays as it is", Lines(0, 3), 100, 0, Lines(0, 3)},
      {"a file at the cap stays as it is", "12345", 5, 0, "12345"},
      // Lines 0-9 are 7 bytes each, 10-99 8 bytes: 70 + 720 = 790 bytes. The
      // cut line is 44 bytes long, so 16 bytes of a 60 byte cap are left:
      // lines 98 and 99, which begin right after a line's end.
      {"the newest lines stay, from the first whole one", Lines(0, 100), 60, 774,
       OutputCutLine(774) + Lines(98, 2)},
      {"one long line is kept from its middle", std::string(200, 'x'), 60, 184,
       OutputCutLine(184) + std::string(16, 'x')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteWholeFile(dir.File("1.log"), c.contents);
    std::string error;
    EXPECT_EQ(TrimOutputFile(dir.File("1.log"), c.cap, &error), c.cut) << error;
    EXPECT_EQ(ReadWholeFile(dir.File("1.log")), c.after);
  }
}

TEST(OutputTrimTest, CutsAddUpAndAWriterKeepsAppendingToTheSameFile) {
  TempDir dir;
  std::string path = dir.File("1.log");
  // The program's end of the file, as the launcher hands it over.
  int writer = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(writer, 0);
  std::string first = Lines(100, 50);  // 50 lines of 9 bytes
  ASSERT_EQ(write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  std::string error;
  int64_t cut = TrimOutputFile(path, 100, &error);
  ASSERT_GT(cut, 0) << error;
  std::string more = Lines(150, 50);
  ASSERT_EQ(write(writer, more.data(), more.size()), static_cast<ssize_t>(more.size()));
  close(writer);
  // The writer's lines land after what was kept, not at its old offset.
  std::string now = ReadWholeFile(path);
  EXPECT_EQ(now.substr(now.size() - more.size()), more);
  EXPECT_EQ(now.find('\0'), std::string::npos);

  int64_t cut_again = TrimOutputFile(path, 100, &error);
  ASSERT_GT(cut_again, 0);
  std::string after = ReadWholeFile(path);
  EXPECT_EQ(after.rfind(OutputCutLine(cut + cut_again), 0), 0u) << after;
  EXPECT_EQ(after.substr(after.size() - 18), Lines(198, 2));
  // Every byte is either kept or counted as cut.
  EXPECT_EQ(after.size() - OutputCutLine(cut + cut_again).size() + cut + cut_again,
            first.size() + more.size());
}

TEST(OutputTrimTest, AMissingFileOrALinkIsAnError) {
  TempDir dir;
  std::string error;
  EXPECT_EQ(TrimOutputFile(dir.File("none.log"), 10, &error), -1);
  EXPECT_NE(error.find("none.log"), std::string::npos);
  WriteWholeFile(dir.File("target"), std::string(100, 'x'));
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File("link.log").c_str()), 0);
  EXPECT_EQ(TrimOutputFile(dir.File("link.log"), 10, &error), -1);
  EXPECT_EQ(ReadWholeFile(dir.File("target")), std::string(100, 'x'));
}

}  // namespace
}  // namespace vx
