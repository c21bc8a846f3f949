#include "ctl/export_file.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/file_info.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

TEST(ExportFileTest, ReplacesAFileWithAnOwnerOnlyOneAndRefusesAnythingElse) {
  TempDir dir;
  std::string file = dir.File("jobs.reg");
  WriteWholeFile(file, "old text");
  std::ostringstream err;
  ASSERT_TRUE(WriteExportFile(file, "new text", err)) << err.str();
  EXPECT_EQ(ReadWholeFile(file), "new text");
  EXPECT_EQ(StatFile(file)->mode, 0600u);
  // A folder, or a link (as /dev/stdout is, even when it leads to a regular
  // file), is not replaced by a file.
  EXPECT_FALSE(WriteExportFile(dir.path(), "text", err));
  EXPECT_THAT(err.str(), ::testing::HasSubstr("not a regular file"));
  EXPECT_TRUE(IsFolder(dir.path()));
  std::string link = dir.File("stdout");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  EXPECT_FALSE(WriteExportFile(link, "text", err));
  EXPECT_EQ(StatLink(link)->kind, FileKind::kSymlink);
  EXPECT_EQ(ReadWholeFile(file), "new text");
}

}  // namespace
}  // namespace vx
