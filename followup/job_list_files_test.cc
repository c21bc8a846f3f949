/*
 * Runs the imports against a fixture store and files in a temporary folder, then checks the
 * resulting keys, the files left behind and the log text. A test usually writes its files with
 * Drop, sets the Config values that steer the import, calls one of the three entry points and
 * reads the outcome back through Jobs, Job and Exists. Debug logging is switched on for all tests,
 * because some outcomes, such as a file that was not even opened, show only there.
 */
#include "followup/job_list_files.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_info.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Ends its lines with CR LF, while many tests append sections with a bare LF, so files with mixed
// line ends are covered too.
const std::string kHeader = "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n";

class JobListFilesTest : public ::testing::Test {
 protected:
  JobListFilesTest() : clock_(At(2002, 4, 15, 10, 0, 0)), context_(&clock_, fixture_.home()) {
    context_.source = fixture_.source();
    // The writer is built from the source, so the fixture's source has to be in the context first.
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.settings.log_debug_info = true;
    context_.log.SetStartSettings("", true);
    fixture_.Set("Config", {{"bSaveDebug", "1"}});
  }
  // Dropping a name again overwrites the earlier file, which lets a test repair a broken file or
  // reuse one path for several cases.
  std::string Drop(const std::string& name, const std::string& contents) {
    WriteWholeFile(files_.File(name), contents);
    return files_.File(name);
  }
  std::vector<std::string> Jobs() {
    std::vector<std::string> names;
    TBrellRegIniFile(context_.source, context_.JobGroupKey()).ListSubkeys(&names);
    return names;
  }
  // An absent value reads as <missing>, which keeps it apart from a value stored as empty text.
  std::string Job(const std::string& job, const std::string& name) {
    return fixture_.Get("TimedJobs\\" + job, name);
  }
  bool Exists(const std::string& path) { return StatFile(path).has_value(); }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }

  // The order of these members matters: the context is built with the fixture's home and the
  // clock's address, so both must come before it.
  StoreFixture fixture_;
  TempDir files_;
  FakeClock clock_;
  ServiceContext context_;
};

TEST_F(JobListFilesTest, FirstSectionIsTheHeaderWhateverItsName) {
  // Early comes first and is dropped although it looks like a job. SaveFileInfo still supplies the
  // file type because that is looked up by name, and it is then imported as a job: three sections
  // less one give the two jobs in the log.
  std::string path =
      Drop("a.vxj", "[Early]\nsJobName=Early\n" + kHeader + "[Later]\nsJobName=Later\n");
  EXPECT_TRUE(ImportJobListFile(context_, path, false));
  EXPECT_THAT(Jobs(), ElementsAre("Later", "SaveFileInfo"));
  EXPECT_EQ(Job("SaveFileInfo", "sFileType"), "Vantorix Job List Save File");
  EXPECT_THAT(DebugLog(), HasSubstr("Debug: . Starting attempt to read file: " + path + "\r\n"));
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug: . Job List File Read: File: " + path + " read. 2 jobs added.\r\n"));
}

TEST_F(JobListFilesTest, AFileOfManyJobsIsWrittenWhole) {
  std::string text = kHeader;
  // No section has an sJobName, so each job counts as new and the file may be deleted after the
  // import.
  for (int job = 0; job < 250; ++job) text += "[J" + std::to_string(job) + "]\niHour=1\n";
  fixture_.Set("Config", {{"bFileRefreshDelete", "1"}});
  std::string path = Drop("a.vxj", text);
  EXPECT_TRUE(ImportJobListFile(context_, path, false));
  EXPECT_EQ(Jobs().size(), 250u);
  EXPECT_EQ(Job("J249", "iHour"), "1");
  EXPECT_FALSE(Exists(path));
}

