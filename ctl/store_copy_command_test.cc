#include "ctl/store_copy_command.h"

#include <sstream>

#include <gtest/gtest.h>

#include "ctl/reg_commands.h"
#include "platform/hive_set.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

RegValue Text(std::string name, std::string text) {
  text.push_back('\0');
  return RegValue{std::move(name), kRegSz, std::move(text)};
}

class StoreCopyCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_NEED_POSTGRES_SERVER(server_);
    std::string error;
    database_ = server_->NewDatabase(&error);
    ASSERT_NE(database_, "") << error;
  }
  int Copy(const std::string& to, bool replace = false) {
    out_.str("");
    err_.str("");
    return StoreCopyCommand(home_.path(), to, server_->password_file(), replace, out_, err_);
  }
  std::string Uri() const { return server_->Uri(database_); }

  PostgresServer* server_ = nullptr;
  std::string database_;
  TempDir home_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(StoreCopyCommandTest, CopiesEveryHiveToPostgresqlAndBack) {
  std::string binary_bytes("\0\x01\xff\x80", 4);
  {
    HiveSet hives(home_.path());
    HiveDatabase* machine = hives.Get(Hive::kLocalMachine);
    ASSERT_NE(machine, nullptr) << hives.last_error();
    ASSERT_TRUE(machine->WriteValue("Software\\Brell Software\\Vantorix\\Config",
                                    Text("iTimerInterval", "1000")));
    ASSERT_TRUE(machine->WriteValue("Software\\Brell Software\\Vantorix\\Jobs\\Nightly",
                                    RegValue{"bin", kRegBinary, binary_bytes}));
    ASSERT_TRUE(machine->CreateKey("Software\\Empty"));
    HiveDatabase* users = hives.Get(Hive::kUsers, true);
    ASSERT_NE(users, nullptr) << hives.last_error();
    ASSERT_TRUE(users->WriteValue("Default", Text("s", "u")));
  }
  ASSERT_EQ(Copy(Uri()), kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("HKEY_LOCAL_MACHINE: 8 keys, 2 values"), std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("HKEY_USERS: 2 keys, 1 values"), std::string::npos) << out_.str();
  std::string conf = ReadWholeFile(StoreConfigFile(home_.path()));
  EXPECT_NE(conf.find("backend = postgresql"), std::string::npos) << conf;
  EXPECT_EQ(conf.find("vantorix:"), std::string::npos) << "no password in store.conf";

  // The home now reads and writes on the server.
  {
    HiveSet hives(home_.path());
    HiveDatabase* machine = hives.Get(Hive::kLocalMachine);
    ASSERT_NE(machine, nullptr) << hives.last_error();
    EXPECT_EQ(machine->ReadValue("software\\brell software\\vantorix\\jobs\\nightly", "BIN")->data,
              binary_bytes);
    EXPECT_TRUE(machine->KeyExists("Software\\Empty"));
    ASSERT_TRUE(machine->WriteValue("Software\\Brell Software\\Vantorix\\Config",
                                    Text("iTimerInterval", "500")));
    ASSERT_NE(hives.Get(Hive::kUsers), nullptr);
    EXPECT_EQ(hives.Get(Hive::kCurrentConfig), nullptr) << "never made, not copied";
  }

  // Back: the old SQLite files are still there and must be asked to be replaced.
  EXPECT_EQ(Copy("sqlite"), kExitStoreError);
  EXPECT_NE(err_.str().find("--replace"), std::string::npos) << err_.str();
  EXPECT_NE(ReadWholeFile(StoreConfigFile(home_.path())).find("postgresql"), std::string::npos);
  ASSERT_EQ(Copy("sqlite", true), kExitOk) << err_.str();
  HiveSet hives(home_.path());
  HiveDatabase* machine = hives.Get(Hive::kLocalMachine);
  ASSERT_NE(machine, nullptr) << hives.last_error();
  EXPECT_EQ(
      machine->ReadValue("Software\\Brell Software\\Vantorix\\Config", "iTimerInterval")->data,
      std::string("500\0", 4));
  EXPECT_EQ(machine->ReadValue("Software\\Brell Software\\Vantorix\\Jobs\\Nightly", "bin")->data,
            binary_bytes);
}

TEST_F(StoreCopyCommandTest, RefusesWhatWouldLeakOrLoseAndLeavesStoreConfAlone) {
  EXPECT_EQ(Copy("postgresql://vantorix:secret@127.0.0.1/x"), kExitUsage);
  EXPECT_NE(err_.str().find("password"), std::string::npos) << err_.str();
  EXPECT_EQ(Copy("mysql://db"), kExitUsage);
  EXPECT_EQ(Copy("sqlite"), kExitUsage) << "already there";
  // A server that cannot be reached.
  EXPECT_EQ(Copy("postgresql://vantorix@127.0.0.1:1/x"), kExitStoreError);
  EXPECT_FALSE(ReadWholeFile(StoreConfigFile(home_.path())).size() > 0);
}

}  // namespace
}  // namespace vx
