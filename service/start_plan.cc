#include "service/start_plan.h"

#include <unordered_map>

#include "followup/service_follow_up.h"
#include "platform/file_info.h"
#include "platform/manual_clock.h"
#include "platform/tick_timer.h"
#include "service/job_types.h"
#include "service/mainform.h"
#include "service/start_trigger.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Starts nothing; every program has ended with exit code 0 when first asked.
class PlanLauncher : public ProcessLauncher {
 public:
  StartResult Start(const ProcessStart&) override {
    return StartResult{.started = true, .handle = ++last_handle_, .pid = 0};
  }
  StartResult StartDetached(const ProcessStart&) override { return StartResult{.started = true}; }
  ProcessStatus QueryExit(ProcessHandle handle) override {
    return ProcessStatus{.queried = handle != 0, .still_active = false, .exit_code = 0};
  }
  bool Terminate(ProcessHandle, uint32_t) override { return false; }
  void Release(ProcessHandle) override {}
  void ReapDetached() override {}

 private:
  ProcessHandle last_handle_ = 0;
};

// Prestart checks are met and termination tests pass; the post-job actions are
// the service's own, so chained jobs start as they would.
class PlanFollowUp : public JobFollowUp {
 public:
  void Attach(ServiceContext& context) { actions_ = std::make_unique<ServiceFollowUp>(context); }

  PrestartResult Prestart(const std::string&) override { return {}; }
  TerminationResult TerminationTests(const std::string&, uint32_t) override { return {}; }
  void Notify(bool, NotifyPhase, bool, const std::string&, const std::string&) override {}
  void PostJobActions(int slot, const std::string& job_name, bool success) override {
    actions_->PostJobActions(slot, job_name, success);
  }
  bool HoldTest(const std::string&) override { return false; }
  void StatusRefresh(int, const std::string&) override {}

 private:
  std::unique_ptr<ServiceFollowUp> actions_;
};

// Keeps the copy's service from touching anything outside the copy: its logs
// go into it, and no status file, mailbox or job list file is used. Start and
// end lines, which nobody reads, are not written.
void KeepInside(const StoreSource& source, const std::string& dir) {
  TBrellRegIniFile store(source, kRootKey);
  WriteValue(store, "Config", values::kLogFile, dir + "/vxrun.log");
  WriteValue(store, "Config", values::kDebugFile, dir + "/vxdebug.log");
  WriteValue(store, "Config", values::kFTPLogFile, dir + "/ftpfile.log");
  WriteValue(store, "Config", values::kLogDebugInfo, false);
  WriteValue(store, "Config", values::kLogJobStarts, false);
  WriteValue(store, "Config", values::kLogJobEnds, false);
  WriteValue(store, "Config", values::kWriteJobStatusFile, false);
  WriteValue(store, "Config", values::kWriteJSFileOnStartup, false);
  WriteValue(store, "Config", values::kAllowSvcAPIInterface, false);
  WriteValue(store, "Config", values::kAutoFileRefresh, false);
  WriteValue(store, "Config", values::kStartupFileName, "");
}

class StartRecorder {
 public:
  StartRecorder(TMainform& service, std::vector<PlannedStart>* starts)
      : service_(service), starts_(starts) {}

  void operator()(int slot, StartReason reason) {
    ServiceContext& context = service_.context();
    const TList& record = context.table[slot];
    LocalDateTime now = context.clock->Now();
    TBrellRegIniFile store(context.source, context.JobGroupKey());
    auto [last, first] = last_starts_.try_emplace(record.JobName, now);
    // Whether the plan started the job earlier in the minute of `now`.
    bool this_minute = !first && last->second.DayNumber() == now.DayNumber() &&
                       last->second.hour == now.hour && last->second.minute == now.minute;
    last->second = now;
    starts_->push_back(
        PlannedStart{now, record.JobName, StartTrigger(store, record, reason, now, this_minute)});
  }

 private:
  TMainform& service_;
  std::vector<PlannedStart>* starts_;
  // Each job's last start in the plan.
  std::unordered_map<std::string, LocalDateTime> last_starts_;
};

}  // namespace

std::unique_ptr<PlanCopy> PlanCopy::Make(const std::string& home, HiveSet* hives,
                                         std::string* error) {
  if (ChooseStoreSource(home, hives).ini_mode) {
    *error = "plan works on the registry store only";
    return nullptr;
  }
  // Kept in memory (tmpfs) where there is one: the copy is read on every pass.
  std::optional<FileInfo> shm = StatFile("/dev/shm");
  std::unique_ptr<PlanCopy> copy(
      new PlanCopy(shm && shm->kind == FileKind::kDirectory ? "/dev/shm" : ""));
  if (!copy->scratch_.ok()) {
    *error = "cannot make a temporary directory";
    return nullptr;
  }
  for (Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser, Hive::kClassesRoot, Hive::kUsers,
                    Hive::kCurrentConfig}) {
    std::string target = copy->path() + "/" + std::string(HiveLongName(hive)) + ".db";
    if (!hives->CopyToFile(hive, target)) {
      *error = hives->last_error();
      return nullptr;
    }
  }
  return copy;
}

bool PlanStarts(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                std::vector<PlannedStart>* starts, std::string* error) {
  std::unique_ptr<PlanCopy> copy = PlanCopy::Make(home, hives, error);
  if (copy == nullptr) return false;
  PlanOnCopy(*copy, from, seconds, starts);
  return true;
}

void PlanOnCopy(const PlanCopy& copy, LocalDateTime from, int64_t seconds,
                std::vector<PlannedStart>* starts) {
  HiveSet copies(copy.path());
  StoreSource source = ChooseStoreSource(copy.path(), &copies);
  KeepInside(source, copy.path());

  ManualClock clock(from);
  PlanLauncher launcher;
  PlanFollowUp follow_up;
  // Programs and "run another job" keep the service's own handlers, which
  // only ask the launcher or make a start request; every other type succeeds
  // at once without running.
  JobTypeTable own;
  JobTypeTable plan;
  for (int32_t type = 0; type <= JobTypeTable::kMaxJobType; ++type) {
    plan.Set(type, [&own, type](HandlerContext& handler, const JobRun& run) {
      bool real = type == 0 || type == 19;
      const JobHandler* handler_of_type = own.Find(type);
      if (!real || handler_of_type == nullptr) return JobOutcome::kSucceeded;
      return (*handler_of_type)(handler, run);
    });
  }
  TMainform service(copy.path(), &clock, &copies, &launcher, &follow_up, &plan);
  own = ServiceJobTypes(service.context());
  follow_up.Attach(service.context());
  service.job_loop().set_start_observer(StartRecorder(service, starts));
  // The copy is thrown away: its writes share one transaction that is never
  // committed, which makes a week of a job every second a matter of seconds.
  HiveDatabase* hive = copies.Get(source.hive);
  bool batch = hive != nullptr && hive->BeginBatch();
  service.Start();

  int64_t interval = service.timer_interval_ms();
  int64_t start = WallMilliseconds(from);
  int64_t end = start + seconds * 1000;
  // Whole-second timers fire a few milliseconds after the second changes.
  int64_t next = interval % 1000 == 0 ? (start / 1000 + 1) * 1000 + 5 : start + interval;
  for (; next <= end; next += interval) {
    clock.Set(FromWallMilliseconds(next));
    service.Tick();
  }
  if (batch) hive->EndBatch(false);
}

}  // namespace vx
