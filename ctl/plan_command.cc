#include "ctl/plan_command.h"

#include <cstdio>
#include <ostream>

#include "ctl/json_text.h"
#include "ctl/reg_commands.h"
#include "followup/service_follow_up.h"
#include "logs/date_text.h"
#include "platform/ascii.h"
#include "platform/file_info.h"
#include "platform/hive_copy.h"
#include "platform/manual_clock.h"
#include "platform/scratch_directory.h"
#include "service/job_types.h"
#include "service/mainform.h"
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

LocalDateTime FromMilliseconds(int64_t ms) {
  int64_t day = ms / 86400000;
  return LocalDateTime::FromDayNumber(day).PlusMilliseconds(ms - day * 86400000);
}

// Keeps the copy's service from touching anything outside the copy: its logs
// go into it, and no status file, mailbox or job list file is used. Start and
// end lines, which nobody reads, are not written.
void KeepInside(const StoreSource& source, const std::string& dir) {
  TBrellRegIniFile store(source, kRootKey);
  store.WriteText("Config", "sLogFile", dir + "/vxrun.log");
  store.WriteText("Config", "sDebugFile", dir + "/vxdebug.log");
  store.WriteText("Config", "sFTPLogFile", dir + "/ftpfile.log");
  store.WriteFlag("Config", "bLogDebugInfo", false);
  store.WriteFlag("Config", "bLogJobStarts", false);
  store.WriteFlag("Config", "bLogJobEnds", false);
  store.WriteFlag("Config", "bWriteJobStatusFile", false);
  store.WriteFlag("Config", "bWriteJSFileOnStartup", false);
  store.WriteFlag("Config", "bAllowSvcAPIInterface", false);
  store.WriteFlag("Config", "bAutoFileRefresh", false);
  store.WriteText("Config", "sStartupFileName", "");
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
    std::string why;
    switch (reason) {
      case StartReason::kStartRequest:
        why = "start request";
        break;
      case StartReason::kRetry:
        why = "retry";
        break;
      case StartReason::kFixedTime:
        why = "fixed time";
        break;
      case StartReason::kRunLate:
        why = WindowOpened(store, record.JobName, now) ? "time window opened" : "run late";
        break;
      case StartReason::kCustomTime: {
        std::string n =
            std::to_string(ReadValue(store, record.JobName, values::kCustomTimeHourMin));
        switch (record.CustomTimeType) {
          case 1:
            why = "listed minute";
            break;
          case 2:
            why = "listed time";
            break;
          case 3:
            why = "every " + n + " minutes";
            break;
          case 4:
            why = n + " minutes after service start";
            break;
          default:
            why = "every " + n + " seconds";
            break;
        }
        if (record.CustomTimeType != 4 && WindowOpened(store, record.JobName, now)) {
          why = "time window opened";
        }
        break;
      }
    }
    starts_->push_back(PlannedStart{now, record.JobName, why});
  }

 private:
  // Whether an earliest start or a pause end of the job (or of the group)
  // opened in this minute and the job had not started in it yet.
  bool WindowOpened(TBrellRegIniFile& store, const std::string& job, const LocalDateTime& now) {
    for (auto it = starts_->rbegin(); it != starts_->rend(); ++it) {
      if (it->job != job) continue;
      if (it->at.DayNumber() == now.DayNumber() && it->at.hour == now.hour &&
          it->at.minute == now.minute) {
        return false;
      }
      break;
    }
    auto opens = [&](const std::string& section, const char* flag, const char* hour,
                     const char* minute) {
      return store.ReadFlag(section, flag, false) &&
             store.ReadNumber(section, hour, 12) == now.hour &&
             store.ReadNumber(section, minute, 0) == now.minute;
    };
    return opens(job, "bCustStartFlag", "iCustStartHr", "iCustStartMin") ||
           opens(job, "bCustPauseFlag", "iCustPauseEndHr", "iCustPauseEndMin") ||
           opens("GlobalExclude", "bCustStartFlag", "iCustStartHr", "iCustStartMin");
  }

  TMainform& service_;
  std::vector<PlannedStart>* starts_;
};

}  // namespace

