/*
 * Exercises CopyFileBuffered on real files in a temporary folder: contents and block counts around
 * the block size, the newer-only decision, the exact time carried over, and the refusals. Every
 * test starts from a small source with a known packed date and no target. The refusal tests also
 * look at the files afterwards, since a false result alone would not show that nothing was harmed.
 */
#include "jobs/files/copy_file_buffered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "jobs/files/file_dates.h"
#include "platform/file_info.h"
#include "testing/fake_clock.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The i / 251 term shifts the sequence from block to block, so a repeated or swapped block is
// noticed. Byte 0 is 0, while byte 8192 is 32: its i * 7 part is a multiple of 256 and 8192 / 251
// gives 32.
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + i / 251);
  return text;
}

// The members are initialized in the order they are declared, so dir_ must stand before the two
// paths made from it. The constructor body runs after all of them.
class CopyFileBufferedTest : public ::testing::Test {
 protected:
  CopyFileBufferedTest() {
    WriteWholeFile(source_, "source contents");
    SetFileDate(source_, kSourceDate);
  }
  // An even second, because packed dates count in steps of two seconds and an odd one would not
  // read back the same.
  const uint32_t kSourceDate = PackFileDate(At(2002, 4, 14, 10, 5, 30));
  TempDir dir_;
  std::string source_ = dir_.File("source.dat");
  std::string target_ = dir_.File("target.dat");
};

TEST_F(CopyFileBufferedTest, CopiesEveryBlockAndTheDate) {
  const size_t sizes[] = {0, 1, 8191, 8192, 8193, 3 * 8192 + 5, 4 * 8192};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string contents = Pattern(size);
    WriteWholeFile(source_, contents);
    SetFileDate(source_, kSourceDate);
    // Counts the calls made before each block: 8191 bytes take 1, 8192 take 2, and 3 * 8192 + 5
    // take 4.
    int blocks = 0;
    ASSERT_TRUE(CopyFileBuffered(source_, target_, false, [&blocks] { ++blocks; }));
    EXPECT_EQ(ReadWholeFile(target_), contents);
    EXPECT_EQ(GetFileDate(target_), kSourceDate);
    // A file of whole blocks takes one more, empty, read to see its end.
    EXPECT_EQ(blocks, static_cast<int>(size / 8192 + 1));
  }
}

TEST_F(CopyFileBufferedTest, ShorterSourceTruncatesAnExistingTarget) {
  // Longer than the 15 bytes of the source, so a target that was not emptied would keep a tail of
  // x.
  WriteWholeFile(target_, std::string(20000, 'x'));
  ASSERT_TRUE(CopyFileBuffered(source_, target_, false));
  EXPECT_EQ(ReadWholeFile(target_), "source contents");
}

TEST_F(CopyFileBufferedTest, NewerOnly) {
  struct Case {
    const char* what;
    bool target_exists;
    LocalDateTime target_date;
    bool expected;
  } cases[] = {
      {"no target", false, {}, true},
      {"older target", true, At(2002, 4, 14, 10, 5, 28), true},
      {"same date", true, At(2002, 4, 14, 10, 5, 30), false},
      // One second later is the same packed date.
      {"same packed date", true, At(2002, 4, 14, 10, 5, 31), false},
      {"newer target", true, At(2002, 4, 15), false},
      // Packed dates from 2044 on are negative as signed numbers.
      {"target from 2050", true, At(2050, 1, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left behind; removing a missing file is no error.
    fs::remove(target_);
    if (c.target_exists) {
      WriteWholeFile(target_, "old target");
      ASSERT_TRUE(SetFileDate(target_, PackFileDate(c.target_date)));
    }
    EXPECT_EQ(CopyFileBuffered(source_, target_, true), c.expected);
    if (c.expected) {
      EXPECT_EQ(ReadWholeFile(target_), "source contents");
    } else {
      EXPECT_EQ(ReadWholeFile(target_), "old target");
      EXPECT_EQ(GetFileDate(target_), PackFileDate(c.target_date));
    }
  }
  // A source from 2050 is newer than a target from 2002.
  ASSERT_TRUE(SetFileDate(target_, kSourceDate));
  // 2050 is 70 years after 1980, which sets the top bit of the packed date. A signed comparison
  // would put it before 2002 and refuse this copy.
  ASSERT_TRUE(SetFileDate(source_, PackFileDate(At(2050, 1, 1))));
  EXPECT_TRUE(CopyFileBuffered(source_, target_, true));
}

TEST_F(CopyFileBufferedTest, KeepsTheSourcesExactTime) {
  // Adds a fraction of a second, which a time restored from a packed date would lose.
  fs::last_write_time(source_,
                      fs::last_write_time(source_) + std::chrono::nanoseconds(1'234'567'891));
  int64_t exact = StatFile(source_)->modified_ns;
  ASSERT_TRUE(CopyFileBuffered(source_, target_, false));
  EXPECT_EQ(StatFile(target_)->modified_ns, exact);
}

TEST_F(CopyFileBufferedTest, FailuresWriteNothing) {
  EXPECT_FALSE(CopyFileBuffered(dir_.File("missing"), target_, false));
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_FALSE(CopyFileBuffered(dir_.path(), target_, false)) << "a folder is no source";
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_FALSE(CopyFileBuffered(source_, dir_.File("no-folder/target"), false));
  // Comes last, as the checks above need the target path to be free.
  fs::create_directory(target_);
  EXPECT_FALSE(CopyFileBuffered(source_, target_, false)) << "a folder is no target";
}

// The hard link shares the source's inode and the soft link leads to it, so emptying any of the
// three paths would destroy the source. The source is read again after each attempt.
TEST_F(CopyFileBufferedTest, NeverEmptiesTheSourceItself) {
  fs::create_hard_link(source_, dir_.File("hard-link"));
  fs::create_symlink(source_, dir_.File("soft-link"));
  for (const std::string& target : {source_, dir_.File("hard-link"), dir_.File("soft-link")}) {
    EXPECT_FALSE(CopyFileBuffered(source_, target, false)) << target;
    EXPECT_EQ(ReadWholeFile(source_), "source contents") << target;
  }
}

}  // namespace
}  // namespace vx
