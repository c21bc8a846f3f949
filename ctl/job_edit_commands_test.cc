/*
 * Drives the job editor on the fixture's store and checks four things: the exit code, the values
 * written, the text printed and the change signal. A test calls Commands() for an editor, reads
 * the store back through Job(), and asks TakeSignal() whether a write told the service. The
 * parameterised cases go both ways, from options to stored values with Add and from stored values
 * to words with ReadJob. The output streams collect the text of every editor in a test, so a check
 * on one command's text may need them cleared first.
 */
#include "ctl/job_edit_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "store/password_scramble.h"
#include "store/value_catalogue.h"
#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class JobEditCommandsTest : public ::testing::Test {
 protected:
  // Each call builds a new editor, so between two commands of a test only the store and the two
  // streams carry anything over.
  JobEditCommands Commands() {
    return JobEditCommands(fixture_.home(), &fixture_.hives(), out_, err_);
  }
  // Looks below TimedJobs, the group used when the settings name no other. `job` may go deeper, as
  // in "Twice\\Extra", and an absent value reads as "<missing>".
  std::string Job(const std::string& job, const std::string& name) {
    return fixture_.Get("TimedJobs\\" + job, name);
  }
  // Reads the change signal and clears it, as the service does.
  bool TakeSignal() {
    // The value must be read before it is cleared; clearing it makes the next call report only
    // writes made since this one.
    bool raised = fixture_.Get("NT Service", "bNewJobsToRead") == "1";
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    return raised;
  }

  StoreFixture fixture_;
  std::ostringstream out_, err_;
};

TEST_F(JobEditCommandsTest, AddWritesTheCommonProgramJob) {
  ASSERT_EQ(Commands().Add("Every", {.every = "2s", .program = "/bin/true", .hold = true}), kExitOk)
      << err_.str();
  EXPECT_EQ(Job("Every", "sJobName"), "Every");
  // An interval in seconds is type 6 with N in iCustomTimeHourMin, so "2s" gives 6 and 2. Minutes
  // use type 3, as the list test below shows.
  EXPECT_EQ(Job("Every", "iCustomTimeType"), "6");
  EXPECT_EQ(Job("Every", "iCustomTimeHourMin"), "2");
  EXPECT_EQ(Job("Every", "iHold"), "1");
  EXPECT_TRUE(TakeSignal());

  ASSERT_EQ(
      Commands().Add(
          "At", {.at = "07:30:15", .program = "/bin/echo", .args = "hi there", .days = "mon,sun"}),
      kExitOk);
  // The time is split into three numbers stored without leading zeros, so "07" becomes "7".
  EXPECT_EQ(Job("At", "iHour") + ":" + Job("At", "iMin") + ":" + Job("At", "iSec"), "7:30:15");
  EXPECT_EQ(Job("At", "iFrequency"), "4");
  // Sunday and Monday hold the first two places of the mask, whatever order the option names them
  // in; a week starting on Monday would give "1000001".
  EXPECT_EQ(Job("At", "sFrequency Data"), "1100000");
  EXPECT_EQ(Job("At", "sCommand Line"), "hi there");

  ASSERT_EQ(Commands().Add("Demand", {.on_demand = true}), kExitOk);
  EXPECT_EQ(Job("Demand", "iCustomTimeType"), "5");
  // Differs from "Demand" only in case, which is enough for the name to count as taken.
  EXPECT_EQ(Commands().Add("demand", {.on_demand = true}), kExitUsage) << "exists already";
  // The refused calls share one name, so the single check after them shows that none of them left
  // a job behind.
  EXPECT_EQ(Commands().Add("Bad", {.at = "25:00"}), kExitUsage);
  EXPECT_EQ(Commands().Add("Bad", {.every = "5h"}), kExitUsage);
  EXPECT_EQ(Commands().Add("Bad", {.at = "10:00", .days = "mon,xyz"}), kExitUsage);
  EXPECT_EQ(Job("Bad", "sJobName"), "<missing>");
}