int64_t MillisecondsOf(const LocalDateTime& t) {
  return t.DayNumber() * 86400000 + t.MillisecondOfDay();
}

bool PlanStarts(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                std::vector<PlannedStart>* starts, std::string* error) {
  if (ChooseStoreSource(home, hives).ini_mode) {
    *error = "plan works on the registry store only";
    return false;
  }
  // Kept in memory (tmpfs) where there is one: the copy is read on every pass.
  std::optional<FileInfo> shm = StatFile("/dev/shm");
  ScratchDirectory scratch(shm && shm->kind == FileKind::kDirectory ? "/dev/shm" : "");
  if (!scratch.ok()) {
    *error = "cannot make a temporary directory";
    return false;
  }
  for (Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser, Hive::kClassesRoot, Hive::kUsers,
                    Hive::kCurrentConfig}) {
    std::string file = hives->FileOf(hive);
    if (!StatFile(file)) continue;
    std::string copy = scratch.path() + "/" + std::string(HiveLongName(hive)) + ".db";
    if (!CopyHiveFile(file, copy, error)) return false;
  }
  HiveSet copies(scratch.path());
  StoreSource source = ChooseStoreSource(scratch.path(), &copies);
  KeepInside(source, scratch.path());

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
  TMainform service(scratch.path(), &clock, &copies, &launcher, &follow_up, &plan);
  own = ServiceJobTypes(service.context());
  follow_up.Attach(service.context());
  service.job_loop().set_start_observer(StartRecorder(service, starts));
  // The copy is thrown away: its writes share one transaction that is never
  // committed, which makes a week of a job every second a matter of seconds.
  HiveDatabase* hive = copies.Get(source.hive);
  bool batch = hive != nullptr && hive->BeginBatch();
  service.Start();

  int64_t interval = service.timer_interval_ms();
  int64_t start = MillisecondsOf(from);
  int64_t end = start + seconds * 1000;
  // Whole-second timers fire a few milliseconds after the second changes.
  int64_t next = interval % 1000 == 0 ? (start / 1000 + 1) * 1000 + 5 : start + interval;
  for (; next <= end; next += interval) {
    clock.Set(FromMilliseconds(next));
    service.Tick();
  }
  if (batch) hive->EndBatch(false);
  return true;
}

int PlanCommand(const std::string& home, HiveSet* hives, LocalDateTime from, int64_t seconds,
                const std::string& job, bool json, std::ostream& out, std::ostream& err) {
  std::vector<PlannedStart> starts;
  std::string error;
  if (!PlanStarts(home, hives, from, seconds, &starts, &error)) {
    err << "vxctl: " << error << "\n";
    return kExitStoreError;
  }
  if (json) {
    out << "{\"note\": " << JsonText(kPlanNote + 2) << ", \"starts\": [";
  } else {
    out << kPlanNote << "\n";
  }
  bool first = true;
  for (const PlannedStart& start : starts) {
    if (!job.empty() && !EqualsIgnoreAsciiCase(start.job, job)) continue;
    if (json) {
      out << (first ? "" : ", ") << "{\"time\": " << JsonText(DateTimeText(start.at))
          << ", \"job\": " << JsonText(start.job) << ", \"why\": " << JsonText(start.why) << "}";
    } else {
      out << DateTimeText(start.at) << "\t" << start.job << "\t" << start.why << "\n";
    }
    first = false;
  }
  if (json) out << "]}\n";
  return kExitOk;
}

bool ParsePlanFrom(const std::string& text, LocalDateTime* from) {
  LocalDateTime t;
  char tail = 0;
  int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day,
                           &t.hour, &t.minute, &t.second, &tail);
  if (fields != 6 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 ||
      t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0 || t.year < 1900) {
    return false;
  }
  // The day must exist in its month.
  if (LocalDateTime::FromDayNumber(t.DayNumber()).day != t.day) return false;
  *from = t;
  return true;
}

}  // namespace vx
