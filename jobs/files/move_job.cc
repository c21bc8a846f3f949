/*
 * Runs a move pass for each pair of source and target entry. One PassSettings is filled before the
 * loops, and only its pattern and target change from pair to pair.
 */
#include "jobs/files/move_job.h"

#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"
#include "store/value_read.h"

namespace vx {

JobOutcome RunMoveJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  const std::string& job = run.job_name;
  std::vector<std::string> sources = ReadFileList(store, job, kSourceList);
  PassSettings pass{
      .job_name = job,
      .target_case = ReadValue(store, job, values::kTargetCase),
      .new_days = ReadValue(store, job, values::kDaysSelNum),
      .old_days = ReadValue(store, job, values::kOldDaysSelNum),
      .block_size = ReadValue(store, job, values::kBufferSize),
      .keep_date = ReadValue(store, job, values::kFileSetOrigDate),
  };
  bool stop_after_fail = ReadValue(store, job, values::kStopAfterFail);
  bool result = false;
  for (const std::string& source : sources) {
    pass.pattern = source;
    for (const std::string& target : ReadFileList(store, job, kTargetList)) {
      pass.target = target;
      if (source.find('*') != std::string::npos && !target.ends_with('/')) pass.target += '/';
      result = ProcessMatchingFiles(handler, PassOperation::kMove, pass);
      if (!result && stop_after_fail) return JobOutcome::kFailed;
    }
  }
  // Without a source or a target no pass runs, result is still false and the job fails.
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
