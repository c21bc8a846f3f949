/*
 * Decides whether one job is due at one moment by its custom time type. CustomTimeDue builds a
 * short-lived CustomTimeTest whose Due picks a rule: walk a stored list of minutes or clock times,
 * compare a counter with a stored interval, or wait for one minute after service start. The list
 * rules also weigh clock jumps, where a skipped time makes the job due and a served one is held
 * back, and they ask DueTimeStartable last.
 */
#include "scheduling/custom_time.h"

#include <optional>
#include <string>
#include <string_view>

#include "scheduling/frequency_rule.h"
#include "scheduling/recorded_start.h"
#include "scheduling/run_late.h"
#include "store/brell_reg_ini_file.h"
#include "store/number_text.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The list holds sCustomTime0 .. sCustomTime998; nothing beyond is read.
constexpr int kMaxListEntries = 999;

// Reads text[0] and text[1] unchecked, so the caller must pass at least two characters;
// ParseClockTime's length test ensures that. A sign or a space gives nullopt.
std::optional<int> TwoDigits(std::string_view text) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return std::nullopt;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// Lives only inside one CustomTimeDue call. It keeps references to the caller's arguments,
// including a possibly temporary default ClockJumps, so it must not be stored.
class CustomTimeTest {
 public:
  CustomTimeTest(ServiceContext& context, int slot, const LocalDateTime& now, bool minute_pass,
                 const ClockJumps& jumps)
      : context_(context),
        slot_(slot),
        record_(context.table[slot]),
        now_(now),
        debug_(minute_pass && context.debug()),
        jumps_(jumps),
        store_(context.source, context.JobGroupKey()) {}

  bool Due(int32_t service_minutes) {
    bool list_type = record_.CustomTimeType == 1 || record_.CustomTimeType == 2;
    if (jumps_.skipped_only && !list_type) return false;
    switch (record_.CustomTimeType) {
      case 1:
        // Without skipped times, a start in this minute rules out the whole list and saves the
        // store reads. With them the walk must go on, since a skipped minute is due regardless of
        // that start.
        if (record_.StartedThisMinute && jumps_.skipped.empty()) return false;
        return AnyListEntry([&](const std::string& entry) { return MinuteEntryMatches(entry); });
      case 2:
        return AnyListEntry([&](const std::string& entry) { return TimeEntryMatches(entry); });
      case 3:
        return CounterDue("Debug:  every min: ", " wait min: ", record_.MinuteCounter);
      case 4:
        return MinutesAfterStartDue(service_minutes);
      case 6:
        return CounterDue("Debug:  every sec: ", " wait sec: ", record_.SecondCounter);
      default:
        return false;
    }
  }

 private:
  void Debug(const std::string& message) {
    if (debug_) context_.log.Log(message, record_.JobName);
  }

  template <typename Match>
  bool AnyListEntry(Match match) {
    // Each entry is read from the store only when reached, so entries behind the first match are
    // neither read nor logged.
    for (int n = 0; n < kMaxListEntries; ++n) {
      std::string entry = ReadValue(store_, record_.JobName, values::kCustomTime, n);
      if (entry.empty()) return false;
      if (match(entry)) return true;
    }
    return false;
  }

  bool MinuteEntryMatches(const std::string& entry) {
    Debug("Debug:  custom min: " + entry + " time min: " + std::to_string(now_.minute));
    std::optional<int32_t> minute = ParseInt32(entry);
    if (!minute) return false;
    // An entry passing these tests is settled by DueTimeStartable alone; one that fails any of
    // them can still be due through the skipped interval below.
    if (!jumps_.skipped_only && !record_.StartedThisMinute && *minute == now_.minute &&
        !jumps_.served.CoversMinute(now_.DayNumber(), now_.hour, *minute)) {
      return DueTimeStartable(context_, slot_, DueMinute(now_, now_.hour, *minute), now_);
    }
    // The entry may be any 32-bit number, so its range is checked before it is used as a minute.
    return *minute >= 0 && *minute <= 59 && jumps_.skipped.CoversMinuteOfAnyHour(*minute);
  }

