#include "jobs/files/zip_job.h"

#include "jobs/files/zip_add_job.h"
#include "jobs/files/zip_extract_job.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

JobOutcome RunZipJob(HandlerContext& handler, const JobRun& run) {
  int32_t zip_type = TBrellRegIniFile(handler.source, handler.job_group_key)
                         .ReadNumber(run.job_name, "iZipType", 0);
  if (zip_type == 0) return RunZipAddJob(handler, run);
  if (zip_type == 1) return RunZipExtractJob(handler, run);
  return JobOutcome::kFailed;
}

}  // namespace vx
