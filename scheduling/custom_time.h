#ifndef VANTORIX_SCHEDULING_CUSTOM_TIME_H_
#define VANTORIX_SCHEDULING_CUSTOM_TIME_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/date_time.h"
#include "runtime/service_context.h"
#include "scheduling/clock_jumps.h"

namespace vx {

struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "hh:mm:ss" as a custom time list entry holds it; the separators are not examined, as with
// stored dates. nullopt for any other text or a time out of range.
std::optional<ClockTime> ParseClockTime(std::string_view text);

// Whether the job in `slot` is due now by its custom time type (the record's
// CustomTimeType, 1-6; any other value is never due). Reads the job's values
// from its key on every call and the record's counters and StartedThisMinute;
// changes nothing but what DueTimeStartable remembers of the recorded start:
// a listed time that came before the record was loaded and whose start is
// recorded does not match, and the next entry is tried. The job loop, which
// calls this for jobs with a custom time type and no pending retry, resets the
// counters of a type 3 or 6 job found due.
//
// `service_minutes` is the tick's service minute counter (-1 at start, raised
// at every minute pass). Debug lines are written only when debug logging is on
// and `minute_pass` is true, so they appear once per minute.
//
// `jumps` tells what changes of the wall clock mean for this pass: while the
// clock repeats times already passed, the list types (1 and 2) are not due;
// a list entry that a forward change skipped makes the job due; a pass of
// skipped times only tests nothing else.
//
// REQUIRES: slot < context.table.count(). A job value stored with a non-text
// registry type throws ERegistryException.
bool CustomTimeDue(ServiceContext& context, int slot, const LocalDateTime& now, bool minute_pass,
                   int32_t service_minutes, const ClockJumps& jumps = {});

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_CUSTOM_TIME_H_
