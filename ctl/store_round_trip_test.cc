// Whatever the store accepts comes back byte for byte through reg export and reg import, and
// through export-jobs and import.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/job_commands.h"
#include "ctl/reg_commands.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

const std::string kGroup = std::string(kRootKey) + "\\TimedJobs";

// Every key below `path` with its values, in a form that compares byte for byte.
std::string Dump(HiveDatabase* hive, const std::string& path) {
  std::string out;
  for (const RegValue& value : hive->ListValues(path)) {
    out +=
        path + " | " + value.name + " | " + std::to_string(value.type) + " | " + value.data + "\n";
  }
  for (const std::string& key : hive->ListSubkeys(path)) out += Dump(hive, path + "\\" + key);
  return out;
}

class StoreRoundTripTest : public ::testing::Test {
 protected:
  StoreRoundTripTest() : clock_(At(2002, 4, 15, 10)) {}

  std::string Group(StoreFixture& home) {
    return Dump(home.hives().Get(Hive::kLocalMachine), kGroup);
  }
  // The group of `from` through reg export and import into a fresh home, in either format.
  void ExpectRegRoundTrip(StoreFixture& from) {
    for (RegFileFormat format : {RegFileFormat::kVersion5, RegFileFormat::kRegedit4}) {
      StoreFixture to;
      std::string file = from.home() + "/out.reg";
      ASSERT_EQ(RegCommands(&from.hives(), out_, err_).Export("HKLM\\" + kGroup, file, format),
                kExitOk)
          << err_.str();
      ASSERT_EQ(RegCommands(&to.hives(), out_, err_).Import(file), kExitOk) << err_.str();
      EXPECT_EQ(Group(to), Group(from));
    }
  }

  FakeClock clock_;
  std::ostringstream out_, err_;
};

TEST_F(StoreRoundTripTest, NamesAndTextsAcceptedByRegSet) {
  const std::string names[] = {"Grüße",
                               "a;b",
                               "[x",
                               "x]y",
                               "x=y",
                               "\"q\"",
                               "%PATH%",
                               "tab\there",
                               " lead",
                               "trail ",
                               "€‚ƒ",
                               "\U0001F600",
                               std::string(255, 'n')};
  const std::string texts[] = {"",      " padded ", "\"quoted\"", "'single'",  "line\r\nbreak",
                               "tab\t", "a\\b",     "Grüße",      "\U0001F600"};
  StoreFixture from;
  RegCommands reg(&from.hives(), out_, err_);
  for (const std::string& name : names) {
    std::string key = "HKLM\\" + kGroup + "\\" + name;
    ASSERT_EQ(reg.Set(key, "s" + name, name, "REG_SZ"), kExitOk) << name << err_.str();
    for (size_t i = 0; i < std::size(texts); ++i) {
      ASSERT_EQ(reg.Set(key, "sText" + std::to_string(i), texts[i], "REG_SZ"), kExitOk);
    }
  }
  ExpectRegRoundTrip(from);
}

TEST_F(StoreRoundTripTest, JobsAcceptedByImportThroughExportJobsAndRegExport) {
  std::string file =
      "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n"
      "[Grüße]\r\nsJobName=Grüße\r\nsText=  \"padded\"  \r\nsQuoted=\"'x'\"\r\niHour=22\r\n"
      "[a;b]\r\nsJobName=a;b\r\nsTab=\"\tx\t\"\r\nsQuote='\r\nbFlag=yes\r\n"
      "[[x]\r\nsJobName=[x\r\ns Spaced Name = v = w \r\nsEmpty=\r\n"
      "[\U0001F600 job]\r\nsJobName=\U0001F600\r\nsEuro=€‚ƒ\r\nsPath=C:\\Temp\\x\r\n";
  StoreFixture from;
  WriteWholeFile(from.home() + "/in.vxl", file);
  ASSERT_EQ(JobCommands(from.home(), &from.hives(), &clock_, out_, err_)
                .Import(from.home() + "/in.vxl", false),
            kExitOk)
      << err_.str();
  ASSERT_THAT(Group(from), ::testing::HasSubstr("sTab | 1 | \tx\t"));

  StoreFixture to;
  std::string exported = from.home() + "/out.vxl";
  ASSERT_EQ(JobCommands(from.home(), &from.hives(), &clock_, out_, err_).Export(exported), kExitOk);
  EXPECT_EQ(err_.str(), "") << "nothing left out";
  ASSERT_EQ(JobCommands(to.home(), &to.hives(), &clock_, out_, err_).Import(exported, false),
            kExitOk)
      << err_.str();
  EXPECT_EQ(Group(to), Group(from));
  ExpectRegRoundTrip(from);
}

TEST_F(StoreRoundTripTest, ExportJobsLeavesOutWhatASaveFileCannotName) {
  StoreFixture from;
  RegCommands reg(&from.hives(), out_, err_);
  for (const std::string& job :
       {std::string("x]y"), std::string(" lead"), std::string(254, 'n'), std::string("Fine")}) {
    ASSERT_EQ(reg.Set("HKLM\\" + kGroup + "\\" + job, "sJobName", job, "REG_SZ"), kExitOk);
  }
  ASSERT_EQ(reg.Set("HKLM\\" + kGroup + "\\Fine", "sA=B", "v", "REG_SZ"), kExitOk);
  ASSERT_EQ(reg.Set("HKLM\\" + kGroup + "\\Fine", "sTrail ", "v", "REG_SZ"), kExitOk);
  std::string exported = from.home() + "/out.vxl";
  ASSERT_EQ(JobCommands(from.home(), &from.hives(), &clock_, out_, err_).Export(exported), kExitOk);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("left out the job x]y"));
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("left out the job  lead"));
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("left out Fine\\sA=B"));
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("left out Fine\\sTrail "));
  StoreFixture to;
  ASSERT_EQ(JobCommands(to.home(), &to.hives(), &clock_, out_, err_).Import(exported, false),
            kExitOk)
      << err_.str();
  EXPECT_EQ(Group(to), kGroup + "\\Fine | sJobName | 1 | " + std::string("Fine\0", 5) + "\n");
}

}  // namespace
}  // namespace vx
