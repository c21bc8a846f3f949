/*
 * Keeps a job's last start in the store and decides from it whether a due time from before the
 * load may still start. RecordStart writes the two texts that ReadRecordedStart later joins and
 * parses, DueMinute sets the minute to test, and DueTimeStartable compares the times in
 * milliseconds. What a refusal finds goes into the record's StartedThroughMs, which later calls
 * look at before they open the store.
 */
#include "scheduling/recorded_start.h"

#include <algorithm>
#include <optional>

#include "logs/date_text.h"
#include "platform/tick_timer.h"
#include "scheduling/clock_jumps.h"
#include "store/value_read.h"

namespace vx {

void RecordStart(TBrellRegIniFile& store, const std::string& job, const LocalDateTime& now) {
  store.UpdateText(job, values::kLastStartDate.name(), DateText(now));
  store.UpdateText(job, values::kLastStartTime.name(), TimeText(now));
}

RecordedStart ReadRecordedStart(TBrellRegIniFile& store, const std::string& job) {
  std::string date;
  std::string time;
  try {
    date = ReadValue(store, job, values::kLastStartDate);
    time = ReadValue(store, job, values::kLastStartTime);
  } catch (const ERegistryException&) {
    return {RecordedStart::Kind::kUnreadable, {}};
  }
  if (date.empty() && time.empty()) return {};
  // With just one of the two present the joined text lacks a half, does not parse and ends as
  // unreadable.
  std::optional<LocalDateTime> at = DateTimeFromText(date + " " + time);
  if (!at) return {RecordedStart::Kind::kUnreadable, {}};
  return {RecordedStart::Kind::kAt, *at};
}

LocalDateTime DueMinute(const LocalDateTime& now, int hour, int minute) {
  // Only the hours are compared: at 00:10 the due time 23:50 falls on the day before, while 00:20
  // stays today.
  LocalDateTime due = hour > now.hour ? LocalDateTime::FromDayNumber(now.DayNumber() - 1) : now;
  due.hour = hour;
  due.minute = minute;
  due.second = 0;
  due.millisecond = 0;
  return due;
}

bool DueTimeStartable(ServiceContext& context, int slot, const LocalDateTime& due,
                      const LocalDateTime& now) {
  TList& record = context.table[slot];
  int64_t due_ms = WallMilliseconds(due);
  if (due_ms > record.LoadedAtMs) return true;
  if (due_ms <= record.StartedThroughMs) return false;
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  RecordedStart last = ReadRecordedStart(store, record.JobName);
  switch (last.kind) {
    case RecordedStart::Kind::kNone:
      return true;
    case RecordedStart::Kind::kUnreadable:
      context.log.Log("Job  not started for " + DateTimeText(due) + ": its last start (" +
                          std::string(values::kLastStartDate.name()) + ", " +
                          std::string(values::kLastStartTime.name()) + ") cannot be read.",
                      record.JobName);
      // Marks all times up to the load as settled, so the next due time before it returns false
      // above with no read and no second line.
      record.StartedThroughMs = record.LoadedAtMs;
      return false;
    case RecordedStart::Kind::kAt:
      break;
  }
  int64_t at_ms = WallMilliseconds(last.at);
  if (at_ms < due_ms || at_ms - WallMilliseconds(now) >= kClockCorrectionMs) return true;
  if (context.settings.log_job_prestarts) {
    context.log.Log("Job  not started again for " + DateTimeText(due) + ": its start at " +
                        DateTimeText(last.at) + " is recorded.",
                    record.JobName);
  }
  // A recorded start at 10:32:10 thus also settles 10:31 and 10:32 without another read; max keeps
  // the mark from moving back.
  record.StartedThroughMs = std::max(record.StartedThroughMs, at_ms);
  return false;
}

}  // namespace vx
