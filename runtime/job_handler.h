#ifndef VANTORIX_RUNTIME_JOB_HANDLER_H_
#define VANTORIX_RUNTIME_JOB_HANDLER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/env.h"
#include "platform/trash.h"
#include "runtime/mail_options.h"
#include "store/store_source.h"

namespace vx {

// What a job handler may use of the service: the store (the job's key lives
// under `job_group_key`), the job log, the file-operation log, the clock, the
// home, the debug and recycle-bin settings, the trash, the pump, the operating
// system (`env`: everything but files), where mail goes, and the state that
// outlives a run (the watchdog's idle reference). A handler that waits on
// something slow (a copy, a transfer, a mail server) calls `pump` now and then, which runs a nested
// pass of the tick when one is due, so other jobs' seconds are not lost; the busy flag keeps that
// pass from entering the job loop again.
struct HandlerContext {
  const StoreSource& source;
  std::string job_group_key;
  LogWriter& log;
  OperationLogWriter& operation_log;
  Clock& clock;
  std::string home;
  bool debug = false;
  std::function<void()> pump;
  // bUseRecycleBin: deletions go to `trash` instead of destroying.
  bool use_recycle_bin = true;
  const Trash& trash;
  Env& env;
  const MailOptions& mail;
  // bLogEmails: the e-mail job writes its summary line.
  bool log_emails = false;
  // The process-wide time of the last successful idle test of a watchdog.
  LocalDateTime& idle_reference;
};

// The job a handler is asked to run: its name, its slot in the job table, the
// start directory that the prestart step chose ("" for none), and the action
// and force flag that its record took at load (a system job's iShutdownType
// and bForceClose).
struct JobRun {
  std::string job_name;
  int slot = 0;
  std::string start_directory;
  int32_t action = 0;
  bool force_close = false;
  // The due time the run stands for, in wall-clock milliseconds: a fixed or
  // listed time's own second, else the second the job was found due.
  int64_t due_ms = 0;
};

// How a handler's run ended.
enum class JobOutcome {
  kSucceeded,
  kFailed,
  // The type cannot run in the service: the record stays running and the next
  // pass completes it like a program.
  kRefused,
  // A program was started and is running; its process is in the record.
  kLaunched,
  // The program could not be started.
  kLaunchFailed,
};

using JobHandler = std::function<JobOutcome(HandlerContext&, const JobRun&)>;

// The dispatch table from job type (0-19) to handler. A type without a handler
// is one that this build does not have yet.
class JobTypeTable {
 public:
  static constexpr int32_t kMaxJobType = 19;

  void Set(int32_t job_type, JobHandler handler) { handlers_.at(job_type) = std::move(handler); }
  // Null for a type outside 0-19 or without a handler.
  const JobHandler* Find(int32_t job_type) const {
    if (job_type < 0 || job_type > kMaxJobType || !handlers_[job_type]) return nullptr;
    return &handlers_[job_type];
  }

 private:
  std::array<JobHandler, kMaxJobType + 1> handlers_;
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_JOB_HANDLER_H_
