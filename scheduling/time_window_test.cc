/*
 * Puts one job, "Job", through TimeWindowAllows at chosen times of a single day and checks both
 * the answer and the debug lines. The fixture's store supplies the windows; the time under test is
 * passed in directly, while the fake clock stays where it was set. Most tests write a few values
 * and then walk through the minutes on either side of each limit, where an inclusive end differs
 * from an open one.
 */
#include "scheduling/time_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

struct Case {
  int hour, minute;
  bool allowed;
};

class TimeWindowTest : public ::testing::Test {
 protected:
  // Puts the job in slot 0 by hand, since the function reads the name from the table and no list
  // is rebuilt here. Debug logging is turned on in the settings, the log writer and the Config key
  // alike, so that the line checks depend on minute_pass alone.
  TimeWindowTest() : clock_(At(2002, 4, 15, 10, 5, 30)), context_(&clock_, fixture_.home()) {
    context_.source = fixture_.source();
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.settings.log_debug_info = true;
    context_.log.SetStartSettings("", true);
    fixture_.Set("Config", {{"bSaveDebug", "1"}});
    fixture_.AddJob("Job");
    context_.table[0].JobName = "Job";
    context_.table.set_count(1);
  }
  bool Allows(int hour, int minute, bool minute_pass = false) {
    // The 30 seconds show that only hour and minute count: 17:30:30 must still pass a latest start
    // of 17:30.
    return TimeWindowAllows(context_, 0, At(2002, 4, 15, hour, minute, 30), minute_pass);
  }
  void ExpectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      // The time is added to the message because all the cases of a list share this one line.
      EXPECT_EQ(Allows(c.hour, c.minute), c.allowed) << c.hour << ":" << c.minute;
    }
  }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }
  // The messages of the job's debug lines written since the last call.
  std::vector<std::string> NewDebugLines() {
    std::string log = DebugLog();
    std::vector<std::string> messages;
    const std::string mark = "(Job) ";
    // Starts where the last call stopped reading and takes the text from each mark to the line
    // end, which drops the time stamp and the user.
    for (size_t at = log.find(mark, read_to_); at != std::string::npos;
         at = log.find(mark, at + 1)) {
      size_t from = at + mark.size();
      messages.push_back(log.substr(from, log.find("\r\n", from) - from));
    }
    // Moves past everything read, so the next call returns only lines written after this one.
    read_to_ = log.size();
    return messages;
  }

  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
  size_t read_to_ = 0;
};

TEST_F(TimeWindowTest, NoWindowInForceByDefault) {
  // Times without their flags are not in force.
  fixture_.Set("TimedJobs\\Job", {{"iCustStartHr", "8"},
                                  {"iCustEndHr", "9"},
                                  {"iCustPauseStartHr", "0"},
                                  {"iCustPauseEndHr", "23"}});
  // Were the flags ignored, the 08:00 to 09:00 limits would refuse all four times.
  ExpectCases({{0, 0, true}, {7, 0, true}, {12, 0, true}, {23, 59, true}});
}

TEST_F(TimeWindowTest, EarliestAndLatestStartAreInclusive) {
  fixture_.Set("TimedJobs\\Job", {{"bCustStartFlag", "1"},
                                  {"iCustStartHr", "8"},
                                  {"iCustStartMin", "0"},
                                  {"bCustEndFlag", "1"},
                                  {"iCustEndHr", "17"},
                                  {"iCustEndMin", "30"}});
  ExpectCases({{0, 0, false},
               {7, 59, false},
               {8, 0, true},
               {12, 45, true},
               {17, 30, true},
               {17, 31, false},
               {18, 0, false}});
}

// With only the flag stored the hour reads as 12 and the minute as 0, so 11:59 is refused and
// 12:00 passes.
TEST_F(TimeWindowTest, MissingTimesDefaultToNoon) {
  fixture_.Set("TimedJobs\\Job", {{"bCustStartFlag", "1"}});
  ExpectCases({{11, 59, false}, {12, 0, true}});
}

TEST_F(TimeWindowTest, EarliestAfterLatestLetsNothingStart) {
  fixture_.Set("TimedJobs\\Job", {{"bCustStartFlag", "1"},
                                  {"iCustStartHr", "18"},
                                  {"bCustEndFlag", "1"},
                                  {"iCustEndHr", "6"}});
  // The limits are tested separately and do not wrap: 05:00 is within the latest start of 06:00
  // but before the earliest of 18:00, and 19:00 is the reverse.
  ExpectCases({{5, 0, false}, {12, 0, false}, {19, 0, false}, {23, 59, false}});
}

TEST_F(TimeWindowTest, PauseWindowEndsAreOpen) {
  fixture_.Set("TimedJobs\\Job", {{"bCustPauseFlag", "1"},
                                  {"iCustPauseStartHr", "12"},
                                  {"iCustPauseStartMin", "0"},
                                  {"iCustPauseEndHr", "13"},
                                  {"iCustPauseEndMin", "0"}});
  ExpectCases({{11, 59, true}, {12, 0, true}, {12, 1, false}, {12, 59, false}, {13, 0, true}});
}

TEST_F(TimeWindowTest, PauseAcrossMidnightNeverPauses) {
  fixture_.Set("TimedJobs\\Job",
               {{"bCustPauseFlag", "1"}, {"iCustPauseStartHr", "22"}, {"iCustPauseEndHr", "2"}});
  // 23:30 is after 22:00 but not before 02:00, and 01:59 is before 02:00 but not after 22:00, so
  // neither is paused.
  ExpectCases({{21, 0, true}, {22, 1, true}, {23, 30, true}, {0, 0, true}, {1, 59, true}});
}

