/*
 * Runs the watchdog job against a store and clock that the tests control, and checks its success
 * flag and debug lines. The base fixture creates one job, and its helpers write numbered
 * conditions into it before a run goes through the public entry point. Tests that loop over a case
 * table rewrite condition 1, so what one case stores is still there for the next. Process, disk
 * and file tests use the machine itself, while a script answers for services and a fake
 * environment or a test X server supplies window titles.
 */
#include "jobs/system/watchdog_job.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/local_time.h"
#include "testing/child_process.h"
#include "testing/fake_env.h"
#include "testing/fake_program.h"
#include "testing/handler_fixture.h"
#include "testing/test_name.h"
#include "testing/test_x_server.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

class WatchdogTest : public ::testing::Test {
 protected:
  WatchdogTest() : fixture_(At(2002, 4, 15, 10, 30, 0)) {
    fixture_.AddJob("Watch", {{"iJobType", "13"}});
    // A display inherited from the developer's session would add real windows to the title tests.
    unsetenv("DISPLAY");
  }

  // Adds or overwrites condition n. An empty number writes nothing, so a number stored earlier for
  // the same n stays in force.
  void Condition(int n, int kind, const std::string& subject, const std::string& number = "") {
    std::string i = std::to_string(n);
    fixture_.Set("TimedJobs\\Watch",
                 {{"iWatchDogJobType" + i, std::to_string(kind)}, {"sWatchDogDataS" + i, subject}});
    if (!number.empty()) fixture_.Set("TimedJobs\\Watch", {{"IWatchDogDataI" + i, number}});
  }
  // Each call takes a fresh context, while the idle reference stays in the fixture; that lets
  // successive runs measure from one another.
  bool Run() {
    HandlerContext handler = fixture_.Context();
    return RunWatchdogJob(handler, JobRun{"Watch", 0, ""}) == JobOutcome::kSucceeded;
  }
  std::string DebugLog() { return fixture_.DebugLog(); }
  // A file whose last modification is `when` on the local clock.
  std::string FileDated(const std::string& name, const LocalDateTime& when) {
    std::string path = fixture_.home() + "/" + name;
    WriteWholeFile(path, "x");
    int64_t ns = InstantOf(when).value();
    // The first entry is the access time, the second the modification time, which the date rule
    // reads. The division keeps whole seconds.
    timespec times[2] = {{ns / 1'000'000'000, 0}, {ns / 1'000'000'000, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }
  // A directory holding `count` plain files, and a hidden one and a folder that do not count.
  std::string FolderWith(int count) {
    // The count in the name keeps the folders apart and makes a repeated call return the same path
    // with the same files.
    std::string dir = fixture_.home() + "/files" + std::to_string(count);
    std::filesystem::create_directories(dir + "/sub");
    WriteWholeFile(dir + "/.hidden", "");
    for (int i = 0; i < count; ++i) WriteWholeFile(dir + "/f" + std::to_string(i), "");
    return dir;
  }

  HandlerFixture fixture_;
};

// The name this test program runs under, as /proc shows it.
std::string OwnProcessName() {
  // comm ends with a line feed, which has to go or the name would not match.
  std::string comm = ReadWholeFile("/proc/self/comm");
  return comm.substr(0, comm.find('\n'));
}

constexpr char kNoProcess[] = "vx-no-such-process";
// The largest int32_t; as a number of megabytes it asks for about 2 PiB, so the disk test fails on
// an ordinary machine.
constexpr char kHuge[] = "2147483647";

struct ListCase {
  const char* what;
  // Kind and subject (and number) of conditions 1, 2, ... in order; kind 0 leaves a gap.
  std::vector<std::vector<std::string>> conditions;
  bool success;
};

// GoogleTest finds this by argument-dependent lookup and shows the description instead of the raw
// bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class WatchdogListTest : public WatchdogTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(WatchdogListTest, LastDecidingConditionWinsAndDiskAndFilesOnlyLower) {
  const ListCase& c = GetParam();
  for (size_t i = 0; i < c.conditions.size(); ++i) {
    const std::vector<std::string>& cond = c.conditions[i];
    std::string subject = cond[1] == "<self>" ? OwnProcessName() : cond[1];
    // Kind 0 writes nothing but still uses up its number: in the gap case conditions 1 and 3 are
    // stored, 2 is missing, and the failure of 1 stands.
    if (cond[0] != "0")
      Condition(static_cast<int>(i) + 1, std::stoi(cond[0]), subject,
                cond.size() > 2 ? cond[2] : "");
  }
  EXPECT_EQ(Run(), c.success);
}

// Order decides: a failed disk then a running process gives false, then true, and succeeds, while
// the reverse ends on false. The two rows for drive C differ only in letter case, and only the
// lower-case one is really measured.
INSTANTIATE_TEST_SUITE_P(
    Lists, WatchdogListTest,
    ::testing::Values(
        ListCase{"empty list succeeds", {}, true},
        ListCase{"own process runs", {{"1", "<self>"}}, true},
        ListCase{"process name ignores case", {{"1", "SYSTEM_TESTS"}}, true},
        ListCase{"missing process fails", {{"1", kNoProcess}}, false},
        ListCase{"empty process name fails", {{"1", ""}}, false},
        ListCase{"a gap ends the list", {{"1", kNoProcess}, {"0", ""}, {"1", "<self>"}}, false},
        ListCase{"failed disk then running process", {{"2", "/", kHuge}, {"1", "<self>"}}, true},
        ListCase{
            "missing process then disk with room", {{"1", kNoProcess}, {"2", "/", "0"}}, false},
        ListCase{"running process then failed disk", {{"1", "<self>"}, {"2", "/", kHuge}}, false},
        ListCase{"upper-case drive tests nothing", {{"2", "C:\\", kHuge}}, true},
        ListCase{"lower-case drive c is the root", {{"2", "c:\\", kHuge}}, false},
        ListCase{"unmapped drive has no space", {{"2", "q", "1"}}, false},
        ListCase{"unknown kind tests nothing", {{"1", kNoProcess}, {"9", "x"}}, false}),
    NameFromWhat());

TEST_F(WatchdogTest, MaximumFilesCountsPlainFilesAndPassesAMissingFolder) {
  const struct {
    std::string dir;
    // Empty leaves the number unset and tests the default of 100. Those rows come first, because a
    // stored number would stay for the rows after it.
    std::string number;
    bool success;
  } kCases[] = {
      {FolderWith(100), "", true},
      {FolderWith(101), "", false},
      {FolderWith(3), "2", false},
      {fixture_.home() + "/missing", "0", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dir);
    Condition(1, 3, c.dir, c.number);
    EXPECT_EQ(Run(), c.success);
  }
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog checking for max files, dir: " +
                                    FolderWith(101) + " test: 100 actual: 101"));
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  Watchdog dir not found: " + fixture_.home() + "/missing"));
}

