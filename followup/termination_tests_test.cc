/*
 * Runs RunTerminationTests against a store, hives and files made for each test, and checks the
 * success flag and the message it returns. Most tests are tables: each row becomes a set of job
 * settings, which Run writes as text under the key "Job" before it calls the function. Settings
 * that a row leaves out take the defaults of the value reads, so a row names only what it varies.
 * Registry and file contents are written once per test and shared by its rows.
 */
#include "followup/termination_tests.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_info.h"
#include "platform/reg_value.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The largest 32-bit code has the same bits as -1. A comparison done in 32 bits would call the two
// equal, while the rows below expect them to differ.
constexpr uint32_t kMaxCode = 4294967295u;

class TerminationTestsTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so fixture_ and clock_ must stay declared
  // above context_, which takes the home path and the clock's address.
  TerminationTestsTest() : clock_(At(2002, 4, 14, 10, 5, 30)), context_(&clock_, fixture_.home()) {
    // Points the context at the fixture's store, so the function reads the same job key that Run
    // writes.
    context_.source = fixture_.source();
  }

  // Gives the job exactly the settings in `values`, then runs the tests with `exit_code`. The exit
  // code matters only to cases that set bUseErrLevel.
  TerminationResult Run(const Values& values, uint32_t exit_code = 0) {
    TBrellRegIniFile store(fixture_.source(), context_.JobGroupKey());
    // Without the erase, a bUse... flag from the previous row would stay set and bring its test
    // into the next row's result.
    store.EraseKey("Job");
    for (const auto& [name, value] : values) store.WriteText("Job", name, value);
    return RunTerminationTests(context_, "Job", exit_code);
  }

  // Returns void because the ASSERT macros need it. A failed assertion leaves only this helper,
  // and the calling test goes on.
  void WriteRegistry(Hive hive, const std::string& path, const RegValue& value) {
    HiveDatabase* database = fixture_.hives().Get(hive, true);
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(database->WriteValue(path, value));
  }

  StoreFixture fixture_;
  TempDir files_;
  FakeClock clock_;
  ServiceContext context_;
};

// One exit code comparison. With a single test in force, "any" and "all" give the same answer, and
// the default of bErrLevSuccess does not invert it, so `met` is also the expected success.
struct ExitCodeCase {
  uint32_t code;
  int comparison;
  int value;
  bool met;
};

// Both sides are widened to 64 bits before they are compared. For example, 2147483648 against
// 2147483647 with comparison 2 is met as 2147483648 > 2147483647. Read as a signed 32-bit number,
// the code would be negative and the row would fail.
TEST_F(TerminationTestsTest, ExitCodeComparesUnsignedCodeWithSignedValue) {
  const std::vector<ExitCodeCase> cases = {
      // -1 lies below every code, including the largest.
      {0, 0, -1, false},
      {1, 0, -1, false},
      {kMaxCode, 0, -1, false},
      {0, 1, -1, true},
      {kMaxCode, 1, -1, true},
      {0, 2, -1, true},
      {7, 2, -1, true},
      {kMaxCode, 2, -1, true},
      {0, 3, -1, false},
      {kMaxCode, 3, -1, false},
      {0, 4, -1, true},
      {kMaxCode, 4, -1, true},
      {0, 5, -1, false},
      {kMaxCode, 5, -1, false},
      // Codes above the signed range stay large.
      {kMaxCode, 4, 0, true},
      {kMaxCode, 3, 0, false},
      {2147483648u, 2, 2147483647, true},
      {3, 0, 3, true},
      {3, 1, 3, false},
      {3, 2, 3, false},
      {3, 3, 4, true},
      {4, 4, 4, true},
      {5, 5, 4, false},
      // An unknown comparison is never met.
      {0, 6, 0, false},
      {0, -1, 0, false},
  };
  for (const ExitCodeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " op " + std::to_string(c.comparison) + " " +
                 std::to_string(c.value));
    TerminationResult result = Run({{"bUseErrLevel", "1"},
                                    {"iErrLevEqual", std::to_string(c.comparison)},
                                    {"iErrLevValue", std::to_string(c.value)}},
                                   c.code);
    EXPECT_EQ(result.success, c.met);
    EXPECT_EQ(result.message, "errorlevel test: " + std::to_string(c.code));
  }
}

