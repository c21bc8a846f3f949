/*
 * Runs the configuration reader and writer on real files in a temporary home. A table of file
 * texts drives the first test, each either accepted or refused with a known piece of the error; a
 * second test covers the missing file, the round trip through the writer and a refused write.
 * Password files are created afresh with explicit modes, because the outcome depends on their
 * permission bits.
 */
#include "platform/store_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {
namespace {

struct ConfigCase {
  const char* what;
  const char* text;
  // Empty when the file is to be accepted; else a piece of the error.
  const char* refused_with;
};

class StoreConfigTest : public ::testing::TestWithParam<ConfigCase> {};

// Each case gets two password files that differ only in mode, 0600 and 0644, so a refusal can come
// only from the permissions.
TEST_P(StoreConfigTest, ReadsOrRefuses) {
  TempDir home;
  std::string private_file = home.File("pgpass");
  WriteWholeFile(private_file, "*:*:*:vx:secret\n");
  chmod(private_file.c_str(), 0600);
  std::string open_file = home.File("pgpass-open");
  WriteWholeFile(open_file, "*:*:*:vx:secret\n");
  chmod(open_file.c_str(), 0644);
  std::string text = GetParam().text;
  // The table is built before the temporary folder exists, so its texts carry the words PRIVATE
  // and OPEN, replaced here by the real paths. A text with neither word stays unchanged.
  for (auto [mark, file] : {std::pair{"PRIVATE", private_file}, std::pair{"OPEN", open_file}}) {
    if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, strlen(mark), file);
  }
  WriteWholeFile(StoreConfigFile(home.path()), text);
  StoreConfig config;
  std::string error;
  bool ok = ReadStoreConfig(home.path(), &config, &error);
  if (*GetParam().refused_with == '\0') {
    EXPECT_TRUE(ok) << error;
  } else {
    EXPECT_FALSE(ok);
    // Printing the whole error on a mismatch shows which other rule refused the file.
    EXPECT_NE(error.find(GetParam().refused_with), std::string::npos) << error;
  }
}

// Refused cases keep the rest of the text valid up to the fault, since reading stops at the first
// bad line and the check of the whole runs only after the last one.
const ConfigCase kCases[] = {
    {"SqliteByName", "backend = sqlite\n", ""},
    {"PostgresqlWithPrivatePasswordFile",
     "# the cluster\nbackend=postgresql\nconnection = host=db port=5432 dbname=vx user=vx\n"
     "password_file = PRIVATE\n",
     ""},
    {"PostgresqlUri", "backend = postgresql\nconnection = postgresql://vx@db:5432/vx\n", ""},
    {"UnknownBackend", "backend = oracle\n", "sqlite or postgresql"},
    {"PostgresqlWithoutConnection", "backend = postgresql\n", "needs a connection"},
    {"PasswordKey", "backend = postgresql\nconnection = host=db\npassword = x\n",
     "never goes into this file"},
    {"PasswordInConnection", "backend = postgresql\nconnection = host=db password=x\n",
     "must not hold a password"},
    {"PasswordInUri", "backend = postgresql\nconnection = postgresql://vx:x@db/vx\n",
     "must not hold a password"},
    {"PasswordFileOthersMayRead",
     "backend = postgresql\nconnection = host=db\npassword_file = OPEN\n", "chmod 0600"},
    {"MissingPasswordFile",
     "backend = postgresql\nconnection = host=db\npassword_file = /nonexistent/pgpass\n",
     "/nonexistent/pgpass"},
    {"UnknownKey", "backend = sqlite\nhost = db\n", "unknown key host"},
    {"NoEquals", "backend sqlite\n", "key = value"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoreConfigTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) {
                           // This becomes part of the test's name, so `what` must be unique and
                           // hold only letters and digits.
                           return std::string(info.param.what);
                         });

TEST(StoreConfigFileTest, MissingFileIsSqliteAndWrittenFileReadsBackPrivate) {
  TempDir home;
  StoreConfig config;
  // Set to the non-default backend on purpose: the SQLite result below then proves that reading
  // resets the struct even when there is no file.
  config.backend = StoreConfig::Backend::kPostgresql;
  std::string error;
  ASSERT_TRUE(ReadStoreConfig(home.path(), &config, &error)) << error;
  EXPECT_EQ(config.backend, StoreConfig::Backend::kSqlite);

  std::string password_file = home.File("pgpass");
  WriteWholeFile(password_file, "*:*:*:vx:secret\n");
  chmod(password_file.c_str(), 0600);
  StoreConfig written{StoreConfig::Backend::kPostgresql, "postgresql://vx@db:5432/vx",
                      password_file};
  ASSERT_TRUE(WriteStoreConfig(home.path(), written, &error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(StoreConfigFile(home.path()).c_str(), &info), 0);
  // The file must come out as 0600 whatever the umask of the test run.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(ReadStoreConfig(home.path(), &config, &error)) << error;
  EXPECT_EQ(config.backend, written.backend);
  EXPECT_EQ(config.connection, written.connection);
  EXPECT_EQ(config.password_file, written.password_file);

  // The refused write must leave the earlier file intact, so the next read still finds the
  // connection without a password.
  written.connection = "postgresql://vx:secret@db/vx";
  EXPECT_FALSE(WriteStoreConfig(home.path(), written, &error)) << "never written with a password";
  ASSERT_TRUE(ReadStoreConfig(home.path(), &config, &error));
  EXPECT_EQ(config.connection, "postgresql://vx@db:5432/vx");
}

}  // namespace
}  // namespace vx
