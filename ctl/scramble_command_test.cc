#include "ctl/scramble_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "store/scramble_settings.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

TEST(ScrambleCommandTest, WhatItWritesTheServiceReadsBack) {
  StoreFixture fixture;
  fixture.Set("Config", {{"iScrambleInitial", "4660"}, {"iScrambleMultiplier", "771"}});
  std::ostringstream out, err;
  std::string key = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Ftp";
  std::string name = "sFTPPassword";
  for (const std::string password : {"s3cret pass", "Grüße"}) {
    ASSERT_EQ(ScrambleCommand(fixture.home(), &fixture.hives(), password, &key, &name, out, err),
              kExitOk)
        << err.str();
    TBrellRegIniFile store(fixture.source(), kRootKey);
    std::string stored = store.ReadText("TimedJobs\\Ftp", name, "");
    EXPECT_NE(stored, password);
    EXPECT_EQ(UnscrambleStoredPassword(stored, false, ReadScrambleKey(store)), password);
  }
  // Printed, it is the same stored form.
  ASSERT_EQ(ScrambleCommand(fixture.home(), &fixture.hives(), "Grüße", nullptr, nullptr, out, err),
            kExitOk);
  EXPECT_EQ(out.str(), fixture.Get("TimedJobs\\Ftp", name) + "\n");
  // With this key the stored form of "s3cret pass" holds a CR: it is stored
  // above, but a printed line could not carry it through a shell.
  EXPECT_EQ(
      ScrambleCommand(fixture.home(), &fixture.hives(), "s3cret pass", nullptr, nullptr, out, err),
      kExitUsage);
  EXPECT_NE(err.str().find("--set"), std::string::npos);
}

TEST(ScrambleCommandTest, IniModeStoresPasswordsAsTheyAre) {
  StoreFixture fixture;
  WriteWholeFile(fixture.home() + "/vxsvc.ini", "");
  WriteWholeFile(fixture.home() + "/vxrun.ini", "[Admin]\nUseIni=1\n");
  std::ostringstream out, err;
  ASSERT_EQ(ScrambleCommand(fixture.home(), &fixture.hives(), "plain", nullptr, nullptr, out, err),
            kExitOk);
  EXPECT_EQ(out.str(), "plain\n");
}

}  // namespace
}  // namespace vx
