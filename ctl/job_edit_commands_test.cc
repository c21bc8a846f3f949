#include "ctl/job_edit_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "store/password_scramble.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class JobEditCommandsTest : public ::testing::Test {
 protected:
  JobEditCommands Commands() {
    return JobEditCommands(fixture_.home(), &fixture_.hives(), out_, err_);
  }
  std::string Job(const std::string& job, const std::string& name) {
    return fixture_.Get("TimedJobs\\" + job, name);
  }
  // Reads the change signal and clears it, as the service does.
  bool TakeSignal() {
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
  EXPECT_EQ(Job("Every", "iCustomTimeType"), "6");
  EXPECT_EQ(Job("Every", "iCustomTimeHourMin"), "2");
  EXPECT_EQ(Job("Every", "iHold"), "1");
  EXPECT_TRUE(TakeSignal());

  ASSERT_EQ(
      Commands().Add(
          "At", {.at = "07:30:15", .program = "/bin/echo", .args = "hi there", .days = "mon,sun"}),
      kExitOk);
  EXPECT_EQ(Job("At", "iHour") + ":" + Job("At", "iMin") + ":" + Job("At", "iSec"), "7:30:15");
  EXPECT_EQ(Job("At", "iFrequency"), "4");
  EXPECT_EQ(Job("At", "sFrequency Data"), "1100000");
  EXPECT_EQ(Job("At", "sCommand Line"), "hi there");

  ASSERT_EQ(Commands().Add("Demand", {.on_demand = true}), kExitOk);
  EXPECT_EQ(Job("Demand", "iCustomTimeType"), "5");
  EXPECT_EQ(Commands().Add("demand", {.on_demand = true}), kExitUsage) << "exists already";
  EXPECT_EQ(Commands().Add("Bad", {.at = "25:00"}), kExitUsage);
  EXPECT_EQ(Commands().Add("Bad", {.every = "5h"}), kExitUsage);
  EXPECT_EQ(Commands().Add("Bad", {.at = "10:00", .days = "mon,xyz"}), kExitUsage);
  EXPECT_EQ(Job("Bad", "sJobName"), "<missing>");
}

TEST_F(JobEditCommandsTest, SetChecksNamesKindsAndRanges) {
  fixture_.AddJob("Daily");
  EXPECT_EQ(Commands().Set("Daily", "iFrequncy", "3", false), kExitUsage);
  EXPECT_THAT(err_.str(), HasSubstr("iFrequncy: unknown, did you mean iFrequency?"));
  EXPECT_EQ(Commands().Set("Daily", "iHour", "24", false), kExitUsage);
  EXPECT_EQ(Commands().Set("Daily", "bDeleteJob", "yes", false), kExitUsage);
  EXPECT_FALSE(TakeSignal()) << "nothing was written";
  EXPECT_EQ(Commands().Set("Daily", "IHOUR", "23", false), kExitOk);
  EXPECT_EQ(Job("Daily", "iHour"), "23");
  EXPECT_EQ(Commands().Set("Daily", "sFreq12", "2024/02/29", false), kExitOk);
  EXPECT_EQ(Commands().Set("Daily", "sCustomValue", "x", true), kExitOk);
  EXPECT_EQ(Job("Daily", "sCustomValue"), "x");
  EXPECT_TRUE(TakeSignal());
  EXPECT_EQ(Commands().Set("Nobody", "iHour", "1", false), kExitNotFound);

  EXPECT_EQ(Commands().Unset("Daily", "iHour"), kExitOk);
  EXPECT_EQ(Job("Daily", "iHour"), "<missing>");
  EXPECT_EQ(Commands().Unset("Daily", "iHour"), kExitNotFound);
  EXPECT_EQ(Commands().Unset("Daily", "sJobName"), kExitUsage);
}

TEST_F(JobEditCommandsTest, CopyRenameAndRemoveMoveWholeJobs) {
  fixture_.AddJob("Daily", {{"iHour", "10"}});
  fixture_.Set("TimedJobs\\Daily\\Extra", {{"sKeep", "kept"}});
  ASSERT_EQ(Commands().Copy("Daily", "Twice"), kExitOk) << err_.str();
  EXPECT_EQ(Job("Twice", "sJobName"), "Twice");
  EXPECT_EQ(Job("Twice", "iHour"), "10");
  EXPECT_EQ(Job("Twice\\Extra", "sKeep"), "kept");
  EXPECT_EQ(Commands().Copy("Daily", "twice"), kExitUsage);

  ASSERT_EQ(Commands().Rename("Twice", "Later"), kExitOk);
  EXPECT_EQ(Job("Twice", "sJobName"), "<missing>");
  EXPECT_EQ(Job("Later", "sJobName"), "Later");
  EXPECT_EQ(Job("Later\\Extra", "sKeep"), "kept");
  ASSERT_EQ(Commands().Rename("Later", "LATER"), kExitOk) << "a new spelling of the same name";
  EXPECT_EQ(Job("Later", "sJobName"), "LATER");
  EXPECT_THAT(
      fixture_.hives().Get(Hive::kLocalMachine)->ListSubkeys(std::string(kRootKey) + "\\TimedJobs"),
      ::testing::ElementsAre("Daily", "LATER"));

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
  EXPECT_EQ(out_.str(), "Every\ttype 0\tevery 15 minutes\theld\n");
  out_.str("");
  ASSERT_EQ(Commands().Show("Every", false), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("iCustomTimeHourMin = 15\tN of custom time types 3, 4 and 6"));
  EXPECT_THAT(out_.str(), HasSubstr("defaults that apply:\n"));
  EXPECT_THAT(out_.str(), HasSubstr("  iPostRetryDelay = 3\t"));
}

TEST_F(JobEditCommandsTest, ShowMasksTheWebhookUrl) {
  fixture_.AddJob(
      "Hook",
      {{"sWebhookUrl", ScrambleForStore("https://hooks.example.com/T0/Secret-9", ScrambleKey{})}});
  ASSERT_EQ(Commands().Show("Hook", true), kExitOk);
  EXPECT_THAT(out_.str(), HasSubstr("\"value\": \"https://hooks.example.com/***\""));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Secret-9")));
}

}  // namespace
}  // namespace vx
