#ifndef VANTORIX_CTL_PLAN_COMMAND_H_
#define VANTORIX_CTL_PLAN_COMMAND_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/hive_set.h"

namespace vx {

// One start that the scheduler would make.
struct PlannedStart {
  LocalDateTime at;
  std::string job;
  // "fixed time", "every 15 minutes", "run late", "time window opened",
  // "start request", ...
  std::string why;
};

// The first line of the plan's output.
inline constexpr char kPlanNote[] =
    "# plan: prestart checks taken as met, termination tests as passed, every job ends at once "
    "with success; nothing is started";

// Runs the service's own scheduling code (TMainform's start, the tick, start
// of day and the job loop) over `seconds` of a manual clock from `from`, on a
// private copy of the home's hives, so the real store is never written. The
// launcher starts nothing and every job ends at once with success; prestart
// checks are met and termination tests pass; post-job actions and start
// requests work as in the service. Returns false and sets `error` when the
// store cannot be copied (or is an INI file, which this does not copy).
bool PlanStarts(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                std::vector<PlannedStart>* starts, std::string* error);

// `vxctl plan`: the starts of `job` ("" for all), one line each: the date and
// time texts of the service, a tab, the job, a tab, why; or one JSON object.
int PlanCommand(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                const std::string& job, bool json, std::ostream& out, std::ostream& err);

// The wall-clock reading as milliseconds since 1970-01-01 00:00 (no time zone), for comparing
// and stepping times.
int64_t MillisecondsOf(const LocalDateTime& t);

// "YYYY-MM-DD hh:mm:ss" (24-hour clock) as the plan's --from takes it.
bool ParsePlanFrom(const std::string& text, LocalDateTime* from);

}  // namespace vx

#endif  // VANTORIX_CTL_PLAN_COMMAND_H_
