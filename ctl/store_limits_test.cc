// The store's limits and byte rules (store/storable.h), through every way into the store:
// vxctl reg set, reg import, job list files and the service's own writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ctl/job_commands.h"
#include "ctl/reg_commands.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

std::string Levels(int count) {
  std::string path = "a";
  for (int i = 1; i < count; ++i) path += "\\a";
  return path;
}

std::string Repeat(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

struct LimitCase {
  std::string what;
  std::string job;           // the key below TimedJobs (four levels below the hive)
  std::string name;          // value name
  std::string value;         // text value
  std::string fault;         // empty when the store keeps it
  int line = 0;              // the line at fault in a .reg or job list file: 3 the key, 4 the value
  bool in_reg_file = true;   // a .reg file can spell it
  bool in_job_list = false;  // a job list file can spell it
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

const LimitCase kLimitCases[] = {
    {"a key name of 255 characters", std::string(255, 'k'), "sName", "v", ""},
    {"a key name of 256 characters", std::string(256, 'k'), "sName", "v",
     "key name is 256 characters long, more than 255", 3},
    {"128 characters beyond U+FFFF count as 256", Repeat("\U0001F600", 128), "sName", "v",
     "key name is 256 characters long, more than 255", 3},
    {"512 levels below the hive", Levels(508), "sName", "v", ""},
    {"513 levels below the hive", Levels(509), "sName", "v",
     "key path is 513 levels deep, more than 512", 3},
    {"a value name of 16383 characters", "Job", "s" + std::string(16382, 'v'), "v", "", 0, true,
     true},
    {"a value name of 16384 characters", "Job", "s" + std::string(16383, 'v'), "v",
     "value name is 16384 characters long, more than 16383", 4, true, true},
    {"a NUL byte in a key name", std::string("a\0b", 3), "sName", "v", "key name holds a NUL byte",
     3, false, true},
    {"a NUL byte in a value name", "Job", std::string("sA\0B", 4), "v",
     "value name holds a NUL byte", 4, false, true},
    {"a NUL byte in a text value", "Job", "sName", std::string("a\0b", 3),
     "text value holds a NUL byte", 4, false, true},
    {"invalid UTF-8 in a key name", "caf\xE9", "sName", "v", "key name is not valid UTF-8", 3,
     false, true},
    {"invalid UTF-8 in a value name", "Job", "s\xC3", "v", "value name is not valid UTF-8", 4,
     false, true},
    // A scrambled password's stored form may be any byte but NUL.
    {"any byte but NUL in a text value", "Job", "sName", "\xFF\x01\x80", "", 0, false, true},
    {"a line break in a value name", "Job", "sA\rB", "v", "value name holds a line break", 4, false,
     true},
};

class StoreLimitsTest : public ::testing::TestWithParam<LimitCase> {
 protected:
  StoreLimitsTest() : clock_(At(2002, 4, 15, 10)), reg_(&fixture_.hives(), out_, err_) {}

  // Whether the value reached the store, read the way the service reads it.
  bool Stored() {
    const LimitCase& c = GetParam();
    return TBrellRegIniFile(fixture_.source(), kRootKey)
               .ReadText("TimedJobs\\" + c.job, c.name, "<missing>") != "<missing>";
  }
  void ExpectRefused(int code) {
    const LimitCase& c = GetParam();
    if (c.fault.empty()) {
      EXPECT_EQ(code, kExitOk) << err_.str();
      EXPECT_TRUE(Stored());
    } else {
      EXPECT_EQ(code, kExitUsage);
      EXPECT_THAT(err_.str(), HasSubstr(c.fault));
      EXPECT_FALSE(Stored());
    }
  }

  StoreFixture fixture_;
  FakeClock clock_;
  std::ostringstream out_, err_;
  RegCommands reg_;
};

TEST_P(StoreLimitsTest, RegSet) {
  const LimitCase& c = GetParam();
  ExpectRefused(reg_.Set("HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\" + c.job, c.name,
                         c.value, "REG_SZ"));
}

// The cases that a .reg file can spell, and those that a job list file can.
std::vector<LimitCase> CasesWhere(bool LimitCase::*spelled) {
  std::vector<LimitCase> cases;
  for (const LimitCase& c : kLimitCases) {
    if (c.*spelled) cases.push_back(c);
  }
  return cases;
}

class RegImportLimitsTest : public StoreLimitsTest {};
class JobListLimitsTest : public StoreLimitsTest {};

TEST_P(RegImportLimitsTest, NamesTheLine) {
  const LimitCase& c = GetParam();
  std::string file = fixture_.home() + "/in.reg";
  WriteWholeFile(file,
                 "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\"
                 "TimedJobs\\" +
                     c.job + "]\r\n\"" + c.name + "\"=\"" + c.value + "\"\r\n");
  ExpectRefused(reg_.Import(file));
  if (!c.fault.empty()) {
    EXPECT_THAT(err_.str(), HasSubstr("line " + std::to_string(c.line) + ": " + c.fault));
  }
}

TEST_P(JobListLimitsTest, NamesTheLine) {
  const LimitCase& c = GetParam();
  std::string file = fixture_.home() + "/jobs.vxl";
  WriteWholeFile(file, "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n[" + c.job +
                           "]\r\n" + c.name + "=" + c.value + "\r\nsJobName=" + "x\r\n");
  ExpectRefused(
      JobCommands(fixture_.home(), &fixture_.hives(), &clock_, out_, err_).Import(file, false));
  if (!c.fault.empty()) {
    EXPECT_THAT(err_.str(), HasSubstr("line " + std::to_string(c.line) + ": " + c.fault));
  }
}

TEST_P(StoreLimitsTest, TheServicesOwnWrites) {
  const LimitCase& c = GetParam();
  TBrellRegIniFile(fixture_.source(), kRootKey).WriteText("TimedJobs\\" + c.job, c.name, c.value);
  EXPECT_EQ(Stored(), c.fault.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreLimitsTest, ::testing::ValuesIn(kLimitCases), NameFromWhat());
INSTANTIATE_TEST_SUITE_P(Cases, RegImportLimitsTest,
                         ::testing::ValuesIn(CasesWhere(&LimitCase::in_reg_file)), NameFromWhat());
INSTANTIATE_TEST_SUITE_P(Cases, JobListLimitsTest,
                         ::testing::ValuesIn(CasesWhere(&LimitCase::in_job_list)), NameFromWhat());

}  // namespace
}  // namespace vx
