#ifndef VANTORIX_SCHEDULING_RECORDED_START_H_
#define VANTORIX_SCHEDULING_RECORDED_START_H_

#include <string>

#include "platform/date_time.h"
#include "runtime/service_context.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

// The job's last start as the store records it, so that a restart of the
// service or a list rebuild never starts a due time again that was started
// before it: the run-late allowance exists for starts that did not happen.
//
// The record is the pair sLastStartDate ("yyyy-mm-dd") and sLastStartTime
// ("hh:mm:ss am/pm") in the job's key: the local wall-clock date and time, to
// the second, in the texts every log line uses. RecordStart writes it for
// every job type just before the job's handler runs or its program is
// launched, so a start that happened is recorded, whatever ends the service
// afterwards.
struct RecordedStart {
  enum class Kind {
    // Neither value is there, or both are empty: the job never started.
    kNone,
    kAt,
    // Only one of the two is there, a text is not in the format above, or a
    // value has a non-text registry type.
    kUnreadable,
  };
  Kind kind = Kind::kNone;
  LocalDateTime at;
};

void RecordStart(TBrellRegIniFile& store, const std::string& job, const LocalDateTime& now);
RecordedStart ReadRecordedStart(TBrellRegIniFile& store, const std::string& job);

// The start of the minute hour:minute that the time tests at `now` mean by a
// due time: today's, or yesterday's when `hour` lies ahead of now's hour (only
// the run-late test reaches back past midnight, from hour 0). A due time is
// taken as its whole minute, since the run-late test, which ignores seconds,
// may start a time set for second 30 in second 0 of its minute.
LocalDateTime DueMinute(const LocalDateTime& now, int hour, int minute);

// Whether the job in `slot` may start now for its fixed or listed due time
// `due` (a DueMinute). A due time that came after the record was loaded always may (the
// record's own state, StartedThisMinute and RunLate, keeps it from starting
// twice). One that came before (LoadedAtMs) may only when the job's recorded
// start is earlier than it or there is none: a recorded start at or after
// `due` served it already. A recorded start lying kClockCorrectionMs or more
// ahead of `now` belongs to a clock that was corrected since and is not taken
// into account. When the record cannot be read, no due time before the load
// starts: the job-log line "Job  not started for <due>: its last start
// (sLastStartDate, sLastStartTime) cannot be read." is written once per load,
// and the job starts again at its next due time. A due time skipped for a
// recorded start writes "Job  not started again for <due>: its start at
// <start> is recorded." with bLogJobPrestarts on. Remembers in the record
// what it found, so a later pass reads and logs nothing again.
bool DueTimeStartable(ServiceContext& context, int slot, const LocalDateTime& due,
                      const LocalDateTime& now);

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_RECORDED_START_H_
