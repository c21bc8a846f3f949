#ifndef VANTORIX_FOLLOWUP_TERMINATION_TESTS_H_
#define VANTORIX_FOLLOWUP_TERMINATION_TESTS_H_

#include <cstdint>
#include <string>

#include "followup/job_follow_up.h"
#include "runtime/service_context.h"

namespace vx {

// Decides whether an ended job succeeded from its termination tests: the exit
// code, a file, an INI value and a registry value, combined by iWhichCriteria
// and bErrLevSuccess. The message names the last test in force (empty when none
// is). The job loop calls it only for records with UseTermTest on, passing the
// process's exit code or its replacement for a job that did not end by itself.
//
// A registry test whose key cannot be opened (its hive file missing, or the key
// absent) is left out of the combination; a registry value of a non-text type
// counts as missing. Reads of the job's own values may throw
// ERegistryException, which is left to the caller.
TerminationResult RunTerminationTests(ServiceContext& context, const std::string& job_name,
                                      uint32_t exit_code);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_TERMINATION_TESTS_H_