// One kind of schedule: the options given, the values they must become and the words read back.
// `written` may be empty, as for the weekdays case, which checks the words alone.
struct AddCase {
  const char* what;
  JobAddOptions options;
  std::vector<std::pair<std::string, std::string>> written;
  // The schedule in words that `job list` shows for it.
  const char* words;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label instead of the
// raw bytes of the struct.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.what; }

class JobAddTest : public JobEditCommandsTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(JobAddTest, WritesTheScheduleOfEachKind) {
  const AddCase& c = GetParam();
  // Every case starts from a store of its own, so the name "Job" is free each time.
  ASSERT_EQ(Commands().Add("Job", c.options), kExitOk) << err_.str();
  for (const auto& [name, value] : c.written) EXPECT_EQ(Job("Job", name), value) << name;
  JobDetails details;
  // ReadJob gets only the job's name, so the words must come from the stored values and not from
  // the options.
  ASSERT_EQ(Commands().ReadJob("Job", &details), kExitOk);
  EXPECT_EQ(details.schedule, c.words);
}

// Listed items go to numbered values from 0: "1,15" becomes sFreq0 = 1 and sFreq1 = 15. A listed
// time is stored in full but shown without zero seconds, so "7:15" is stored as "07:15:00" and
// shown as "07:15", while "12:00:30" keeps its seconds.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JobAddTest,
    ::testing::Values(
        AddCase{"listed times",
                {.times = "7:15,12:00:30"},
                {{"iCustomTimeType", "2"},
                 {"sCustomTime0", "07:15:00"},
                 {"sCustomTime1", "12:00:30"},
                 {"iFrequency", "1"}},
                "every day at 07:15 and 12:00:30"},
        AddCase{"minutes after the start",
                {.after_start = "5", .type = "2"},
                {{"iCustomTimeType", "4"}, {"iCustomTimeHourMin", "5"}, {"iJobType", "2"}},
                "5 minutes after the service starts"},
        AddCase{"days of the month",
                {.at = "09:00", .month_days = "1,15"},
                {{"iFrequency", "6"}, {"sFreq0", "1"}, {"sFreq1", "15"}},
                "on the 1st and 15th of the month at 09:00"},
        AddCase{"the last day",
                {.at = "23:00", .last_day = true},
                {{"iFrequency", "7"}},
                "on the last day of the month at 23:00"},
        AddCase{"the n-th weekday",
                {.every = "10m", .nth_weekday = "last,fri"},
                {{"iFrequency", "8"}, {"sFrequency Data", "35"}},
                "every 10 minutes on the last Friday of the month"},
        AddCase{"every N days",
                {.at = "04:00", .every_days = "3", .from = "2026/12/01"},
                {{"iFrequency", "9"}, {"sFrequency Data", "2026/12/01"}, {"sFreq0", "3"}},
                "every 3 days from 2026/12/01 at 04:00"},
        AddCase{"listed dates",
                {.at = "04:00", .dates = "2026/12/24,2026/12/31"},
                {{"iFrequency", "5"}, {"sFreq0", "2026/12/24"}, {"sFreq1", "2026/12/31"}},
                "on 2026/12/24 and 2026/12/31 at 04:00"},
        AddCase{
            "weekdays", {.at = "02:30", .days = "mon,tue,wed,thu,fri"}, {}, "weekdays at 02:30"}),
    NameFromWhat());

TEST_F(JobEditCommandsTest, AddRefusesABadValueWithTheCataloguesWordsAndWritesNothing) {
  // Where the catalogue refuses a value, the expected text is built with CheckValueText, so the
  // test follows the catalogue's wording. Mistakes in the options themselves are matched by a
  // fixed fragment. The hour 24 of `at` is refused as a value of iHour, but a bad entry in `times`
  // is refused as an option.
  struct Bad {
    JobAddOptions options;
    std::string why;
  } cases[] = {
      {{.at = "24:00"}, "iHour " + CheckValueText(*FindValue(ValueKey::kJob, "iHour"), "24")},
      {{.on_demand = true, .type = "99"},
       "iJobType " + CheckValueText(*FindValue(ValueKey::kJob, "iJobType"), "99")},
      {{.after_start = "soon"},
       "iCustomTimeHourMin " +
           CheckValueText(*FindValue(ValueKey::kJob, "iCustomTimeHourMin"), "soon")},
      {{.at = "01:00", .last_day = true, .dates = "2026/01/01"}, "at most one of --days"},
      {{.at = "01:00", .every = "5m"}, "give one of --at"},
      {{.at = "01:00", .every_days = "2"}, "--every-days needs --from"},
      {{.at = "01:00", .every_days = "0", .from = "2026/12/01"}, "--every-days takes a number"},
      {{.at = "01:00", .nth_weekday = "fifth,mon"}, "--nth-weekday takes"},
      {{.times = "10:00,25:00"}, "--times takes"},
  };
  for (const Bad& bad : cases) {
    // Without this a message left by an earlier case could satisfy the match.
    err_.str("");
    EXPECT_EQ(Commands().Add("Bad", bad.options), kExitUsage) << bad.why;
    EXPECT_THAT(err_.str(), HasSubstr(bad.why));
  }
  EXPECT_EQ(Job("Bad", "sJobName"), "<missing>");
  // A refused command must not make the service rebuild its list either.
  EXPECT_FALSE(TakeSignal());
}