  bool TimeEntryMatches(const std::string& entry) {
    Debug("Debug:  custom time: " + entry + " actual time : " + std::to_string(now_.hour) + ":" +
          std::to_string(now_.minute) + ":" + std::to_string(now_.second));
    std::optional<ClockTime> at = ParseClockTime(entry);
    if (!at) return false;
    // Must come before the skipped_only return, or a pass of skipped times would find nothing. It
    // looks at jumps_.list_day, whereas the served test uses the day of now_.
    if (jumps_.skipped.Covers(jumps_.list_day, at->hour, at->minute, at->second)) return true;
    if (jumps_.skipped_only ||
        jumps_.served.Covers(now_.DayNumber(), at->hour, at->minute, at->second)) {
      return false;
    }
    LocalDateTime due = DueMinute(now_, at->hour, at->minute);
    if (at->hour == now_.hour && at->minute == now_.minute && at->second == now_.second) {
      return DueTimeStartable(context_, slot_, due, now_);
    }
    // With RunLate 10, an entry of 07:15:00 matches until 07:25:59 and no longer at 07:26:00.
    // DueTimeStartable stands last because it remembers state and should see only entries that
    // otherwise match.
    return record_.RunLate > 0 &&
           RunLateAllowed(now_.hour, now_.minute, at->hour, at->minute, record_.RunLate) &&
           DueTimeStartable(context_, slot_, due, now_);
  }

  int32_t Interval() { return ReadValue(store_, record_.JobName, values::kCustomTimeHourMin); }

  // A negative interval would make the job due on every pass; it is taken as
  // never due, like 0.
  bool CounterDue(const char* head, const char* middle, int32_t counter) {
    int32_t n = Interval();
    if (n == 0) return false;
    Debug(head + std::to_string(n) + middle + std::to_string(counter));
    // The comparison is >=, so a counter that has run past n still makes the job due.
    return n > 0 && counter >= n;
  }

  bool MinutesAfterStartDue(int32_t service_minutes) {
    int32_t n = Interval();
    if (n == 0) return false;
    Debug("Debug:  min after startup: " + std::to_string(n) +
          " actual min: " + std::to_string(service_minutes));
    // Equality gives a single minute: n = 2 needs a counter of 3, reached at the fourth raise from
    // -1. StartedThisMinute stops a second start within it.
    if (n < 0 || service_minutes != n + 1 || record_.StartedThisMinute) return false;
    if (!ReadValue(store_, record_.JobName, values::kCalOption1)) return true;
    // A missing or unreadable last end date counts as a day before today.
    std::optional<TodayDate> last_end =
        ParseDateText(ReadValue(store_, record_.JobName, values::kLastEndDate));
    // A last end date ahead of today blocks the job just as today's does.
    return !last_end || now_.DayNumber() > last_end->day_number;
  }

  ServiceContext& context_;
  int slot_;
  const TList& record_;
  const LocalDateTime& now_;
  bool debug_;
  const ClockJumps& jumps_;
  TBrellRegIniFile store_;
};

}  // namespace

std::optional<ClockTime> ParseClockTime(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::optional<int> hour = TwoDigits(text.substr(0, 2));
  std::optional<int> minute = TwoDigits(text.substr(3, 2));
  std::optional<int> second = TwoDigits(text.substr(6, 2));
  // The presence tests come first because the dereferences after them need a value.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  return ClockTime{*hour, *minute, *second};
}

bool CustomTimeDue(ServiceContext& context, int slot, const LocalDateTime& now, bool minute_pass,
                   int32_t service_minutes, const ClockJumps& jumps) {
  return CustomTimeTest(context, slot, now, minute_pass, jumps).Due(service_minutes);
}

}  // namespace vx