// With one of two tests met, "any" is true and "all" is false, so the two rules must give opposite
// results for the same bErrLevSuccess.
TEST_F(TerminationTestsTest, AnyAndAllWithOneOfTwoTestsMet) {
  struct Case {
    const char* criteria;
    const char* success_when_met;
    bool success;
  };
  // Rule 0 returns the flag itself, since one test is met: "1" gives true and "0" gives false.
  // Rule 1 returns the flag inverted, since not all are met: "1" gives false and "0" gives true.
  // Rule 2 is unknown and fails whatever the flag says.
  const std::vector<Case> cases = {
      {"0", "1", true}, {"1", "1", false}, {"0", "0", false}, {"1", "0", true}, {"2", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("rule ") + c.criteria + " bErrLevSuccess " + c.success_when_met);
    // The exit code test is met, the file test is not.
    TerminationResult result = Run({{"bUseErrLevel", "1"},
                                    {"bUseFileExist", "1"},
                                    {"sFileExFileName", files_.File("absent")},
                                    {"iWhichCriteria", c.criteria},
                                    {"bErrLevSuccess", c.success_when_met}});
    EXPECT_EQ(result.success, c.success);
  }
}

TEST_F(TerminationTestsTest, NoTestInForce) {
  // UseTermTest can be set while the only test in force drops out (see the registry tests).
  EXPECT_FALSE(Run({{"iWhichCriteria", "0"}}).success);
  // With no test in force the loop changes nothing: "any" keeps its starting value false and "all"
  // keeps true. Rule 1 therefore succeeds on an empty set, where rule 0 fails.
  TerminationResult all = Run({{"iWhichCriteria", "1"}});
  EXPECT_TRUE(all.success);
  EXPECT_EQ(all.message, "");
}

// The message states the condition that was asked for, not what was found on disk. A file that
// exists while bFileExExist is 0 fails with "not found".
TEST_F(TerminationTestsTest, FileTestNamesTheCondition) {
  const std::string file = files_.File("done.flag");
  const std::string folder = files_.File("folder");
  WriteWholeFile(file, "x");
  // The folder must really exist. If mkdir failed, its row would still pass, because an absent
  // path gives the same result.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* want_exist;
    bool met;
    std::string message;
  };
  // The last row shows that a directory does not count as a file: the path exists, yet asking for
  // existence fails.
  const std::vector<Case> cases = {
      {file, "1", true, "file test: " + file + " found"},
      {file, "0", false, "file test: " + file + " not found"},
      {files_.File("absent"), "1", false, "file test: " + files_.File("absent") + " found"},
      {files_.File("absent"), "0", true, "file test: " + files_.File("absent") + " not found"},
      {folder, "1", false, "file test: " + folder + " found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TerminationResult result =
        Run({{"bUseFileExist", "1"}, {"bFileExExist", c.want_exist}, {"sFileExFileName", c.path}});
    EXPECT_EQ(result.success, c.met);
    EXPECT_EQ(result.message, c.message);
  }
}

// The equality form needs the key to be present and its text to match. The difference form is the
// exact negation, so a missing key or a missing file meets it.
TEST_F(TerminationTestsTest, IniValueTest) {
  const std::string ini = files_.File("state.ini");
  WriteWholeFile(ini, "[Run]\nResult=Done\nOdd=VXTR ERROR!\n");
  struct Case {
    std::string file;
    const char* key;
    const char* expected;
    const char* equal;
    bool met;
  };
  // The "Missing" rows expect an empty text on purpose: an absent key must not pass for a key with
  // an empty value. With equal "1" the test fails, and with "0" it is met.
  const std::vector<Case> cases = {
      {ini, "Result", "Done", "1", true},
      {ini, "result", "Done", "1", true},  // names ignore case, values do not
      {ini, "Result", "done", "1", false},
      {ini, "Result", "done", "0", true},
      {ini, "Result", "Done", "0", false},
      {ini, "Missing", "", "1", false},
      {ini, "Missing", "", "0", true},
      // A stored text equal to the marker is indistinguishable from a missing key.
      {ini, "Odd", "VXTR ERROR!", "1", false},
      {files_.File("absent.ini"), "Result", "Done", "0", true},
      {files_.File("absent.ini"), "Result", "Done", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.key + " " + c.expected + " equal " + c.equal);
    TerminationResult result = Run({{"bUseIniKey", "1"},
                                    {"sIniFileName", c.file},
                                    {"sSectionName", "Run"},
                                    {"sKeyName", c.key},
                                    {"sKeyValue", c.expected},
                                    {"bIniFileEqual", c.equal}});
    EXPECT_EQ(result.success, c.met);
    EXPECT_EQ(result.message, std::string("ini key test: ") + c.key + " for: " + c.expected);
  }
}

