/*
 * Builds the table that maps a job's numeric type to the handler that runs it. Most entries point
 * straight at a handler function; types 0 and 19 are lambdas because they need the ServiceContext,
 * and types 9, 10, 16 and 18 log a line and return an outcome without running anything.
 */
#include "service/job_types.h"

#include <string>

#include "followup/chaining.h"
#include "jobs/files/copy_job.h"
#include "jobs/files/create_job.h"
#include "jobs/files/delete_job.h"
#include "jobs/files/ftp_job.h"
#include "jobs/files/move_job.h"
#include "jobs/files/rename_job.h"
#include "jobs/files/zip_job.h"
#include "jobs/system/dialup_job.h"
#include "jobs/system/email_job.h"
#include "jobs/system/network_job.h"
#include "jobs/system/print_job.h"
#include "jobs/system/system_job.h"
#include "jobs/system/watchdog_job.h"
#include "jobs/system/windows_nt_job.h"
#include "service/program_launch.h"

namespace vx {
namespace {

// A type that belongs to the desktop edition: the line says so and the record
// stays running until the next pass completes it.
JobHandler Refused(std::string line) {
  // The closure owns its text, so the handler stays valid after Refused returns.
  return [line = std::move(line)](HandlerContext& handler, const JobRun& run) {
    handler.log.Log(line, run.job_name);
    return JobOutcome::kRefused;
  };
}

}  // namespace

JobTypeTable ServiceJobTypes(ServiceContext& context) {
  JobTypeTable types;
  // The context is captured by reference, here and in type 19, so it must outlive the returned
  // table and its copies.
  types.Set(0, [&context](HandlerContext&, const JobRun& run) {
    return LaunchProgram(context, run) ? JobOutcome::kLaunched : JobOutcome::kLaunchFailed;
  });
  types.Set(1, RunSystemJob);
  types.Set(2, RunDeleteJob);
  types.Set(3, RunCreateJob);
  types.Set(4, RunCopyJob);
  types.Set(5, RunRenameJob);
  types.Set(6, RunEmailJob);
  types.Set(7, RunNetworkJob);
  types.Set(8, RunFtpJob);
  types.Set(9, Refused("Vantorix <service> cannot run keystroke emulation job"));
  types.Set(10, Refused("Vantorix <service> cannot run \"Memora!\" notes job"));
  types.Set(11, RunMoveJob);
  types.Set(12, RunDialupJob);
  types.Set(13, RunWatchdogJob);
  types.Set(14, RunWindowsNtJob);
  types.Set(15, RunZipJob);
  // Returns kFailed, not the kRefused of the other types that cannot run here.
  types.Set(16, [](HandlerContext& handler, const JobRun&) {
    handler.log.Log("ERROR: NT Service can not run Script job", "jn");
    return JobOutcome::kFailed;
  });
  types.Set(17, RunPrintJob);
  types.Set(18, Refused("Vantorix <service> cannot run Web Browser jobs"));
  // The bool becomes kSucceeded or kFailed, whereas type 0 reports only whether the launch worked.
  types.Set(19, [&context](HandlerContext&, const JobRun& run) {
    return RunAnotherJob(context, run.job_name) ? JobOutcome::kSucceeded : JobOutcome::kFailed;
  });
  return types;
}

}  // namespace vx
