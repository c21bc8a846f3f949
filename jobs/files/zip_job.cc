#include "jobs/files/zip_job.h"

#include "jobs/files/zip_add_job.h"
#include "jobs/files/zip_extract_job.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

JobOutcome ZipJob(HandlerContext& handler, const JobRun& run) {
  int32_t zip_type = TBrellRegIniFile(handler.source, handler.job_group_key)
                         .ReadNumber(run.job_name, "iZipType", 0);
  bool success = false;
  if (zip_type == 0) {
    success = ZipHandler(handler, run.job_name);
  } else if (zip_type == 1) {
    success = UnzipHandler(handler, run.job_name);
  }
  return success ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
