// Changes of the wall clock replayed pass by pass: the changes of daylight
// saving time, steps of an administrator or NTP, and corrections.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "logs/date_text.h"
#include "platform/tick_timer.h"
#include "service/mainform.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

// Starts nothing and records every start as "Name hh:mm:ss am" (the name is
// the program's file name). Programs end at once, except "Long", which runs
// until its termination rule ends it ("Long ended ...").
class ReplayLauncher : public ProcessLauncher {
 public:
  // The clock is borrowed and must outlive the launcher. It is the one the service runs on, so
  // recorded times are those of the pass.
  explicit ReplayLauncher(Clock* clock) : clock_(clock) {}

  // Each start takes the next handle, beginning at 1, because the job loop writes 0 into a record
  // to say that it holds no process.
  StartResult Start(const ProcessStart& request) override {
    std::string name = request.argv[0].substr(request.argv[0].rfind('/') + 1);
    events.push_back(name + " " + TimeText(clock_->Now()));
    names_[++last_handle_] = name;
    return {.started = true, .handle = last_handle_, .pid = static_cast<int>(last_handle_)};
  }
  // Detached starts add nothing to the events, so a case cannot check them.
  StartResult StartDetached(const ProcessStart&) override { return {.started = true}; }
  // A program other than "Long" counts as ended at the first query, so the pass after its start
  // completes it. "Long" stays active until Terminate has put its handle in the ended set.
  ProcessStatus QueryExit(ProcessHandle handle) override {
    return {.queried = true, .still_active = names_[handle] == "Long" && !ended_.contains(handle)};
  }
  // Succeeds whatever level is asked for, and records the end, so that a case can check when a
  // termination rule fired.
  bool Terminate(ProcessHandle handle, uint32_t) override {
    ended_.insert(handle);
    events.push_back(names_[handle] + " ended " + TimeText(clock_->Now()));
    return true;
  }
  void Release(ProcessHandle) override {}
  void ReapDetached() override {}

  std::vector<std::string> events;

 private:
  Clock* clock_;
  ProcessHandle last_handle_ = 0;
  std::map<ProcessHandle, std::string> names_;
  std::set<ProcessHandle> ended_;
};

// The name serves as the job's key in the store and as the file name of its program, which is how
// it comes back in the events.
struct Job {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};

// With the default second 0 the job is due in the whole minute, not just at its first second. A
// job with another second is due in that second alone.
Job At(const char* name, int hour, int minute, int second = 0) {
  return {name,
          {{"iHour", std::to_string(hour)},
           {"iMin", std::to_string(minute)},
           {"iSec", std::to_string(second)}}};
}
// The rhythm follows real seconds, not the clock's digits. From a start at 10:44:50 the first run
// comes in pass 11, at 10:45:01, and the next in pass 21, whatever the clock then shows: 10:44:41
// after a step back of 30 s.
Job Every10Seconds() {
  return {"Every10", {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "10"}}};
}

struct ChangeCase {
  const char* what;
  const char* zone;
  // The service starts at this UTC time; one pass follows every real second.
  LocalDateTime start_utc;
  int passes;
  // After this many passes the clock is stepped by `step_ms` (0: no step).
  int step_after;
  // Stays 0 in the daylight saving cases, where the zone's own rules move the local time while UTC
  // runs on evenly.
  int64_t step_ms;
  std::vector<Job> jobs;
  // Every start and termination, in order.
  std::vector<std::string> events;
  // The one "Clock changed" line, or empty when there is none.
  std::string changed;
  // "Auto Start of day procedure." lines.
  int new_days = 0;
};

// GoogleTest finds this by its name and prints the description for a failing case instead of the
// raw bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

// Months count from 1 and the last field, milliseconds, is 0. The type is the one used for local
// times, but the fields hold UTC here.
LocalDateTime Utc(int year, int month, int day, int hour, int minute, int second) {
  return LocalDateTime{year, month, day, hour, minute, second, 0};
}

// One hour in milliseconds. A step of one hour is bridged, while four hours exceed the 3 h limit
// and count as a correction.
constexpr int64_t kHour = 3'600'000;
// Stepped cases start here and step after pass 20, at 10:45:10, so that the
// next pass shows 10:45:11 plus the step.
const LocalDateTime kStepStart = Utc(2024, 5, 2, 10, 44, 50);

class ClockChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Builds a store with the case's jobs, replays the passes on a fake clock, then compares the
// starts and the log with what the case expects. Nothing sleeps, so even the case with 3675 passes
// needs no real time to go by.
TEST_P(ClockChangeTest, Replay) {
  const ChangeCase& c = GetParam();
  StoreFixture fixture;
  // A missing value counts as set, so without this entry the service would see a change signal and
  // rebuild the job list.
  fixture.Set("NT Service", {{"bNewJobsToRead", "0"}});
  for (const Job& job : c.jobs) {
    fixture.AddJob(job.name, {{"sProgram", "/bin/" + job.name}});
    // Written after AddJob, so that the case's values add to or replace those the fixture gave the
    // job.
    for (const auto& [name, value] : job.values)
      fixture.Set("TimedJobs\\" + job.name, {{name, value}});
  }
  // The case gives its start in UTC and the clock derives the local time from the zone. That keeps
  // a start inside a repeated hour unambiguous: 00:29:50 UTC is the first 02:29:50 in Berlin, not
  // the second.
  FakeClock clock = FakeClock::InZone(c.zone, WallMilliseconds(c.start_utc));
  ReplayLauncher launcher(&clock);
  // Declared after the clock and the launcher it points to, so it is destroyed before them.
  TMainform service(fixture.home(), &clock, &fixture.hives(), &launcher);
  service.Start();
  for (int pass = 1; pass <= c.passes; ++pass) {
    // With step_after 20 the step comes just before pass 21, ahead of that pass's own second: the
    // clock goes from 10:45:10 to 10:45:11 plus the step. In cases without a step this adds 0 ms
    // before pass 1.
    if (pass == c.step_after + 1) clock.StepMilliseconds(c.step_ms);
    clock.AdvanceSeconds(1);
    service.Tick();
  }

  // The whole list is compared, so an extra, missing or misplaced start fails the case, and so
  // does one that is a second off.
  EXPECT_EQ(launcher.events, c.events);
  std::string log = ReadWholeFile(fixture.home() + "/log/vxrun.log");
  auto count = [&](const std::string& what) {
    int n = 0;
    // The search resumes one character after each match, which ends the loop once no further match
    // is found.
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  // Counts the bare prefix first, so that a second change line with other times is noticed as
  // well. The log is printed on failure.
  EXPECT_EQ(count("Clock changed: "), c.changed.empty() ? 0 : 1) << log;
  // The line end is part of the search, so the UTC offsets must be absent when the case does not
  // name them.
  if (!c.changed.empty()) EXPECT_EQ(count("() " + c.changed + "\r\n"), 1) << log;
  // Checked in each case. Those that leave new_days at 0 assert that the change of the clock set
  // off no start of day.
  EXPECT_EQ(count("() Auto Start of day procedure. "), c.new_days) << log;
}

// In the repeated Berlin hour, "Early" at 02:10 does start, since the run began at 02:29:50 and
// had not seen that time, whereas "Half" at 02:30 was served and stays quiet. "Long" starts at
// 02:59:30 and ends at 02:00:30, 60 real seconds later. The steps of one and four hours lie on
// either side of the 3 h limit: one hour ahead starts the jobs jumped over, four hours ahead
// leaves "Noon" unstarted.
INSTANTIATE_TEST_SUITE_P(
    Changes, ClockChangeTest,
    ::testing::Values(
        ChangeCase{
            "Berlin summer time begins and the skipped hour's jobs start at 03:00",
            "Europe/Berlin",
            Utc(2024, 3, 31, 0, 59, 50),  // 01:59:50 CET
            20,
            0,
            0,
            {At("Before", 1, 59, 55), At("Inside", 2, 30), At("InsideSec", 2, 15, 30),
             At("After", 3, 0, 5), Every10Seconds()},
            {"Before 01:59:55 am", "Inside 03:00:00 am", "InsideSec 03:00:00 am",
             "Every10 03:00:01 am", "After 03:00:05 am"},
            "Clock changed: 2024-03-31 02:00:00 am -> 2024-03-31 03:00:00 am (+0100 -> +0200)"},
        ChangeCase{
            "Berlin summer time ends and the repeated hour runs nothing twice",
            "Europe/Berlin",
            Utc(2024, 10, 27, 0, 29, 50),  // 02:29:50 CEST
            3675,                          // to 02:31:05 CET
            0,
            0,
            {At("Before", 2, 29, 55),
             At("Early", 2, 10),
             {"EveryMin", {{"iCustomTimeType", "3"}, {"iCustomTimeHourMin", "30"}}},
             At("Half", 2, 30),
             {"Listed1", {{"iCustomTimeType", "1"}, {"sCustomTime0", "30"}}},
             {"Listed2", {{"iCustomTimeType", "2"}, {"sCustomTime0", "02:30:10"}}},
             {"Long",
              {{"iHour", "2"},
               {"iMin", "59"},
               {"iSec", "30"},
               {"iTerminationType", "6"},
               {"iTerminationDurSec", "60"}}}},
            {"Before 02:29:55 am", "Half 02:30:00 am", "Listed1 02:30:00 am", "Listed2 02:30:10 am",
             "EveryMin 02:59:00 am", "Long 02:59:30 am", "Long ended 02:00:30 am",
             // 02:10 CEST was before the start: that time had not been served.
             "Early 02:10:00 am", "EveryMin 02:29:00 am"},
            "Clock changed: 2024-10-27 03:00:00 am -> 2024-10-27 02:00:00 am (+0200 -> +0100)"},
        ChangeCase{
            "Sydney summer time begins and the skipped hour's job starts at 03:00",
            "Australia/Sydney",
            Utc(2024, 10, 5, 15, 59, 50),  // 01:59:50 AEST
            15,
            0,
            0,
            {At("Inside", 2, 30), At("After", 3, 0, 5)},
            {"Inside 03:00:00 am", "After 03:00:05 am"},
            "Clock changed: 2024-10-06 02:00:00 am -> 2024-10-06 03:00:00 am (+1000 -> +1100)"},
        ChangeCase{
            "a step back of 30 s repeats no time and keeps the every-10-s rhythm",
            "UTC",
            kStepStart,
            60,
            20,
            -30'000,
            {At("At", 10, 45), At("AtSec", 10, 45, 15), Every10Seconds()},
            {"At 10:45:00 am", "Every10 10:45:01 am", "Every10 10:44:41 am", "Every10 10:44:51 am",
             "Every10 10:45:01 am", "Every10 10:45:11 am", "AtSec 10:45:15 am"},
            "Clock changed: 2024-05-02 10:45:11 am -> 2024-05-02 10:44:41 am"},
        ChangeCase{"a step ahead of 30 s starts the skipped time once",
                   "UTC",
                   kStepStart,
                   30,
                   20,
                   30'000,
                   {At("At", 10, 45), At("Next", 10, 45, 45), At("Skipped", 10, 45, 20)},
                   {"At 10:45:00 am", "Skipped 10:45:41 am", "Next 10:45:45 am"},
                   "Clock changed: 2024-05-02 10:45:11 am -> 2024-05-02 10:45:41 am"},
        ChangeCase{"a step back of an hour neither freezes nor holds back unserved times",
                   "UTC",
                   kStepStart,
                   40,
                   20,
                   -kHour,
                   {At("NotSeen", 9, 45, 30), Every10Seconds()},
                   {"Every10 10:45:01 am", "Every10 09:45:11 am", "Every10 09:45:21 am",
                    "NotSeen 09:45:30 am"},
                   "Clock changed: 2024-05-02 10:45:11 am -> 2024-05-02 09:45:11 am"},
        ChangeCase{
            "a step ahead of an hour starts each skipped job once",
            "UTC",
            kStepStart,
            30,
            20,
            kHour,
            {Every10Seconds(),
             At("Later", 11, 45, 20),
             {"Listed", {{"iCustomTimeType", "1"}, {"sCustomTime0", "50"}}},
             {"Listed2", {{"iCustomTimeType", "2"}, {"sCustomTime0", "11:15:00"}}},
             At("Minute", 11, 0),
             At("Sec", 11, 30, 15)},
            {"Every10 10:45:01 am", "Every10 11:45:11 am", "Listed 11:45:11 am",
             "Listed2 11:45:11 am", "Minute 11:45:11 am", "Sec 11:45:11 am", "Later 11:45:20 am"},
            "Clock changed: 2024-05-02 10:45:11 am -> 2024-05-02 11:45:11 am"},
        ChangeCase{"a step back of 4 h is a correction that holds",
                   "UTC",
                   kStepStart,
                   30,
                   20,
                   -4 * kHour,
                   {At("Early", 6, 45, 15), Every10Seconds()},
                   {"Every10 10:45:01 am", "Every10 06:45:11 am", "Early 06:45:15 am"},
                   "Clock changed: 2024-05-02 10:45:11 am -> 2024-05-02 06:45:11 am"},
        ChangeCase{"a step ahead of 4 h is a correction and nothing is caught up",
                   "UTC",
                   kStepStart,
                   30,
                   20,
                   4 * kHour,
                   {At("Later", 14, 45, 20), At("Noon", 12, 0), Every10Seconds()},
                   {"Every10 10:45:01 am", "Every10 02:45:11 pm", "Later 02:45:20 pm"},
                   "Clock changed: 2024-05-02 10:45:11 am -> 2024-05-02 02:45:11 pm"},
        ChangeCase{"a step back over midnight serves no date and no time twice",
                   "UTC",
                   Utc(2024, 5, 1, 23, 59, 40),
                   100,
                   50,
                   -60'000,
                   {At("Early", 0, 0, 10), At("Late", 23, 59, 50)},
                   {"Late 11:59:50 pm", "Early 12:00:10 am"},
                   "Clock changed: 2024-05-02 12:00:31 am -> 2024-05-01 11:59:31 pm",
                   1},
        ChangeCase{"a step ahead over midnight starts both days' skipped jobs and a new day",
                   "UTC",
                   Utc(2024, 5, 1, 23, 40, 50),
                   25,
                   20,
                   kHour,
                   {At("New", 0, 30), At("Old", 23, 50)},
                   {"Old 12:41:11 am", "New 12:41:11 am"},
                   "Clock changed: 2024-05-01 11:41:11 pm -> 2024-05-02 12:41:11 am",
                   1}),
    NameFromWhat());

}  // namespace
}  // namespace vx
