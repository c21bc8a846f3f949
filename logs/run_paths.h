#ifndef VANTORIX_LOGS_RUN_PATHS_H_
#define VANTORIX_LOGS_RUN_PATHS_H_

#include <cstdint>
#include <string>

namespace vx {

// The history of runs: "<home>/history.db", beside the hives.
std::string RunHistoryPath(const std::string& home);

// The folder of a job's run output files: "<home>/runs/<job>". A job name is
// any text, so every byte other than a letter, a digit, "-", "_" and "."
// (and a leading ".") is written as "%XX": no name can leave the folder or
// name another job's.
std::string RunOutputFolder(const std::string& home, const std::string& job);

// "<home>/runs/<job>/<run id>.log".
std::string RunOutputPath(const std::string& home, const std::string& job, int64_t run_id);

}  // namespace vx

#endif  // VANTORIX_LOGS_RUN_PATHS_H_
