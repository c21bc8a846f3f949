/*
 * Tests RunPrestartStep on a store, files and directories made for each test, and
 * DirectoryFileCount directly. The fixture points a ServiceContext at the test store and turns on
 * debug and prestart logging, so both the verdicts and the log text can be checked. The
 * table-driven tests give every case a job with its own number, so the values of one case do not
 * reach the next.
 */
#include "followup/prestart_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/current_directory.h"
#include "platform/directory_file_count.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PrestartStepTest : public ::testing::Test {
 protected:
  PrestartStepTest() : clock_(At(2002, 4, 14, 10, 5, 30)), context_(&clock_, fixture_.home()) {
    context_.source = fixture_.source();
    // The log writer is built from context_.source, so the source has to be set on the line
    // before.
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.settings.log_debug_info = true;
    // Without this flag RunPrestartStep writes no directory lines to the job log, and the start
    // directory test looks for them.
    context_.settings.log_job_prestarts = true;
    context_.log.SetStartSettings("", true);
    fixture_.Set("Config", {{"bSaveDebug", "1"}});
  }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }

  // The order matters: context_ is built from clock_ and fixture_, and members are constructed in
  // the order they are declared.
  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
  TempDir dir_;
};

TEST_F(PrestartStepTest, NoTestInForcePassesAll) {
  // Both values would fail if they were tested, as q has no mapping and no file is named, but the
  // job sets none of the switches that start a check.
  fixture_.AddJob("Plain", {{"sDiskFreeDrive", "q"}, {"iPreFileFlag", "0"}});
  PrestartResult result = RunPrestartStep(context_, "Plain");
  EXPECT_TRUE(result.start_directory.empty());
  EXPECT_TRUE(result.disk_space && result.file && result.directory && result.variable);
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Prestart: Checking for prestart activities."));
  // The disk check logs its drive in debug mode, so the absence of that text shows it did not run.
  EXPECT_THAT(DebugLog(), Not(HasSubstr("Drive:")));
}

