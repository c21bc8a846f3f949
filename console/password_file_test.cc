/*
 * Sets and checks passwords in a temporary home, and also reads the file itself to see what is
 * stored and with which permissions.
 */
#include "console/password_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_info.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(PasswordFileTest, OnlyASaltedHashIsKeptInAPrivateFile) {
  TempDir home;
  std::string error;
  EXPECT_FALSE(CheckConsolePassword(home.path(), "")) << "no password set: nothing matches";
  ASSERT_TRUE(SetConsolePassword(home.path(), "s3cret pass", &error)) << error;
  std::optional<FileInfo> info = StatFile(PasswordFilePath(home.path()));
  ASSERT_TRUE(info);
  // The mask keeps the permission bits and drops the file type.
  EXPECT_EQ(info->mode & 0777, 0600u);
  std::string stored = ReadWholeFile(PasswordFilePath(home.path()));
  EXPECT_THAT(stored, Not(HasSubstr("s3cret")));
  EXPECT_THAT(stored, HasSubstr("$argon2id$"));
  EXPECT_TRUE(CheckConsolePassword(home.path(), "s3cret pass"));
  // A trailing blank is part of the password; nothing is trimmed.
  EXPECT_FALSE(CheckConsolePassword(home.path(), "s3cret pass "));
  // The same password again gets another salt.
  ASSERT_TRUE(SetConsolePassword(home.path(), "s3cret pass", &error));
  EXPECT_NE(ReadWholeFile(PasswordFilePath(home.path())), stored);
  // The empty password is refused before the file is opened, so the earlier hash is still there
  // for the next check.
  EXPECT_FALSE(SetConsolePassword(home.path(), "", &error));
  EXPECT_TRUE(CheckConsolePassword(home.path(), "s3cret pass")) << "a refused change keeps the old";
}

}  // namespace
}  // namespace vx
