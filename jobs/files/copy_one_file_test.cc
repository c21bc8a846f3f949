/*
 * Runs CopyOneFile on real files below a fixture's home folder and checks its result code, the
 * bytes left on disk and the debug log. The parameterized suite varies the block and file sizes
 * with the three flags off. The other suite keeps the block size at 4096 and sets the flags
 * through its Copy helper, which builds a new handler context for each call. GoogleTest makes a
 * new fixture object for each test, so names such as "src" and "dst" can be used again.
 */
#include "jobs/files/copy_one_file.h"

#include <signal.h>
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "jobs/files/file_dates.h"
#include "testing/handler_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The letter moves on by 7 per byte and by one more after each run of 251 bytes: index 0 gives
// "a", 1 gives "h", 251 gives "q" where the plain step would give "p". Because of the extra shift,
// data written one 4096-byte block off differs at every byte.
std::string Bytes(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return data;
}

struct BlockCase {
  const char* what;
  int32_t block_size;
  size_t file_size;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// BlockCase. Without it a failing case is printed as raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.what; }

class CopyOneFileBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CopyOneFileBlockTest, CopiesEveryByte) {
  const BlockCase& c = GetParam();
  HandlerFixture fixture;
  HandlerContext handler = fixture.Context();
  std::string data = Bytes(c.file_size);
  WriteWholeFile(fixture.home() + "/src", data);
  EXPECT_EQ(CopyOneFile(handler, fixture.home() + "/src", fixture.home() + "/dst", c.block_size,
                        false, false, false),
            CopyOneFileResult::kCopied);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both strings, which reach 3 MB
  // here.
  EXPECT_TRUE(ReadWholeFile(fixture.home() + "/dst") == data);
}

// The sizes aim at the end of the copy loop: 8192 is exactly two blocks, (3 << 20) + 7 is 768
// blocks and 7 bytes, and 1500007 is 1500 blocks of 1000 and 7 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyOneFileBlockTest,
    ::testing::Values(BlockCase{"block size 0 copies with the default", 0, 10000},
                      BlockCase{"a negative block size copies with the default", -5, 10000},
                      BlockCase{"one byte blocks", 1, 5000},
                      BlockCase{"an exact multiple of the block size", 4096, 8192},
                      BlockCase{"an empty file", 4096, 0},
                      BlockCase{"several runs of blocks", 4096, (3 << 20) + 7},
                      BlockCase{"an odd block size", 1000, 1500007}),
    NameFromWhat());

class CopyOneFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return fixture_.home() + "/" + name; }
  // Names are relative to the fixture's home folder. The flags are positional, so a call reads
  // keep date, delete source, newer only and then recycle.
  CopyOneFileResult Copy(const std::string& source, const std::string& target, bool keep_date,
                         bool delete_source, bool newer_only, bool recycle = false) {
    HandlerContext handler = fixture_.Context(recycle);
    return CopyOneFile(handler, Path(source), Path(target), 4096, keep_date, delete_source,
                       newer_only);
  }

  HandlerFixture fixture_;
};

TEST_F(CopyOneFileTest, NewerOnlyWithEqualDatesCopiesNothing) {
  WriteWholeFile(Path("src"), "new");
  ASSERT_EQ(Copy("src", "dst", true, false, false), CopyOneFileResult::kCopied);
  EXPECT_EQ(GetFileDate(Path("dst")), GetFileDate(Path("src")));
  WriteWholeFile(Path("dst"), "old");
  // Writing "old" changed the modification time, so the date is set back to make both files equal
  // again for the next copy.
  SetFileDate(Path("dst"), GetFileDate(Path("src")));

  // Equal dates count as not newer: the copy is refused, and the refusal is a failure, not a
  // skipped success.
  EXPECT_EQ(Copy("src", "dst", false, false, true), CopyOneFileResult::kFailed);
  EXPECT_EQ(ReadWholeFile(Path("dst")), "old");
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("<svc> () Debug: Copy Engine Exception. File: " + Path("src") +
                        " source -> target filedate older, copy aborted\r\n"));

  // An older target is replaced, and without keep date it carries the time of the copy.
  SetFileDate(Path("dst"), GetFileDate(Path("src")) - (1 << 16));
  EXPECT_EQ(Copy("src", "dst", false, false, true), CopyOneFileResult::kCopied);
  EXPECT_EQ(ReadWholeFile(Path("dst")), "new");
}