TEST_F(PrestartStepTest, DiskSpaceByDriveLetterOrPath) {
  // Letter d leads to a directory that exists, while e is given a relative path, which is not
  // accepted and leaves no free space to count.
  fixture_.Set("Drives", {{"d", dir_.path()}, {"e", "relative/dir"}});
  const struct {
    const char* drive;
    const char* required;  // nullptr: the default of 10 MB
    bool passes;
  } kCases[] = {
      {"d", "0", true},          {"d", "2000000000", false},
      {"D", "2000000000", true},                         // upper case tests no drive
      {"1", "2000000000", true}, {"q", nullptr, false},  // no mapping: counts as 0 MB
      {"e", nullptr, false},                             // a relative mapping is no mount point
      {"c", "1", true},                                  // "c" is "/" unless mapped
      {"zeta", nullptr, false},
  };
  int n = 0;
  for (const auto& c : kCases) {
    std::string job = "Disk" + std::to_string(n++);
    fixture_.AddJob(job, {{"bCheckDiskFree", "1"}, {"sDiskFreeDrive", c.drive}});
    // A case with nullptr leaves the value out, so the default applies; the log line for q shows
    // it as 10mb.
    if (c.required != nullptr) fixture_.Set("TimedJobs\\" + job, {{"iDiskFreeMb", c.required}});
    EXPECT_EQ(RunPrestartStep(context_, job).disk_space, c.passes) << c.drive << " " << job;
  }
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  prestart: Drive: d "));
  // 2000000000 still fits in int32_t, whose top is 2147483647, and is far more megabytes than a
  // test machine has free, so the case fails on any ordinary disk.
  EXPECT_THAT(DebugLog(), HasSubstr("mb, test against: 2000000000mb"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  prestart: Drive: q 0mb, test against: 10mb"));
  // An upper case letter is turned away before the log line is written, so it passes without
  // leaving a trace.
  EXPECT_THAT(DebugLog(), Not(HasSubstr("Drive: D")));
}

TEST_F(PrestartStepTest, DiskSpaceOfAPathSubject) {
  // A subject that starts with a slash is taken as a path. Requiring 0 MB makes the result
  // independent of how full the test machine's disk is.
  fixture_.AddJob("Path",
                  {{"bCheckDiskFree", "1"}, {"sDiskFreeDrive", dir_.path()}, {"iDiskFreeMb", "0"}});
  fixture_.AddJob(
      "Gone",
      {{"bCheckDiskFree", "1"}, {"sDiskFreeDrive", dir_.File("missing")}, {"iDiskFreeMb", "1"}});
  EXPECT_TRUE(RunPrestartStep(context_, "Path").disk_space);
  // The path does not exist, so not even 1 MB is found for it.
  EXPECT_FALSE(RunPrestartStep(context_, "Gone").disk_space);
}

TEST_F(PrestartStepTest, FileMustExistOrNot) {
  WriteWholeFile(dir_.File("flag.txt"), "x");
  // A folder in place of the file checks that only the kind of entry, not the mere presence of the
  // name, decides.
  std::filesystem::create_directory(dir_.File("folder"));
  const struct {
    const char* flag;
    const char* file;
    bool passes;
  } kCases[] = {
      {"0", "flag.txt", true},  {"0", "missing", false}, {"0", "folder", false},
      {"1", "flag.txt", false}, {"1", "missing", true},  {"2", "missing", true},
  };
  int n = 0;
  for (const auto& c : kCases) {
    std::string job = "File" + std::to_string(n++);
    fixture_.AddJob(
        job,
        {{"bCheckFileExist", "1"}, {"iPreFileFlag", c.flag}, {"sPreStartFile", dir_.File(c.file)}});
    // For missing with flag 1, exists is false and its opposite passes; flag 2 matches neither
    // mode and leaves the verdict true.
    EXPECT_EQ(RunPrestartStep(context_, job).file, c.passes) << c.flag << " " << c.file;
  }
  // The text after the file name is the verdict, not whether the file exists; it is False here
  // because flag 0 wanted the file.
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  Check file exist: " + dir_.File("missing") + " :False"));
}

TEST_F(PrestartStepTest, DirectoryFileCountSkipsHiddenSystemAndFolders) {
  namespace fs = std::filesystem;
  std::string quiet = dir_.File("quiet");
  fs::create_directories(quiet + "/sub");
  WriteWholeFile(quiet + "/.hidden", "x");
  WriteWholeFile(quiet + "/sub/deep.txt", "x");
  // A pipe is neither a directory nor a regular file, so it covers the entries that are left out
  // for their kind and not for their name.
  ASSERT_EQ(::mkfifo((quiet + "/pipe").c_str(), 0600), 0);
  fs::create_symlink(quiet + "/nowhere", quiet + "/dangling");
  std::string busy = dir_.File("busy");
  fs::create_directory(busy);
  WriteWholeFile(busy + "/one.txt", "x");
  // A link to a regular file counts as a file, which brings busy to 2, while the dangling link in
  // quiet adds nothing.
  fs::create_symlink(busy + "/one.txt", busy + "/link");

  EXPECT_EQ(DirectoryFileCount(dir_.File("missing")), -1);
  // A path to a file gives the same -1 as a missing path, so callers cannot tell the two apart.
  EXPECT_EQ(DirectoryFileCount(busy + "/one.txt"), -1);
  // The hidden file, the subfolder with the file inside it, the pipe and the dangling link are all
  // passed over.
  EXPECT_EQ(DirectoryFileCount(quiet), 0);
  EXPECT_EQ(DirectoryFileCount(quiet + "/"), 0);
  EXPECT_EQ(DirectoryFileCount(busy), 2);
  EXPECT_EQ(DirectoryFileCount(busy + "/"), 2);

  const struct {
    const char* flag;
    std::string dir;
    bool passes;
  } kCases[] = {
      {"0", dir_.File("missing"), true},
      {"0", quiet, true},
      {"0", busy, false},
      {"1", dir_.File("missing"), false},
      {"1", quiet, false},
      {"1", busy, true},
      {"5", busy, true},
  };
  int n = 0;
  for (const auto& c : kCases) {
    std::string job = "Dir" + std::to_string(n++);
    fixture_.AddJob(job,
                    {{"bPreCheckDirContent", "1"}, {"iPreDirFlag", c.flag}, {"sPreDir", c.dir}});
    // For a missing directory the count is -1: flag 0 asks for at most 0 and passes, flag 1 asks
    // for more than 0 and fails.
    EXPECT_EQ(RunPrestartStep(context_, job).directory, c.passes) << c.flag << " " << c.dir;
  }
  // For a missing directory the log gives this text in place of True or False, although the
  // verdict with flag 0 is a pass.
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Check dir contents: " + dir_.File("missing") +
                                    ": Directory not found"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Check dir contents: " + busy + ": False"));
}

TEST_F(PrestartStepTest, VariableEqualOrDiffer) {
  // Slot 4 has no name, so the search ends there and Late in slot 5 is never found.
  fixture_.Set("Variables", {{"VarName0", "Ready"},
                             {"VarType0", "0"},
                             {"VarBool0", "0"},
                             {"VarName1", "Count"},
                             {"VarType1", "1"},
                             {"VarInt1", "5"},
                             {"VarName2", "Mode"},
                             {"VarType2", "2"},
                             {"VarStr2", "Night"},
                             {"VarName3", "Odd"},
                             {"VarType3", "7"},
                             // Beyond the first empty name: not a variable.
                             {"VarName5", "Late"},
                             {"VarType5", "1"},
                             {"VarInt5", "9"}});
  // Names and text are compared with regard to case: night differs from Night and fails, but count
  // is not found at all and so passes. Odd has a type the check does not know, which passes too.
  const struct {
    const char* name;
    const char* equal;
    const char* value_name;
    const char* value;
    bool passes;
  } kCases[] = {
      {"Ready", "0", "bVarBool", "0", true},    {"Ready", "0", "bVarBool", "1", false},
      {"Ready", "1", "bVarBool", "0", false},   {"Ready", "1", "bVarBool", "1", true},
      {"Count", "0", "iVarInt", "5", true},     {"Count", "0", "iVarInt", "4", false},
      {"Count", "1", "iVarInt", "5", false},    {"Count", "1", "iVarInt", "-5", true},
      {"Mode", "0", "sVarStr", "Night", true},  {"Mode", "0", "sVarStr", "night", false},
      {"Mode", "1", "sVarStr", "Night", false}, {"Mode", "1", "sVarStr", "Day", true},
      {"Mode", "2", "sVarStr", "Day", true},    {"count", "0", "iVarInt", "4", true},
      {"Odd", "0", "iVarInt", "4", true},       {"Late", "0", "iVarInt", "1", true},
  };
  int n = 0;
  for (const auto& c : kCases) {
    std::string job = "Var" + std::to_string(n++);
    // Only the wanted value of the variable's own type is set; the other two stay at their
    // defaults, which play no part in the verdict.
    fixture_.AddJob(job, {{"bCheckVariable", "1"},
                          {"sVarName", c.name},
                          {"iVarEqual", c.equal},
                          {c.value_name, c.value}});
    EXPECT_EQ(RunPrestartStep(context_, job).variable, c.passes)
        << c.name << " " << c.equal << " " << c.value;
  }
  // The logged word is the value the job wants, not the verdict, so both words appear although the
  // variable itself stays false.
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  prestart, checking variable: Ready to: True"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  prestart, checking variable: Ready to: False"));
}