TEST_F(JobListFilesTest, KindLettersDecideHowValuesAreStored) {
  // Covers blanks around the equals sign, quotes that protect outer blanks, unknown and upper-case
  // kind letters, a line without a value, a comment, and ihour as a repeat of iHour in another
  // letter case.
  std::string path = Drop("a.vxj", kHeader +
                                       "[Job]\r\n"
                                       "bOn = 1\r\nbYes=yes\r\niHour=7\r\niBad=12abc\r\n"
                                       "sCmd=\" run it \"\r\nsEmpty=\r\nxOther=1\r\nIUpper=3\r\n"
                                       "this line is broken\r\n; comment=1\r\n"
                                       "ihour=8\r\n");
  ASSERT_TRUE(ImportJobListFile(context_, path, false));
  EXPECT_EQ(Job("Job", "bOn"), "1");
  EXPECT_EQ(Job("Job", "bYes"), "0");
  EXPECT_EQ(Job("Job", "iHour"), "7") << "the first of a repeated name wins";
  EXPECT_EQ(Job("Job", "iBad"), "0");
  EXPECT_EQ(Job("Job", "sCmd"), " run it ");
  EXPECT_EQ(Job("Job", "sEmpty"), "");
  EXPECT_EQ(Job("Job", "xOther"), "<missing>");
  EXPECT_EQ(Job("Job", "IUpper"), "<missing>");
  EXPECT_EQ(Job("Job", "sJobName"), "<missing>") << "only what the file names is written";
}

