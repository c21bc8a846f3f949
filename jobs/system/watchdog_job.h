#ifndef VANTORIX_JOBS_SYSTEM_WATCHDOG_JOB_H_
#define VANTORIX_JOBS_SYSTEM_WATCHDOG_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// The watchdog job (type 13): tests up to 255 conditions of the machine and
// reports the outcome as the job's success; it changes nothing. Conditions
// (iWatchDogJobType1 ... ; 0 or missing ends the list): 1 a process runs, 2 a
// drive has enough free megabytes, 3 a directory holds no more plain files
// than a number, 4 a file exists with a date rule, 5 a service runs, 6 enough
// idle minutes have passed, 7 a top-level window has a title.
//
// The result is not the conjunction: kinds 2 and 3 can only lower it, and each
// condition of kinds 1, 4, 5, 6 and 7 replaces it, so the last of those
// decides over everything before it.
//
// The handler's `idle_reference` is the process-wide time of the last
// successful idle test; kind 6 moves it to now when it succeeds.
JobOutcome RunWatchdogJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_WATCHDOG_JOB_H_
