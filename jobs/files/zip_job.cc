/*
 * Reads the one stored value that picks the mode and passes handler and run on unchanged, so the
 * chosen job's outcome is returned as it is.
 */
#include "jobs/files/zip_job.h"

#include "jobs/files/zip_add_job.h"
#include "jobs/files/zip_extract_job.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {

JobOutcome RunZipJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  int32_t zip_type = ReadValue(store, run.job_name, values::kZipType);
  if (zip_type == 0) return RunZipAddJob(handler, run);
  if (zip_type == 1) return RunZipExtractJob(handler, run);
  return JobOutcome::kFailed;
}

}  // namespace vx