// Files that fail their checks change nothing in the store and are never deleted, also with
// replace, erase-all and delete on.
TEST_F(JobListFilesTest, RejectedFilesChangeNothing) {
  // The length comes from the literal itself, so its embedded NULs are kept and nothing past
  // its end is read.
  constexpr char kBinaryStart[] = "MZ\x90\0\x03\0\0\0[x]\n\xff\xfe\0[";
  // The subtracted 1 leaves out the literal's own closing NUL.
  std::string binary(kBinaryStart, sizeof kBinaryStart - 1);
  // As 37 and 256 share no factor, each run of 256 steps gives every byte value once, so the
  // content is varied yet the same in each run.
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>(i * 37 % 256);
  // Keep adds one value to 1000 times 100, which makes 100001, one over the limit, while 1001 jobs
  // stay well below the job limit.
  std::string many = kHeader + "[Keep]\r\niHour=9\r\n";
  for (int job = 0; job < 1000; ++job) {
    many += "[J" + std::to_string(job) + "]\r\n";
    for (int value = 0; value < 100; ++value) many += "s" + std::to_string(value) + "=x\r\n";
  }
  std::string huge = kHeader + "[Keep]\r\niHour=9\r\n[Big]\r\n";
  // The fill alone is as long as the limit, so the lines around it push the file over.
  huge += "sFill=" + std::string(kMaxJobListFileBytes, 'x') + "\r\n";
  struct Case {
    std::string name;
    std::string contents;
    std::string job_line;
    std::string debug_line;
  };
  // Several cases put a good Keep section with iHour=9 before the fault. An import that wrote
  // while it was still checking would change the stored 5.
  const Case cases[] = {
      {"only header", kHeader, "it holds no jobs.", "has no job data!"},
      {"type case", "[SaveFileInfo]\nsFileType=Vantorix job list save file\n[Keep]\niHour=9\n",
       "it is not a job list save file.", "invalid file format"},
      {"binary", binary, "it is not a job list save file.", "invalid file format"},
      {"empty file", "", "it is not a job list save file.", "invalid file format"},
      {"broken lines only", kHeader + "[Keep]\niHour=9\n[New]\nsome broken line\n",
       "section [New] holds no values.", "Error reading Data!"},
      {"key path", kHeader + "[Keep]\niHour=9\n[\\Software\\Other]\nsX=1\n",
       "section [\\Software\\Other] cannot name a job.", ""},
      {"huge", huge, "it is larger than 16777216 bytes.", ""},
      {"many values", many, "it holds more than 100000 values.", ""},
  };
  fixture_.AddJob("Keep", {{"iHour", "5"}, {"sCmd", "old"}});
  fixture_.Set(
      "Config",
      {{"bFileRefreshDelete", "1"}, {"bFileRefreshEraseReg", "1"}, {"bFileRefreshReplace", "1"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Drop("a.vxj", c.contents);
    fixture_.Set("Config", {{"sFileRefreshFileName", path}});
    // The same file goes through both entry points: here with replace on, then through the
    // refresh, which also has erase-all on.
    EXPECT_FALSE(ImportJobListFile(context_, path, true));
    FileRefresh(context_);
    EXPECT_THAT(Jobs(), ElementsAre("Keep"));
    EXPECT_EQ(Job("Keep", "iHour"), "5");
    EXPECT_EQ(Job("Keep", "sCmd"), "old");
    EXPECT_TRUE(Exists(path));
    EXPECT_THAT(JobLog(), HasSubstr("Job list file " + path + " was not imported: " + c.job_line));
    if (!c.debug_line.empty()) {
      EXPECT_THAT(DebugLog(),
                  HasSubstr("Debug: . Job List File Read: File: " + path + " " + c.debug_line));
    }
  }
  EXPECT_THAT(DebugLog(), Not(HasSubstr("Removing all jobs")));
}

TEST_F(JobListFilesTest, ExistingJobMergedOrReplaced) {
  struct Case {
    bool replace;
    std::string kept_value;
    bool file_kept;
  };
  // A merge keeps the old sCmd and therefore the file as well; a replacement erases the key first,
  // so sCmd is gone and the file can be deleted.
  const Case cases[] = {{false, "old", true}, {true, "<missing>", false}};
  fixture_.Set("Config", {{"bFileRefreshDelete", "1"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    // Puts iHour back to 5, since the first case leaves it at 9 and the second would otherwise
    // prove nothing.
    fixture_.AddJob("Backup", {{"iHour", "5"}, {"sCmd", "old"}});
    std::string path = Drop("a.vxj", kHeader + "[Backup]\nsJobName=Backup\niHour=9\n");
    EXPECT_TRUE(ImportJobListFile(context_, path, c.replace));
    EXPECT_EQ(Job("Backup", "iHour"), "9");
    EXPECT_EQ(Job("Backup", "sCmd"), c.kept_value);
    EXPECT_EQ(Exists(path), c.file_kept);
  }
}

TEST_F(JobListFilesTest, NewJobsDeleteTheFileOnlyWhenAsked) {
  std::string path = Drop("a.vxj", kHeader + "[New]\nsJobName=New\n");
  EXPECT_TRUE(ImportJobListFile(context_, path, false));
  EXPECT_TRUE(Exists(path));
  fixture_.Set("Config", {{"bFileRefreshDelete", "1"}});
  // Replace is needed here because the job exists by now: a merge would keep the file even with
  // deletion on.
  EXPECT_TRUE(ImportJobListFile(context_, path, true));
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(ImportJobListFile(context_, path, true));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug. Schedule file: " + path + " not found\r\n"));
}

TEST_F(JobListFilesTest, EraseAllLeavesExactlyTheImportedJobs) {
  fixture_.AddJob("Old1");
  fixture_.AddJob("Old2");
  Drop("a.vxj", kHeader + "[A]\nsJobName=A\n");
  Drop("b.vxj", kHeader + "[B]\nsJobName=B\n");
  std::string pattern = files_.path() + "/*.vxj";
  fixture_.Set("Config", {{"sFileRefreshFileName", pattern}, {"bFileRefreshEraseReg", "1"}});
  FileRefresh(context_);
  // A is still there after the second file, which shows that the group was emptied once and not
  // before each file.
  EXPECT_THAT(Jobs(), ElementsAre("A", "B"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug: . File Refresh looking for: " + pattern + "\r\n"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug: . Removing all jobs from registry...\r\n"));
}

TEST_F(JobListFilesTest, EraseAllWithoutAFileKeepsTheJobs) {
  fixture_.AddJob("Old1");
  fixture_.Set("Config",
               {{"sFileRefreshFileName", files_.File("none.vxj")}, {"bFileRefreshEraseReg", "1"}});
  // The named file fails in its checks, and the pattern below matches nothing, so neither way
  // reaches the erase.
  FileRefresh(context_);
  fixture_.Set("Config", {{"sFileRefreshFileName", files_.path() + "/*.vxj"}});
  FileRefresh(context_);
  EXPECT_THAT(Jobs(), ElementsAre("Old1"));
}

TEST_F(JobListFilesTest, WildcardImportsInNameOrderAndStopsAtAFailure) {
  Drop("1.vxj", kHeader + "[One]\nsJobName=One\n");
  Drop("2.vxj", "[SaveFileInfo]\nsFileType=something else\n[Two]\nsJobName=Two\n");
  Drop("3.vxj", kHeader + "[Three]\nsJobName=Three\n");
  Drop(".hidden.vxj", kHeader + "[Hidden]\nsJobName=Hidden\n");
  Drop("4.txt", kHeader + "[Other]\nsJobName=Other\n");
  // A folder that matches the pattern and sorts first. If it counted as a failed file, the run
  // would stop before 1.vxj.
  ASSERT_EQ(mkdir(files_.File("0.vxj").c_str(), 0755), 0);
  fixture_.Set("Config",
               {{"sFileRefreshFileName", files_.path() + "/*.vxj"}, {"bFileRefreshDelete", "1"}});
  FileRefresh(context_);
  EXPECT_THAT(Jobs(), ElementsAre("One"));
  EXPECT_FALSE(Exists(files_.File("1.vxj")));
  EXPECT_TRUE(Exists(files_.File("2.vxj")));
  EXPECT_TRUE(Exists(files_.File("3.vxj")));
  // The third file is not merely refused: the run ends at the second, so no attempt to read the
  // third is logged.
  EXPECT_THAT(DebugLog(), Not(HasSubstr(files_.File("3.vxj"))));

  // With the second file repaired, the next refresh takes it and the one that was waiting behind
  // it.
  Drop("2.vxj", kHeader + "[Two]\nsJobName=Two\n");
  FileRefresh(context_);
  // The names come in key order, not in the order of import, so Three stands before Two.
  EXPECT_THAT(Jobs(), ElementsAre("One", "Three", "Two"));
  EXPECT_FALSE(Exists(files_.File("3.vxj")));
  EXPECT_TRUE(Exists(files_.File(".hidden.vxj")));
  EXPECT_TRUE(Exists(files_.File("4.txt")));
}

TEST_F(JobListFilesTest, StartupImportRunsOnceByDefault) {
  std::string path = Drop("start.vxj", kHeader + "[Boot]\nsJobName=Boot\n");
  StartupImport(context_);
  EXPECT_THAT(fixture_.Get("Config", "bStartupFileLoaded"), "<missing>")
      << "no file named, nothing done";
  fixture_.Set("Config", {{"sStartupFileName", path}});
  StartupImport(context_);
  EXPECT_EQ(Job("Boot", "sJobName"), "Boot");
  EXPECT_EQ(fixture_.Get("Config", "bStartupFileLoaded"), "1");
  EXPECT_THAT(JobLog(), HasSubstr("Job list file " + path + " was imported at service start."));
  // With the job erased, a second import would bring it back, so an empty group proves that the
  // call was skipped.
  TBrellRegIniFile(context_.source, context_.JobGroupKey()).EraseKey("Boot");
  StartupImport(context_);
  EXPECT_THAT(Jobs(), ElementsAre());

  // With the once setting off, the file is imported again and the mark stays at 0, as it is
  // written only when the setting is on.
  fixture_.Set("Config", {{"bLoadStartupFileOnce", "0"}, {"bStartupFileLoaded", "0"}});
  StartupImport(context_);
  EXPECT_THAT(Jobs(), ElementsAre("Boot"));
  EXPECT_EQ(fixture_.Get("Config", "bStartupFileLoaded"), "0");
}

}  // namespace
}  // namespace vx
