/*
 * Opens or creates each listed file for writing and cuts it to zero length unless the job keeps
 * existing files.
 */
#include "jobs/files/create_job.h"

#include <optional>

#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"
#include "platform/file_handle.h"
#include "store/value_read.h"

namespace vx {

JobOutcome RunCreateJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  bool keep_existing = ReadValue(store, run.job_name, values::kCreateKeepExisting);
  // Overwritten by each entry, so an earlier failure is forgotten; an empty list leaves it false
  // and the job fails.
  bool result = false;
  for (const std::string& source : ReadFileList(store, run.job_name, kSourceList)) {
    std::string entry = source.substr(0, kFileEntryLimit);
    std::optional<FileHandle> file = FileHandle::OpenOrCreateForWriting(entry);
    result = file && (keep_existing || file->Truncate());
    // Close stands first so that it also runs after a failed Truncate.
    if (file) result = file->Close() && result;
    if (handler.debug) {
      handler.log.Log("Debug: . File: " + entry + " create" + SuccessText(result), run.job_name);
    }
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
