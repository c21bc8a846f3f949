#ifndef VANTORIX_SCHEDULING_RUN_LATE_H_
#define VANTORIX_SCHEDULING_RUN_LATE_H_

namespace vx {

// Whether a start missed at scheduled_hour:scheduled_minute may still be caught
// up at hour:minute, `allowance` minutes at most; seconds play no part. A
// scheduled hour later than the current one counts as the hour before midnight
// when the current hour is 0, so 22:50 seen at 00:10 is taken as 20 minutes
// late, as is 23:50. Called by the job loop for fixed-time jobs and by the
// custom time test for list entries.
bool RunLateAllowed(int hour, int minute, int scheduled_hour, int scheduled_minute, int allowance);

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_RUN_LATE_H_
