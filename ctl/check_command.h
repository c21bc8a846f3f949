#ifndef VANTORIX_CTL_CHECK_COMMAND_H_
#define VANTORIX_CTL_CHECK_COMMAND_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/hive_set.h"

namespace vx {

// One fault `vxctl check` found: the job (or the global key) and the value.
struct CheckFinding {
  std::string job;
  std::string value;
  std::string text;
};

// `vxctl check`: reads every job of the group the service starts with and
// reports what the service would silently take as a default, refuse or miss:
// unknown value names (with the nearest known one), values of a registry type
// the service cannot read, numbers out of range, dates and times that do not
// parse, jobs named by post-job actions, lists and start requests that do not
// exist, programs that are not found or not executable, and two keys with the
// same sJobName. `job` limits the report to one job ("" for all). Returns 0
// when clean, 1 with findings, 2 for usage errors.
int CheckCommand(const std::string& home, HiveSet* hives, const std::string& job, bool json,
                 std::ostream& out, std::ostream& err);

// The findings alone, for the command and its tests.
std::vector<CheckFinding> CheckJobGroup(const std::string& home, HiveSet* hives);

}  // namespace vx

#endif  // VANTORIX_CTL_CHECK_COMMAND_H_