TEST_F(WatchdogTest, FileFoundWithItsDateRule) {
  // The two files lie two seconds apart across midnight, so a rule by elapsed time, such as the
  // last 24 hours, would treat them alike and fail here.
  std::string today = FileDated("today.txt", At(2002, 4, 15, 0, 0, 1));
  std::string yesterday = FileDated("yesterday.txt", At(2002, 4, 14, 23, 59, 59));
  const struct {
    std::string path;
    const char* rule;
    bool success;
  } kCases[] = {
      {today, "0", true},
      {today, "1", true},
      {today, "2", false},
      {yesterday, "0", true},
      {yesterday, "1", false},
      {yesterday, "2", true},
      {fixture_.home() + "/none.txt", "0", false},
      {fixture_.home(), "0", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + " rule " + c.rule);
    Condition(1, 4, c.path, c.rule);
    EXPECT_EQ(Run(), c.success);
  }
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog file not found: " + yesterday));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog file found: " + today));
}

// The clock starts at 10:30, where the first run succeeds and sets the reference. At 10:35 only 5
// of 10 minutes have passed, and the failure leaves the reference alone, so at 10:40 the full 10
// are counted.
TEST_F(WatchdogTest, IdleMinutesShareOneReferenceAndResetOnSuccess) {
  Condition(1, 6, "");
  fixture_.Set("TimedJobs\\Watch", {{"iWatchDogDataI1", "10"}});
  EXPECT_TRUE(Run()) << "the first test after start";
  fixture_.clock().AdvanceSeconds(5 * 60);
  EXPECT_FALSE(Run());
  fixture_.clock().AdvanceSeconds(5 * 60);
  EXPECT_TRUE(Run()) << "ten minutes after the first success";
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog: idle minutes: 5 (10) failed"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog: idle minutes: 10 (10) successful"));
  fixture_.Set("TimedJobs\\Watch", {{"iWatchDogDataI1", "-1"}});
  // Moves the clock off the last success; otherwise the reference would equal now even without a
  // reset.
  fixture_.clock().AdvanceSeconds(60);
  EXPECT_TRUE(Run());
  EXPECT_EQ(fixture_.idle_reference(), fixture_.clock().Now()) << "a negative number resets it too";
}

