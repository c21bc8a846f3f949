#ifndef VANTORIX_JOBS_FILES_AGE_FILTER_H_
#define VANTORIX_JOBS_FILES_AGE_FILTER_H_

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// The two age filters of a file pass. Times are local date-times in days since 30 December
// 1899 (DaysSince1899); `today` is today's local midnight. A file's ages are today minus its
// creation and last-write times, in days with fractions, negative for times after midnight.
//
// New-days filter (`new_days` N > 0): the file stays when it was created or last written at or
// after midnight N - 1 days ago (N = 1: today), else it is excluded. Old-days filter
// (`old_days` M > 0, tested second): the file stays when it was created or last written before
// midnight M - 1 days ago. A limit of 0 or less is off.
//
// nullopt when the file stays selected; else the debug line that says why it was left out:
// "Debug: . Excluding file: <name> created: <age> modified: <age> date compare: <limit - 1>",
// the ages as "%8.2f".
std::optional<std::string> AgeExclusion(const std::string& name, double today, double created,
                                        double modified, int32_t new_days, int32_t old_days);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_AGE_FILTER_H_
