#ifndef VANTORIX_RUNTIME_JOB_RECORD_H_
#define VANTORIX_RUNTIME_JOB_RECORD_H_

#include <cstdint>
#include <string>

namespace vx {

// Job states of TList::State.
enum JobState : int32_t {
  kJobWaiting = 0,
  kJobRunning = 1,
  // Ended; turns to waiting at the next second pass.
  kJobEnded = 2,
  // Running, but counted as complete from its start.
  kJobRunningComplete = 3,
};

// JobType of a record that was running when the list was rebuilt: it runs to
// its end and is then dropped.
inline constexpr int32_t kCarriedOverJobType = 199;

// One job of today's list, as the tick tests it on every pass: the few values
// loaded from the job's key and the job's run-time state. Everything else about
// a job is read from its key, by JobName, when it is needed. (The name is the
// historical one; the record is not a list.)
//
// The fields up to RunLate are what every pass looks at for every record (the
// second work, the retry counting, the job loop's test for a record with
// nothing to do); they fill the record's first cache line, so that a pass over
// a full table reads one line per record.
struct alignas(64) TList {
  bool Active = false;
  // A start request is pending.
  bool RunNow = false;
  // 0 not held, 1 held, 2 held after a failed run; any other value than 0 makes
  // the tick skip the record.
  uint16_t Hold = 0;
  int32_t JobType = 0;
  int32_t RunMinutes = 0;
  int32_t RunSeconds = 0;
  // -1 after loading; minutes since the last start (custom time type 3), or
  // minutes or seconds waited for a retry.
  int32_t MinuteCounter = 0;
  // -1 after loading; seconds since the last start (custom time type 6).
  int32_t SecondCounter = 0;
  // Seconds left before a requested start.
  int32_t PrestartCountdown = 0;
  // Retries made for the current failure, 0 when none is pending.
  int32_t RetryNumber = 0;
  int32_t RetryDelay = 0;
  int32_t State = kJobWaiting;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t CustomTimeType = 0;
  int32_t RunLate = 0;
  // Read when a record is due or running.
  std::string JobName;
  // The program of a program job, from the process launcher; 0 for none.
  uint32_t ProcessHandle = 0;
  int32_t ProcessId = 0;
  bool UseTermTest = false;
  bool ForceClose = false;
  int32_t TermType = 0;
  int32_t TermDuration = 0;
  int32_t TermDurationSec = 0;
  int32_t TermHour = 0;
  int32_t TermMinute = 0;
  int32_t TermSecond = 0;
  // A run ended, or a start failed, in the current clock minute.
  bool StartedThisMinute = false;
  // Due times up to this moment (WallMilliseconds' scale) came before the
  // record was loaded, at the service's start or a list rebuild, so a start
  // for them may already be recorded in the job's key
  // (scheduling/recorded_start.h). 0 once the job has started in this load:
  // from then on the record's own state rules.
  int64_t LoadedAtMs = 0;
  // Due times up to this moment are known to have been started before the load.
  int64_t StartedThroughMs = 0;
  // The run in the history of runs that this record runs now; 0 for none.
  int64_t RunId = 0;
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_JOB_RECORD_H_