// Builds a text value with a closing NUL, as the registry stores strings. The reader cuts the data
// at the first NUL, so "Done" plus NUL compares as "Done".
RegValue Text(const std::string& name, const std::string& text) {
  return {name, kRegSz, text + '\0'};
}

// Covers the registry test once its key opens: the subkey, the value's stored type, both
// comparison forms and the iRegKeyType range.
TEST_F(TerminationTestsTest, RegistryValueTest) {
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme\\State", Text("Result", "Done"));
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme", Text("Top", "Yes"));
  // The explicit length keeps all four bytes. Without it the string would end at the first NUL and
  // hold one byte.
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme\\State",
                {"Count", kRegDword, std::string("\x05\0\0\0", 4)});
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme\\State",
                {"Expand", kRegExpandSz, std::string("Done\0", 5)});
  // Bytes that would read as the expected text if the type were ignored.
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme\\State",
                {"Bytes", kRegBinary, std::string("Done\0", 5)});
  struct Case {
    const char* root;
    const char* subkey;
    const char* name;
    const char* expected;
    const char* equal;
    const char* type;
    bool met;
  };
  // Root "2" is the third entry of the root list, HKEY_LOCAL_MACHINE. A section outside 0 to 5,
  // such as "9", falls back to the hive of the store. In the type "3" rows the test stays in force
  // but is never evaluated, so it counts as not met even where the texts do differ.
  const std::vector<Case> cases = {
      {"2", "State", "Result", "Done", "1", "0", true},
      {"2", "State", "Result", "done", "1", "0", false},
      {"2", "State", "Result", "done", "0", "2", true},
      {"2", "State", "Expand", "Done", "1", "1", true},
      {"2", "", "Top", "Yes", "1", "0", true},  // empty subkey: the key itself
      {"2", "State", "Missing", "", "0", "0", true},
      {"9", "State", "Result", "Done", "1", "0", true},  // the store's own root, HKLM here
      // A value that is not text reads as missing.
      {"2", "State", "Count", "", "1", "0", false},
      {"2", "State", "Count", "5", "1", "0", false},
      {"2", "State", "Count", "", "0", "0", true},
      {"2", "State", "Bytes", "Done", "1", "0", false},
      {"2", "State", "Bytes", "Done", "0", "0", true},
      // A type outside 0 to 2 fails the test in either form.
      {"2", "State", "Result", "Done", "1", "3", false},
      {"2", "State", "Result", "Other", "0", "3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subkey) + " " + c.name + " " + c.expected + " equal " + c.equal +
                 " type " + c.type);
    // sRegKeyPath is the key that has to open for the test to count, and sRegKeyName is a subkey
    // resolved relative to it. A missing subkey or value therefore reads as missing and does not
    // drop the test.
    TerminationResult result = Run({{"bUseRegKey", "1"},
                                    {"iRegKeySection", c.root},
                                    {"sRegKeyPath", "Software\\Acme"},
                                    {"sRegKeyName", c.subkey},
                                    {"sRegKeyValue", c.name},
                                    {"sRegKeyString", c.expected},
                                    {"bRegKeyEqual", c.equal},
                                    {"iRegKeyType", c.type}});
    EXPECT_EQ(result.success, c.met);
    EXPECT_EQ(result.message, std::string("ini key test: ") + c.name + " for: " + c.expected);
  }
}

