#ifndef VANTORIX_CTL_PLAN_COMMAND_H_
#define VANTORIX_CTL_PLAN_COMMAND_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/hive_set.h"
#include "service/start_plan.h"

namespace vx {

// The first line of the plan's output.
inline constexpr char kPlanNote[] =
    "# plan: prestart checks taken as met, termination tests as passed, every job ends at once "
    "with success; nothing is started";

// `vxctl plan`: the starts of `job` ("" for all), one line each: the date and
// time texts of the service, a tab, the job, a tab, why; or one JSON object.
int PlanCommand(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                const std::string& job, bool json, std::ostream& out, std::ostream& err);

// "YYYY-MM-DD hh:mm:ss" (24-hour clock) as the plan's --from takes it.
bool ParsePlanFrom(const std::string& text, LocalDateTime* from);

}  // namespace vx

#endif  // VANTORIX_CTL_PLAN_COMMAND_H_