TEST_F(CopyOneFileTest, FailedWriteIsNeverSuccessAndLeavesThePartlyWrittenTarget) {
  WriteWholeFile(Path("big"), Bytes(1 << 20));
  // A file size limit makes the writes fail part way, as a full disk does.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
  // limit returns an error that the copy can report.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
  // limit again.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CopyOneFileResult result = Copy("big", "dst", true, true, false);
  // The limit and the signal handler hold for the whole process, so both are put back before the
  // checks start.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, CopyOneFileResult::kFailed);
  // The limit lets 65,536 of the 1,048,576 bytes through, and they stay on disk after the failure.
  EXPECT_EQ(fs::file_size(Path("dst")), 64u * 1024);
  EXPECT_TRUE(fs::exists(Path("big")));  // a failed copy never deletes its source
  EXPECT_THAT(fixture_.DebugLog(), Not(HasSubstr("erased")));
}

// Covers a missing source, a target in a missing folder and a target that is itself a folder.
// Unlike the refusal for an older date, these failures leave the debug log empty.
TEST_F(CopyOneFileTest, InputOutputErrorsFailWithoutALine) {
  WriteWholeFile(Path("src"), "s");
  EXPECT_EQ(Copy("missing", "dst", false, false, false), CopyOneFileResult::kFailed);
  EXPECT_FALSE(fs::exists(Path("dst")));
  EXPECT_EQ(Copy("src", "no-such/dst", false, false, false), CopyOneFileResult::kFailed);
  fs::create_directory(Path("folder"));
  EXPECT_EQ(Copy("src", "folder", false, false, false), CopyOneFileResult::kFailed);
  EXPECT_EQ(fixture_.DebugLog(), "");
}

TEST_F(CopyOneFileTest, NeverCopiesAFileOntoItself) {
  WriteWholeFile(Path("src"), "keep me");
  // A hard link is a second path to the same file, so comparing the two paths as text would not
  // notice it.
  fs::create_hard_link(Path("src"), Path("link"));
  // Source deletion is on in both calls, so a copy taken for a success would also remove the
  // source name.
  EXPECT_EQ(Copy("src", "src", false, true, false), CopyOneFileResult::kFailed);
  EXPECT_EQ(Copy("src", "link", false, true, false), CopyOneFileResult::kFailed);
  EXPECT_EQ(ReadWholeFile(Path("src")), "keep me");
}

TEST_F(CopyOneFileTest, DeletesTheSourceOnlyAfterACompleteCopy) {
  WriteWholeFile(Path("a"), "a");
  EXPECT_EQ(Copy("a", "a2", false, true, false), CopyOneFileResult::kCopied);
  EXPECT_FALSE(fs::exists(Path("a")));

  // A Trash that cannot be used keeps the source where it is.
  WriteWholeFile(Path("Trash"), "not a folder");
  WriteWholeFile(Path("b"), "b");
  // The last argument turns the recycle bin on. The copy itself is complete, so the result is
  // neither kCopied nor kFailed, and both files exist afterwards.
  EXPECT_EQ(Copy("b", "b2", false, true, false, true), CopyOneFileResult::kCopiedNotDeleted);
  EXPECT_EQ(ReadWholeFile(Path("b")), "b");
  EXPECT_EQ(ReadWholeFile(Path("b2")), "b");
}

TEST_F(CopyOneFileTest, PumpsWhileCopying) {
  WriteWholeFile(Path("big"), Bytes(5 << 20));
  EXPECT_EQ(Copy("big", "dst", false, false, false), CopyOneFileResult::kCopied);
  // 5 MiB are 1280 blocks of 4096 bytes; five pumps mean at least one per MiB on average.
  EXPECT_GE(fixture_.pumps(), 5);
}

}  // namespace
}  // namespace vx
