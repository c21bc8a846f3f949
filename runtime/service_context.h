#ifndef VANTORIX_RUNTIME_SERVICE_CONTEXT_H_
#define VANTORIX_RUNTIME_SERVICE_CONTEXT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/process_launcher.h"
#include "platform/system_env.h"
#include "platform/trash.h"
#include "runtime/global_settings.h"
#include "runtime/job_handler.h"
#include "runtime/job_table.h"
#include "runtime/mail_options.h"
#include "runtime/run_recorder.h"
#include "runtime/webhook_sender.h"
#include "store/store_source.h"

namespace vx {

// The run-time state that TMainform owns for the whole run and lends to the
// parts that work on it: the tick, the list rebuild, start of day, start
// requests. Touched only on the service thread.
struct ServiceContext {
  ServiceContext(Clock* clock_in, std::string home_in, ProcessLauncher* launcher_in = nullptr)
      : clock(clock_in),
        home(std::move(home_in)),
        launcher(launcher_in),
        system_env(launcher_in),
        log(source, clock_in, home),
        operation_log(source, clock_in, home),
        trash(DefaultHomeTrash(), clock_in) {}

  // The job group key: the root key followed by the group's suffix.
  std::string JobGroupKey() const { return std::string(kRootKey) + job_group_key_suffix; }
  bool debug() const { return settings.log_debug_info; }
  // Switches to the configuration source chosen at start; the log writers
  // read their settings from it, so they are made anew for it.
  void UseSource(const StoreSource& chosen) {
    source = chosen;
    log = LogWriter(source, clock, home);
    operation_log = OperationLogWriter(source, clock, home);
  }
  ServiceContext(const ServiceContext&) = delete;
  ServiceContext& operator=(const ServiceContext&) = delete;

  // The narrow view a job handler gets of this state.
  HandlerContext ForHandlers() {
    return HandlerContext{source,
                          JobGroupKey(),
                          log,
                          operation_log,
                          *clock,
                          home,
                          debug(),
                          pump,
                          settings.use_recycle_bin,
                          trash,
                          *env,
                          mail,
                          settings.log_emails,
                          idle_reference};
  }
  // Switches the current job group; "Default" (exact case) is "\TimedJobs".
  void SetJobGroup(const std::string& name) {
    job_group = name;
    job_group_key_suffix = name == "Default" ? "\\TimedJobs" : "\\" + name;
  }

  Clock* clock;
  std::string home;
  // Starts and watches the programs of program jobs; not owned.
  ProcessLauncher* launcher;
  // The operating system as the handlers and the mail transports see it: the
  // machine itself unless a test points `env` at a fake.
  SystemEnv system_env;
  Env* env = &system_env;
  // Records runs, their output and missed due times; not owned; none records nothing.
  RunRecorder* runs = nullptr;
  StoreSource source;
  GlobalSettings settings;
  LogWriter log;
  OperationLogWriter operation_log;
  // The service account's Trash, where deletions go when bUseRecycleBin is on.
  Trash trash;
  // Runs a nested pass when the timer is due (set by the host); empty in tests
  // that drive the passes themselves.
  std::function<void()> pump;
  // Asked before every start when the service is one of a job group's
  // several (set by TMainform): whether this service may start `job` for
  // `due_ms` (nullopt: a start that stands for no due time). Empty: always.
  std::function<bool(const std::string& job, std::optional<int64_t> due_ms)> start_gate;
  MailOptions mail;
  // Sends webhook notifications beside the service thread.
  WebhookSender webhooks;
  std::string job_group = "Default";
  std::string job_group_key_suffix = "\\TimedJobs";

  TTList table;
  // Names of the current group's job keys, in the store's order.
  std::vector<std::string> job_keys;
  // One text per job: custom time type, job type as two digits, status digit, name.
  std::vector<std::string> descriptors;

  // A pass (or the change-signal check) owns the job table.
  bool busy = false;
  // Jobs started and not yet ended.
  uint16_t running_count = 0;
  // Last successful idle test of a watchdog; starts at day zero (1899-12-30).
  LocalDateTime idle_reference{1899, 12, 30};
};

// Owns the busy flag for the rest of a scope; releases it also when a store
// read raises, so the job loop and the change-signal check never stay blocked.
class BusyGuard {
 public:
  explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_SERVICE_CONTEXT_H_
