/*
 * Prints the starts that PlanStarts computes for a stretch of time, as tab-separated lines or one
 * JSON object, and reads the date and time at which that stretch begins. PlanStarts runs before
 * anything is printed, so its failure leaves out untouched and gives only a message on err.
 */
#include "ctl/plan_command.h"

#include <cstdio>
#include <ostream>

#include "ctl/json_text.h"
#include "ctl/reg_commands.h"
#include "logs/date_text.h"
#include "platform/ascii.h"

namespace vx {

int PlanCommand(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                const std::string& job, bool json, std::ostream& out, std::ostream& err) {
  std::vector<PlannedStart> starts;
  std::string error;
  if (!PlanStarts(home, hives, from, seconds, &starts, &error)) {
    err << "vxctl: " << error << "\n";
    return kExitStoreError;
  }
  if (json) {
    // The + 2 skips the "# " that the note carries for the plain output.
    out << "{\"note\": " << JsonText(kPlanNote + 2) << ", \"starts\": [";
  } else {
    out << kPlanNote << "\n";
  }
  bool first = true;
  for (const PlannedStart& start : starts) {
    // The plan is made for all jobs and filtered only here. A name that fits no start gives an
    // empty list and still kExitOk.
    if (!job.empty() && !EqualsIgnoreAsciiCase(start.job, job)) continue;
    if (json) {
      out << (first ? "" : ", ") << "{\"time\": " << JsonText(DateTimeText(start.at))
          << ", \"job\": " << JsonText(start.job) << ", \"why\": " << JsonText(start.why) << "}";
    } else {
      out << DateTimeText(start.at) << "\t" << start.job << "\t" << start.why << "\n";
    }
    first = false;
  }
  if (json) out << "]}\n";
  return kExitOk;
}

bool ParsePlanFrom(const std::string& text, LocalDateTime* from) {
  LocalDateTime t;
  char tail = 0;
  // The final %c catches text after the seconds: it raises the count to 7, which is refused just
  // as the 3 of a date alone is.
  int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day,
                           &t.hour, &t.minute, &t.second, &tail);
  // %2d also reads a sign, so "-1" can arrive as an hour; hence the checks against zero.
  if (fields != 6 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 ||
      t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0 || t.year < 1900) {
    return false;
  }
  // The day must exist in its month.
  if (LocalDateTime::FromDayNumber(t.DayNumber()).day != t.day) return false;
  *from = t;
  // Only a valid time reaches the caller's variable. For 2023-02-29 the day number gives March 1,
  // and 1 is not 29, so it was refused above.
  return true;
}

}  // namespace vx