// The test comes into force only after its root is resolved and its key is opened, so a failure in
// either step leaves it out of both the rule and the message.
TEST_F(TerminationTestsTest, RegistryTestThatCannotOpenItsKeyDropsOut) {
  // The value would match under HKEY_LOCAL_MACHINE. If one of the other roots wrongly fell back to
  // that hive, the registry test would take part and its text would replace the expected message.
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme", Text("Result", "Done"));
  struct Case {
    const char* root;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"2", "Software\\Missing"},  // key path absent
      {"1", "Software\\Acme"},     // HKCU has no such key
      {"3", "Software\\Acme"},     // HKEY_USERS: no hive file
      {"4", "Software\\Acme"},     // HKEY_CURRENT_CONFIG: no hive file
      {"5", "Software\\Acme"},     // HKEY_DYN_DATA never exists here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " " + c.path);
    // With the registry test left out, the met exit-code test decides rule 1
    // alone and the description still names it.
    TerminationResult result = Run({{"bUseErrLevel", "1"},
                                    {"bUseRegKey", "1"},
                                    {"iRegKeySection", c.root},
                                    {"sRegKeyPath", c.path},
                                    {"sRegKeyValue", "Result"},
                                    {"sRegKeyString", "Done"},
                                    {"iWhichCriteria", "1"}});
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "errorlevel test: 0");
  }
  // Opening a test's key never creates a hive that an administrator did not.
  EXPECT_FALSE(StatFile(fixture_.hives().FileOf(Hive::kUsers)).has_value());
  EXPECT_FALSE(StatFile(fixture_.hives().FileOf(Hive::kCurrentConfig)).has_value());
}

// Root "3" is HKEY_USERS, which the case above finds without a hive file. Here the write creates
// it first, and the value is reached in two steps: the key S-1-5-18, then its subkey Acme.
TEST_F(TerminationTestsTest, RegistryTestReadsAnExistingOtherHive) {
  WriteRegistry(Hive::kUsers, "S-1-5-18\\Acme", Text("Result", "Done"));
  TerminationResult result = Run({{"bUseRegKey", "1"},
                                  {"iRegKeySection", "3"},
                                  {"sRegKeyPath", "S-1-5-18"},
                                  {"sRegKeyName", "Acme"},
                                  {"sRegKeyValue", "Result"},
                                  {"sRegKeyString", "Done"}});
  EXPECT_TRUE(result.success);
}

// The tests run in a fixed order of exit code, file, INI key and registry, and each one in force
// overwrites the message, so the last one stands whether or not it was met.
TEST_F(TerminationTestsTest, DescriptionNamesTheLastTestInForce) {
  // Neither of these two files is created. The INI test is therefore not met, yet it still
  // supplies the message.
  const std::string ini = files_.File("state.ini");
  const std::string flag = files_.File("flag");
  WriteRegistry(Hive::kLocalMachine, "Software\\Acme", Text("Result", "Done"));
  const Values exit_code = {{"bUseErrLevel", "1"}};
  const Values file = {{"bUseFileExist", "1"}, {"bFileExExist", "0"}, {"sFileExFileName", flag}};
  const Values ini_key = {{"bUseIniKey", "1"},
                          {"sIniFileName", ini},
                          {"sKeyName", "IniKey"},
                          {"sKeyValue", "IniValue"}};
  const Values reg_key = {{"bUseRegKey", "1"},
                          {"iRegKeySection", "2"},
                          {"sRegKeyPath", "Software\\Acme"},
                          {"sRegKeyValue", "Result"},
                          {"sRegKeyString", "Done"}};
  const Values missing_reg_key = {{"bUseRegKey", "1"}, {"sRegKeyPath", "Software\\Missing"}};
  // Joins the settings of several tests into one job. The groups joined below share no setting
  // name, so none overrides another.
  auto join = [](std::initializer_list<Values> parts) {
    Values all;
    for (const Values& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  EXPECT_EQ(Run(join({exit_code, file}), 3).message, "file test: " + flag + " not found");
  EXPECT_EQ(Run(join({file, ini_key}), 3).message, "ini key test: IniKey for: IniValue");
  EXPECT_EQ(Run(join({exit_code, file, ini_key, reg_key})).message,
            "ini key test: Result for: Done");
  EXPECT_EQ(Run(join({exit_code, reg_key}), 3).message, "ini key test: Result for: Done");
  // The registry test is switched on, but its key does not open, so the exit code's message is
  // kept.
  EXPECT_EQ(Run(join({exit_code, missing_reg_key}), 3).message, "errorlevel test: 3");
}

// A wrong type is treated differently by owner: the value that a registry test looks at reads as
// missing, while one of the job's own settings raises.
TEST_F(TerminationTestsTest, JobValueOfWrongTypeRaises) {
  WriteRegistry(Hive::kLocalMachine, std::string(kRootKey) + "\\TimedJobs\\Job",
                {"bUseErrLevel", kRegDword, std::string("\x01\0\0\0", 4)});
  // Calls the function directly, because Run would first erase the job's key and with it the DWORD
  // written above.
  EXPECT_THROW(RunTerminationTests(context_, "Job", 0), ERegistryException);
}

}  // namespace
}  // namespace vx
