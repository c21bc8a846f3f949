#ifndef VANTORIX_SCHEDULING_JOB_LIST_H_
#define VANTORIX_SCHEDULING_JOB_LIST_H_

#include "runtime/service_context.h"

namespace vx {

// The list rebuild: refills the job key list, the job descriptor list and
// today's job list (the job table) from the current job group. Called at the
// start of day, on the editor's change signal and by outside control.
//
// A job whose values cannot be read (a value stored with a non-text type) is
// left out of today's list with a job-log line naming the value; the other jobs
// load as usual.
void RebuildJobList(ServiceContext& context);

// Today's part of the rebuild: compacts the table, then loads every job of the
// key list whose frequency rule selects today and whose date is not excluded.
void BuildTodaysList(ServiceContext& context);

// The maximum record count; one more record than this is loaded before the
// build stops (slots 0 to 500).
inline constexpr int kMaxJobRecords = 500;

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_JOB_LIST_H_