TEST_F(TimeWindowTest, GlobalWindowOfTheCurrentGroup) {
  // The date exclusion key below the root is not the group's time window.
  fixture_.Set("GlobalExclude", {{"bCustStartFlag", "1"}, {"iCustStartHr", "20"}});
  // The pause values are there to be ignored. The group has earliest and latest starts only, so
  // 12:00 is allowed although it lies between 00:00 and 23:00. The key below the root asks for
  // 20:00, which would refuse 08:00 if it were read.
  fixture_.Set("TimedJobs\\GlobalExclude", {{"bCustStartFlag", "1"},
                                            {"iCustStartHr", "8"},
                                            {"bCustEndFlag", "1"},
                                            {"iCustEndHr", "17"},
                                            {"iCustEndMin", "30"},
                                            {"bCustPauseFlag", "1"},
                                            {"iCustPauseStartHr", "0"},
                                            {"iCustPauseEndHr", "23"}});
  ExpectCases({{7, 59, false}, {8, 0, true}, {12, 0, true}, {17, 30, true}, {17, 31, false}});

  // A job's own window narrows the global one further.
  fixture_.Set("TimedJobs\\Job", {{"bCustStartFlag", "1"}, {"iCustStartHr", "9"}});
  // 08:30 satisfies the group's 08:00 but not the job's 09:00, and both have to agree.
  ExpectCases({{8, 30, false}, {9, 0, true}});

  // The sections are looked up below the current group's key. "Night" holds no windows, so times
  // that "TimedJobs" refuses now pass for a job of the same name.
  context_.SetJobGroup("Night");
  fixture_.Set("Night\\Job", {{"sJobName", "Job"}});
  ExpectCases({{7, 59, true}, {17, 31, true}});
}

TEST_F(TimeWindowTest, EveryCheckInForceWritesItsLine) {
  fixture_.Set("TimedJobs\\GlobalExclude", {{"bCustStartFlag", "1"},
                                            {"iCustStartHr", "8"},
                                            {"bCustEndFlag", "1"},
                                            {"iCustEndHr", "17"}});
  fixture_.Set("TimedJobs\\Job", {{"bCustStartFlag", "1"},
                                  {"iCustStartHr", "9"},
                                  {"bCustEndFlag", "1"},
                                  {"iCustEndHr", "16"},
                                  {"bCustPauseFlag", "1"},
                                  {"iCustPauseStartHr", "12"},
                                  {"iCustPauseEndHr", "13"}});
  // Lines come once per minute.
  EXPECT_FALSE(Allows(7, 0, /*minute_pass=*/false));
  // The window lines all contain "start time", so their absence shows that a call outside the
  // minute pass answers without logging.
  EXPECT_THAT(DebugLog(), Not(HasSubstr("start time")));

  // A failed first check does not cut the others short.
  EXPECT_FALSE(Allows(7, 0, true));
  // The order is fixed: group earliest, group latest, job earliest, job latest, pause. The doubled
  // spaces are part of the text, and the pause line has just one.
  EXPECT_THAT(NewDebugLines(),
              ElementsAre("Debug:  GLOBAL not starting, before earliest start time.",
                          "Debug:  GLOBAL ok to start, before latest start time.",
                          "Debug:  not starting, before earliest start time.",
                          "Debug:  ok to start, before latest start time.",
                          "Debug: ok to start, time outside set exclusion time"));
  // 12:30 is within every start limit, so the pause alone refuses it.
  EXPECT_FALSE(Allows(12, 30, true));
  EXPECT_THAT(NewDebugLines(),
              ElementsAre("Debug:  GLOBAL ok to start, after earliest start time.",
                          "Debug:  GLOBAL ok to start, before latest start time.",
                          "Debug:  ok to start, after earliest start time.",
                          "Debug:  ok to start, before latest start time.",
                          "Debug: not starting, time is during set exclusion time"));
  // 17:01 is one minute past the group's 17:00 and well past the job's 16:00, so both latest
  // starts report a refusal while the pause reports none.
  EXPECT_FALSE(Allows(17, 1, true));
  EXPECT_THAT(NewDebugLines(), ElementsAre("Debug:  GLOBAL ok to start, after earliest start time.",
                                           "Debug:  GLOBAL not starting, after latest start time.",
                                           "Debug:  ok to start, after earliest start time.",
                                           "Debug:  not starting, after latest start time.",
                                           "Debug: ok to start, time outside set exclusion time"));
  // 10:00 is clear of every limit, so each line has to carry the "ok to start" wording.
  EXPECT_TRUE(Allows(10, 0, true));
  EXPECT_THAT(NewDebugLines(), Each(HasSubstr(" ok to start")));
}

TEST_F(TimeWindowTest, ValueOfAnotherRegistryTypeRaises) {
  // The flag has to be on, since the hour is not read without it.
  fixture_.Set("TimedJobs\\GlobalExclude", {{"bCustEndFlag", "1"}});
  // Written straight to the hive because the value must be a DWORD and not text. Its four bytes
  // are 17 in little-endian order, an hour that would let 12:00 pass, so the type is what raises.
  // The explicit length 4 keeps the zero bytes, at which a plain C string would end.
  fixture_.hives()
      .Get(Hive::kLocalMachine)
      ->WriteValue(std::string(kRootKey) + "\\TimedJobs\\GlobalExclude",
                   RegValue{"iCustEndHr", kRegDword, std::string("\x11\0\0\0", 4)});
  EXPECT_THROW(Allows(12, 0), ERegistryException);
}

}  // namespace
}  // namespace vx
