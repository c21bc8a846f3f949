#ifndef VANTORIX_JOBS_FILES_WILDCARD_MATCH_H_
#define VANTORIX_JOBS_FILES_WILDCARD_MATCH_H_

#include <string_view>

namespace vx {

// True when the name part of a job's file pattern contains "*" or "?".
bool HasWildcards(std::string_view pattern);

// Whether a file name matches a pattern of the file jobs: "*" stands for any run of characters
// (none included), "?" for exactly one, everything else for itself, with letter case mattering
// as it does for Linux names. A pattern ending in ".*" also matches the names that lack that
// extension, as in the DOS patterns administrators write: "*.*" matches every name, "report.*"
// matches "report". Names beginning with "." are matched like any other.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_WILDCARD_MATCH_H_
