/*
 * Deletes a job's source entries one after another, sending those with a "*" in the name part to a
 * matching pass with the age filters and the others straight to ShellDeleteFiles.
 */
#include "jobs/files/delete_job.h"

#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"
#include "jobs/files/path_parts.h"
#include "jobs/files/shell_delete.h"
#include "store/value_read.h"

namespace vx {

JobOutcome RunDeleteJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  const std::string& job = run.job_name;
  std::vector<std::string> sources = ReadFileList(store, job, kSourceList);
  int32_t new_days = ReadValue(store, job, values::kDaysSelNum);
  int32_t old_days = ReadValue(store, job, values::kOldDaysSelNum);
  // Stays false for a job without sources, which therefore fails; otherwise the last entry's
  // result replaces the earlier ones.
  bool result = false;
  for (const std::string& source : sources) {
    std::string entry = source.substr(0, kFileEntryLimit);
    // The entry is already cut to its limit here, so a "*" beyond it does not count. A "*" in the
    // folder part does not start a pass either.
    if (NamePart(entry).find('*') != std::string::npos) {
      result = ProcessMatchingFiles(
          handler, PassOperation::kDelete,
          PassSettings{
              .job_name = job, .pattern = entry, .new_days = new_days, .old_days = old_days});
      continue;
    }
    result = ShellDeleteFiles(entry, handler.use_recycle_bin, handler.trash);
    if (handler.debug) {
      handler.log.Log("Debug: . File: " + entry + " delete" + SuccessText(result), job);
    }
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