TEST_F(JobEditCommandsTest, SetChecksNamesKindsAndRanges) {
  fixture_.AddJob("Daily");
  EXPECT_EQ(Commands().Set("Daily", "iFrequncy", "3", false), kExitUsage);
  EXPECT_THAT(err_.str(), HasSubstr("iFrequncy: unknown, did you mean iFrequency?"));
  EXPECT_EQ(Commands().Set("Daily", "iHour", "24", false), kExitUsage);
  EXPECT_EQ(Commands().Set("Daily", "bDeleteJob", "yes", false), kExitUsage);
  EXPECT_FALSE(TakeSignal()) << "nothing was written";
  // Names match without regard to case, so this sets the value that is read back as iHour.
  EXPECT_EQ(Commands().Set("Daily", "IHOUR", "23", false), kExitOk);
  EXPECT_EQ(Job("Daily", "iHour"), "23");
  // Numbered names are known to the catalogue too, and 2024 is a leap year, so the date exists.
  EXPECT_EQ(Commands().Set("Daily", "sFreq12", "2024/02/29", false), kExitOk);
  // With `force` a name unknown to the catalogue is written as given.
  EXPECT_EQ(Commands().Set("Daily", "sCustomValue", "x", true), kExitOk);
  EXPECT_EQ(Job("Daily", "sCustomValue"), "x");
  EXPECT_TRUE(TakeSignal());
  EXPECT_EQ(Commands().Set("Nobody", "iHour", "1", false), kExitNotFound);

  EXPECT_EQ(Commands().Unset("Daily", "iHour"), kExitOk);
  EXPECT_EQ(Job("Daily", "iHour"), "<missing>");
  // The value went with the first Unset, so the second has nothing to remove and says so by its
  // exit code.
  EXPECT_EQ(Commands().Unset("Daily", "iHour"), kExitNotFound);
  EXPECT_EQ(Commands().Unset("Daily", "sJobName"), kExitUsage);
}

TEST_F(JobEditCommandsTest, CopyRenameAndRemoveMoveWholeJobs) {
  fixture_.AddJob("Daily", {{"iHour", "10"}});
  // A subkey below the job shows whether Copy and Rename take the whole tree or just the job's own
  // values.
  fixture_.Set("TimedJobs\\Daily\\Extra", {{"sKeep", "kept"}});
  ASSERT_EQ(Commands().Copy("Daily", "Twice"), kExitOk) << err_.str();
  // sJobName has to follow the new key name; a plain copy of the values would leave "Daily" here.
  EXPECT_EQ(Job("Twice", "sJobName"), "Twice");
  EXPECT_EQ(Job("Twice", "iHour"), "10");
  EXPECT_EQ(Job("Twice\\Extra", "sKeep"), "kept");
  EXPECT_EQ(Commands().Copy("Daily", "twice"), kExitUsage);

  ASSERT_EQ(Commands().Rename("Twice", "Later"), kExitOk);
  EXPECT_EQ(Job("Twice", "sJobName"), "<missing>");
  EXPECT_EQ(Job("Later", "sJobName"), "Later");
  EXPECT_EQ(Job("Later\\Extra", "sKeep"), "kept");
  // The new name matches an existing key, the job's own, and must not be refused as taken.
  ASSERT_EQ(Commands().Rename("Later", "LATER"), kExitOk) << "a new spelling of the same name";
  EXPECT_EQ(Job("Later", "sJobName"), "LATER");
  // Job() finds "LATER" under "Later" as well, so only the list of subkeys proves the new spelling
  // and that no second key stayed behind.
  EXPECT_THAT(
      fixture_.hives().Get(Hive::kLocalMachine)->ListSubkeys(std::string(kRootKey) + "\\TimedJobs"),
      ::testing::ElementsAre("Daily", "LATER"));

  // Drops the signal raised by the copy and the renames, so the check below speaks for Remove
  // alone.
  TakeSignal();
  ASSERT_EQ(Commands().Remove("later"), kExitOk);
  EXPECT_EQ(Job("LATER", "sJobName"), "<missing>");
  EXPECT_TRUE(TakeSignal());
  EXPECT_EQ(Commands().Remove("LATER"), kExitNotFound);
}

TEST_F(JobEditCommandsTest, ListAndShowTellWhatIsSetAndWhatDefaults) {
  fixture_.AddJob("Every",
                  {{"iCustomTimeType", "3"}, {"iCustomTimeHourMin", "15"}, {"iHold", "1"}});
  ASSERT_EQ(Commands().List(false), kExitOk);
  // The whole line is compared, with tabs between name, type, schedule and hold. The job is given
  // no iJobType and is listed as type 0.
  EXPECT_EQ(out_.str(), "Every\ttype 0\tevery 15 minutes\theld\n");
  out_.str("");
  ASSERT_EQ(Commands().Show("Every", false), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("iCustomTimeHourMin = 15\tN of custom time types 3, 4 and 6"));
  EXPECT_THAT(out_.str(), HasSubstr("\nruns every 15 minutes\n"));
  EXPECT_THAT(out_.str(), HasSubstr("defaults that apply:\n"));
  // iPostRetryDelay is not among the values given to the job, so it appears in the indented list
  // of defaults.
  EXPECT_THAT(out_.str(), HasSubstr("  iPostRetryDelay = 3\t"));
}

TEST_F(JobEditCommandsTest, ShowMasksTheWebhookUrl) {
  // The address is stored scrambled, yet its host is expected in the clear below, so Show has to
  // unscramble the value before it masks the path.
  fixture_.AddJob(
      "Hook",
      {{"sWebhookUrl", ScrambleForStore("https://hooks.example.com/T0/Secret-9", ScrambleKey{})}});
  ASSERT_EQ(Commands().Show("Hook", true), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("\"value\": \"https://hooks.example.com/***\""));
  // Checked apart from the masked value, because the path could still turn up elsewhere in the
  // output.
  EXPECT_THAT(out_.str(), Not(HasSubstr("Secret-9")));
}

}  // namespace
}  // namespace vx
