/*
 * Tests the mailbox commands through a whole running service instead of calling the poll directly.
 * The fixture seeds a store with the interface on and one job, Nightly; a test then calls Start,
 * and Command leaves one command, ticks the service once and returns the code. Effects are checked
 * in the store, in the service's job table and in the log file.
 */
#include "followup/outside_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/mainform.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

constexpr char kMailbox[] = "Svc API Interface";

class OutsideControlTest : public ::testing::Test {
 protected:
  OutsideControlTest() : clock_(At(2002, 4, 15, 10, 0, 0)) {
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    fixture_.Set("Config", {{"bAllowSvcAPIInterface", "1"}});
    fixture_.AddJob("Nightly", {{"iHour", "22"}, {"iJobType", "6"}});
  }
  // Kept apart from the constructor so that a test can change the store before the service starts
  // on it.
  void Start() {
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service_->Start();
  }
  // Leaves a command the way an outside program does (data first, action last)
  // and runs one second pass; returns iLastError.
  std::string Command(int action, std::initializer_list<std::pair<std::string, std::string>> data) {
    fixture_.Set(kMailbox, data);
    fixture_.Set(kMailbox, {{"iAPIAction", std::to_string(action)}});
    clock_.AdvanceSeconds(1);
    service_->Tick();
    return fixture_.Get(kMailbox, "iLastError");
  }
  ServiceContext& context() { return service_->context(); }

  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  // Declared last so that it is destroyed first, while the clock, store and launcher it points to
  // still exist.
  std::unique_ptr<TMainform> service_;
};

TEST_F(OutsideControlTest, IgnoredWhileTheInterfaceIsOff) {
  fixture_.Set("Config", {{"bAllowSvcAPIInterface", "0"}});
  Start();
  Command(2, {});
  // The poll returns before it touches the mailbox key, so the action is left as it was written.
  EXPECT_EQ(fixture_.Get(kMailbox, "iAPIAction"), "2");
  EXPECT_FALSE(service_->tick().jobs_suspended());
}

TEST_F(OutsideControlTest, ChangingAJobValueRebuildsTheList) {
  Start();
  EXPECT_EQ(Command(9, {{"sAPIJobName", "Nightly"}, {"sAPIParam", "iHour"}, {"iAPIiData", "14"}}),
            "0");
  EXPECT_EQ(fixture_.Get("TimedJobs\\Nightly", "iHour"), "14");
  // The table is checked as well as the store, because the store alone would look right even
  // without the rebuild.
  EXPECT_EQ(context().table[context().table.FindByName("Nightly")].Hour, 14);
  EXPECT_EQ(fixture_.Get(kMailbox, "iAPIAction"), "0");
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/log/vxrun.log"),
              HasSubstr("() Job  API Command. Action: 9\r\n"));
}

TEST_F(OutsideControlTest, ErrorCodes) {
  Start();
  struct Case {
    int action;
    std::vector<std::pair<std::string, std::string>> data;
    const char* code;
  } cases[] = {
      {4, {{"sAPIJobName", ""}}, "1"},
      {9, {{"sAPIJobName", "Unknown"}}, "2"},
      {9, {{"sAPIJobName", "Nightly"}, {"sAPIParam", ""}}, "3"},
      {10, {{"sAPIParam", ""}}, "3"},
      {8, {{"sAPIJobName", ""}}, "4"},
      {8, {{"sAPIJobName", fixture_.home() + "/missing.jobs"}}, "5"},
      {7, {{"sAPIJobName", "NoSuchJob"}}, "0"},
      {99, {}, "0"},
  };
  // Data values stay in the mailbox from one case to the next, so a case that needs a field to be
  // missing sets it to empty text.
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.data) fixture_.Set(kMailbox, {{name, value}});
    EXPECT_EQ(Command(c.action, {}), c.code) << c.action;
  }
}

TEST_F(OutsideControlTest, SuspendHoldReleaseDeleteAndLogLines) {
  Start();
  Command(2, {});
  EXPECT_TRUE(service_->tick().jobs_suspended());
  EXPECT_EQ(fixture_.Get("NT Service", "bJobsSuspended"), "1");
  Command(3, {});
  EXPECT_FALSE(service_->tick().jobs_suspended());
  EXPECT_EQ(fixture_.Get("NT Service", "bJobsSuspended"), "0");

  Command(5, {{"sAPIJobName", "Nightly"}});
  EXPECT_EQ(fixture_.Get("TimedJobs\\Nightly", "iHold"), "1");
  EXPECT_EQ(context().table[0].Hold, 1);
  Command(6, {{"sAPIJobName", "Nightly"}});
  EXPECT_EQ(context().table[0].Hold, 0);

  // The carriage return and the line feed each become one space, which is why two spaces stand in
  // the expected line.
  Command(11, {{"sAPIJobName", "Script"}, {"sAPIsData", "first\r\nforged line"}});
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/log/vxrun.log"),
              HasSubstr("(Script) first  forged line\r\n"));

  // A name with a backslash reaches no key outside the group.
  fixture_.Set("Elsewhere", {{"sKeep", "1"}});
  // Both names are turned away in Carry before any key is erased, yet the answer is 0, as for a
  // job that does not exist.
  EXPECT_EQ(Command(7, {{"sAPIJobName", "..\\Elsewhere"}}), "0");
  EXPECT_EQ(Command(7, {{"sAPIJobName", "\\Software"}}), "0");
  EXPECT_EQ(fixture_.Get("Elsewhere", "sKeep"), "1");

  Command(7, {{"sAPIJobName", "Nightly"}});
  EXPECT_EQ(fixture_.Get("TimedJobs\\Nightly", "sJobName"), "<missing>");
  EXPECT_EQ(context().table.count(), 0);
}

TEST_F(OutsideControlTest, GroupSwitchAndGlobalSetting) {
  Start();
  fixture_.Set("Other\\Job", {{"sJobName", "Job"}, {"iFrequency", "1"}});
  Command(12, {{"sAPIJobName", "Other"}});
  EXPECT_EQ(context().JobGroupKey(), std::string(kRootKey) + "\\Other");
  // The name Default stands for the TimedJobs key, while another name such as Other is used as the
  // key itself.
  Command(12, {{"sAPIJobName", "Default"}});
  EXPECT_EQ(context().JobGroupKey(), std::string(kRootKey) + "\\TimedJobs");

  EXPECT_EQ(Command(10, {{"sAPIParam", "iMaxConcurrent"}, {"iAPIiData", "3"}}), "0");
  EXPECT_EQ(fixture_.Get("Config", "iMaxConcurrent"), "3");
  // The store value alone would not show that reload_settings ran; the setting in the context
  // does.
  EXPECT_EQ(context().settings.max_concurrent, 3);
}

}  // namespace
}  // namespace vx
