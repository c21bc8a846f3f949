/*
 * Tests a job's value for line breaks and NUL before it is sent; only a refusal is logged, under
 * the job's name.
 */
#include "runtime/sendable_value.h"

#include "platform/outside_text.h"

namespace vx {

bool SendableValue(LogWriter& log, const std::string& job, const std::string& what,
                   const std::string& name, const std::string& value) {
  if (!HoldsLineBreakOrNul(value)) return true;
  log.Log(
      "Job  " + what + ": " + name + " holds a line break or NUL character: refused, nothing sent",
      job);
  return false;
}

}  // namespace vx