TEST_F(PrestartStepTest, StartDirectoryBecomesTheProcessDirectory) {
  // The current directory belongs to the whole test process, so it is remembered here and put back
  // once the three readings are taken.
  std::optional<std::string> before = CurrentDirectory();
  ASSERT_TRUE(before);
  fixture_.AddJob("Here", {{"bCheckStartDir", "1"}, {"sStartDir", dir_.path()}});
  fixture_.AddJob("Nowhere", {{"bCheckStartDir", "1"}, {"sStartDir", dir_.File("missing")}});

  PrestartResult here = RunPrestartStep(context_, "Here");
  std::optional<std::string> after = CurrentDirectory();
  PrestartResult nowhere = RunPrestartStep(context_, "Nowhere");
  std::optional<std::string> unchanged = CurrentDirectory();
  // Put back before the checks below, so that the tests that follow start from the old directory
  // even if one of these checks fails.
  ASSERT_TRUE(ChangeCurrentDirectory(*before));

  EXPECT_EQ(here.start_directory, dir_.path());
  // The system reports the directory with symbolic links resolved, so the expected path is made
  // canonical before the two are compared.
  EXPECT_EQ(after, std::filesystem::canonical(dir_.path()).string());
  // A failed change keeps the job going with the directory it named.
  EXPECT_EQ(nowhere.start_directory, dir_.File("missing"));
  EXPECT_TRUE(nowhere.disk_space && nowhere.file && nowhere.directory && nowhere.variable);
  // The failed change leaves the process in the directory of the job before, not in the one it
  // started from.
  EXPECT_EQ(unchanged, after);
  EXPECT_THAT(JobLog(), HasSubstr("Job  prestart: Directory changed to: " + dir_.path()));
  EXPECT_THAT(JobLog(), HasSubstr("Job  prestart: Directory could not be changed to: " +
                                  dir_.File("missing")));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Prestart: Attempt to set dir to " + dir_.path()));
}

}  // namespace
}  // namespace vx
