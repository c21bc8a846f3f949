/*
 * Carries out the system action that the run's number selects: a shutdown request, ending
 * processes by name, or emptying the Trash. RunSystemJob picks the helper and turns its bool into
 * the job's outcome. The helpers act through handler.env and handler.trash, which lets a test put
 * a fake in place of the machine, and they write their results to the job's log.
 */
#include "jobs/system/system_job.h"

#include <string>

#include "jobs/system/process_name.h"
#include "platform/system_power.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Makes the main request and, if that fails, may fall back to a log-off, whose result then decides
// the outcome. A refused restart followed by an accepted log-off is therefore logged as
// successful.
bool ShutdownAction(HandlerContext& handler, const std::string& job, int action, bool force) {
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job);
  };
  unsigned flags = force ? kShutdownForce : 0;
  // Action 4 adds no flag here. A request with no halt, power-off or reboot flag is a log-off,
  // with or without force.
  if (action == 1) flags |= kShutdownHalt;
  if (action == 2) flags |= kShutdownHalt | kShutdownPowerOff;
  if (action == 3) flags |= kShutdownReboot;
  debug("Debug:  starting ExitWindowsEx for winNT");
  // Action 0 has no defined request: it asks for nothing and fails; action 5
  // goes straight to the log-off request.
  bool ok = (action >= 1 && action <= 4) && handler.env.RequestShutdown(flags).ok();
  if (!ok) {
    debug("Debug:  starting ExitWindows for win95/NT");
    // Action 4 has already asked for a log-off, so it is not asked again.
    if (action != 0 && action != 4) ok = handler.env.RequestShutdown(kShutdownLogOff).ok();
    // Action 5 made no main request that could have failed, so it skips this line.
    if (action != 5) handler.log.Log("ExitWindowsEx failed, secondary exitwindows used...", job);
  }
  handler.log.Log(ok ? "Shutdown windows successful." : "Shutdown windows failed.", job);
  return ok;
}

bool EndProcessByName(HandlerContext& handler, TBrellRegIniFile& store, const std::string& job) {
  std::string name = ReadValue(store, job, values::kProcessName);
  // Returns before anything is logged.
  if (name.empty()) return false;
  bool forced = ReadValue(store, job, values::kProcessKillType);
  // The service never ends itself, nor the leader of its process group (a
  // wrapper that started it, or the unit's main process), whose end takes the
  // service with it.
  OwnProcess self = handler.env.CurrentProcess();
  // Stays false when no process matches, so the job then fails with the "termination failed" line.
  bool result = false;
  for (const ProcessEntry& process : handler.env.ListProcesses()) {
    if (process.pid == self.pid || process.pid == self.group) continue;
    if (ProcessHasName(process, name)) result = handler.env.EndProcess(process.pid, forced).ok();
  }
  std::string suffix = forced ? "(Forced exit)" : "(Normal exit)";
  handler.log.Log(
      "Process: " + name + (result ? " terminated successfully " : " termination failed ") + suffix,
      job);
  return result;
}

bool EmptyRecycleBin(HandlerContext& handler, const std::string& job) {
  int status = handler.trash.Empty();
  if (handler.debug) {
    handler.log.Log("Debug:  Function to empty recyclebin successfully invoked, result=" +
                        std::to_string(status),
                    job);
  }
  return true;
}

}  // namespace

JobOutcome RunSystemJob(HandlerContext& handler, const JobRun& run) {
  const std::string& job = run.job_name;
  const int action = run.action;
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  // Stays false for an action outside 0 to 7.
  bool ok = false;
  if (action >= 0 && action <= 5) {
    ok = ShutdownAction(handler, job, action, run.force_close);
  } else if (action == 6) {
    ok = EndProcessByName(handler, store, job);
  } else if (action == 7) {
    ok = EmptyRecycleBin(handler, job);
  }
  return ok ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
