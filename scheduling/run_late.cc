/*
 * Turns the two clock times into minutes late, by how their hours compare, and accepts 0 up to the
 * allowance, so a negative result, a time not yet reached, is refused.
 */
#include "scheduling/run_late.h"

namespace vx {

bool RunLateAllowed(int hour, int minute, int scheduled_hour, int scheduled_minute, int allowance) {
  int late = 0;
  if (hour == scheduled_hour) {
    late = minute - scheduled_minute;
  } else if (hour > scheduled_hour) {
    late = (hour - scheduled_hour) * 60 + minute - scheduled_minute;
  } else if (hour == 0) {
    late = 60 - scheduled_minute + minute;
  } else {
    return false;
  }
  return late >= 0 && late <= allowance;
}

}  // namespace vx
