#include "jobs/files/move_job.h"

#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"

namespace vx {

JobOutcome RunMoveJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  const std::string& job = run.job_name;
  std::vector<std::string> sources = ReadFileList(store, job, kSourceList);
  PassSettings pass{
      .job_name = job,
      .target_case = store.ReadNumber(job, "iTargetCase", 0),
      .new_days = store.ReadNumber(job, "iDaysSelNum", 0),
      .old_days = store.ReadNumber(job, "iOldDaysSelNum", 0),
      .block_size = store.ReadNumber(job, "iBufferSize", kDefaultCopyBlockSize),
      .keep_date = store.ReadFlag(job, "bFileSetOrigDate", false),
  };
  bool stop_after_fail = store.ReadFlag(job, "bStopAfterFail", true);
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
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