// A fake systemctl that lists one service and says only that one is active,
// recording its arguments.
class WatchdogServiceTest : public WatchdogTest {
 protected:
  // The script's patterns are tried in order: a listing returns both services, is-active succeeds
  // for ssh.service alone, and other calls exit with 3, which reads as not running. The leading
  // star lets options such as -H db1 come before the command.
  WatchdogServiceTest() {
    std::string script = fixture_.home() + "/systemctl";
    WriteFakeProgram(script, fixture_.home() + "/args",
                     "case \"$*\" in\n"
                     "  *list-units*) printf 'ssh.service loaded active running OpenBSD Secure "
                     "Shell server\\ncron.service loaded inactive dead Regular background program "
                     "processing daemon\\n' ;;\n"
                     "  *'is-active --quiet ssh.service') exit 0 ;;\n"
                     "  *) exit 3 ;;\n"
                     "esac\n");
    setenv("VX_SYSTEMCTL", script.c_str(), 1);
  }
  // The variable is process-wide and would otherwise leak into later tests.
  ~WatchdogServiceTest() override { unsetenv("VX_SYSTEMCTL"); }
};

TEST_F(WatchdogServiceTest, ServiceRunningByDisplayNameOnThisOrAnotherComputer) {
  const struct {
    const char* computer;
    const char* display;
    bool success;
  } kCases[] = {
      {"", "OpenBSD Secure Shell server", true},
      {"", "openbsd secure shell SERVER", true},
      {"", "ssh", true},
      {"", "Regular background program processing daemon", false},
      {"", "No such service", false},
      {"db1", "OpenBSD Secure Shell server", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.display);
    Condition(1, 5, c.computer);
    // The second text of condition 1: the value name ends in S2, followed by the condition number.
    fixture_.Set("TimedJobs\\Watch", {{"sWatchDogDataS21", c.display}});
    EXPECT_EQ(Run(), c.success);
  }
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/args"),
              HasSubstr("-H db1 is-active --quiet ssh.service"));
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  Watchdog: service: OpenBSD Secure Shell server\\ is running"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog: service: No such service\\ is not running"));
}

TEST_F(WatchdogTest, WithoutADisplayOnlyTheEmptyTitleIsOpen) {
  Condition(1, 7, "");
  EXPECT_TRUE(Run());
  Condition(1, 7, "xterm");
  EXPECT_FALSE(Run());
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Watchdog checking for window running: xterm"));
}

TEST_F(WatchdogTest, AWindowTitleCountsByItsFirst255Characters) {
  FakeEnv env;
  std::string long_title = std::string(255, 'w') + "tail";
  env.top_level_window_titles = [&] { return std::vector<std::string>{long_title}; };
  fixture_.UseEnv(env);
  Condition(1, 7, long_title.substr(0, 255));
  EXPECT_TRUE(Run());
  // The subject's 259 characters can never equal an open title cut to 255.
  Condition(1, 7, long_title);
  EXPECT_FALSE(Run());
  EXPECT_EQ(env.calls(),
            (std::vector<std::string>{"TopLevelWindowTitles()", "TopLevelWindowTitles()"}));
}

TEST_F(WatchdogTest, WindowTitleMatchesWholeAndWithItsLetterCase) {
  TestXServer x_server("Vantorix test window");
  ASSERT_TRUE(x_server.ok());
  // A prefix and a change of case both fail; the empty title passes although a named window is
  // open.
  const struct {
    const char* title;
    bool success;
  } kCases[] = {
      {"Vantorix test window", true},
      {"Vantorix test", false},
      {"vantorix test window", false},
      {"", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    Condition(1, 7, c.title);
    EXPECT_EQ(Run(), c.success);
  }
}

}  // namespace
}  // namespace vx
