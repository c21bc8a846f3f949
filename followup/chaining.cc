/*
 * Carries out what a job's stored settings ask for once its outcome is known. RunPostJobActions
 * picks the success or failure set, dispatches on its code to start jobs or programs, and then
 * sets a shared variable if asked. PauseAfterFailure and RunAnotherJob are separate entry points
 * that read the same job group key. Jobs are started either through StartRequest or, for the next
 * on-demand job, by loading a record straight into the shared job table. Settings are read from
 * the store at the time of the call, so edits made while the job ran count.
 */
#include "followup/chaining.h"

#include <optional>

#include "followup/bool_text.h"
#include "followup/start_request.h"
#include "followup/variable_slot.h"
#include "platform/command_line.h"
#include "runtime/job_loader.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Bounds a list that has no empty entry: indexes 0 to 255 are read, and later ones are ignored.
constexpr int kMaxListEntries = 256;

// The values of the outcome's set.
struct ActionSet {
  NumberHandle code;
  // A job name under code 1, but a whole command line under code 2.
  TextHandle file;
  TextListHandle list;
  FlagHandle use_var;
  TextHandle var_name;
  FlagHandle var_bool;
  NumberHandle var_int;
  TextHandle var_str;
  // A nonzero step takes precedence over var_int.
  NumberHandle inc_dec;
};

// The initialisers are positional, so they must follow the field order of ActionSet. Swapping two
// handles of the same type, such as file and var_name, would still compile.
constexpr ActionSet kSuccessSet = {
    values::kPostSuccessCode, values::kPostSuccessFile, values::kPostSuccList,
    values::kPostSuccUseVar,  values::kPostSuccVarName, values::kPostSuccVarBool,
    values::kPostSuccVarInt,  values::kPostSuccVarStr,  values::kPostSuccIncDec};
constexpr ActionSet kFailureSet = {
    values::kPostFailCode,   values::kPostFailFile,    values::kPostFailList,
    values::kPostFailUseVar, values::kPostFailVarName, values::kPostFailVarBool,
    values::kPostFailVarInt, values::kPostFailVarStr,  values::kPostFailIncDec};

void Debug(ServiceContext& context, const std::string& message, const std::string& job) {
  if (context.debug()) context.log.Log(message, job);
}

// Starts a program detached, its command line split by shell quoting rules.
bool KickOffProgram(ServiceContext& context, const std::string& command_line) {
  ProcessStart request;
  std::string error;
  // A blank command splits into no arguments and counts as a failed start, so the launcher never
  // sees an empty argv.
  if (!SplitCommandLine(command_line, &request.argv, &error) || request.argv.empty()) return false;
  return context.launcher->StartDetached(request).started;
}

// An empty idx means a single action; otherwise it is the list position shown in the log line.
// Failures are logged regardless of log_job_starts, which governs only the success line.
void StartJob(ServiceContext& context, const std::string& job, const std::string& target,
              const std::string& idx) {
  if (!StartRequest(context, target, StartKind::kChainedDelay)) {
    context.log.Log(
        "Job  failed to invoke job" + (idx.empty() ? " " : ", idx:" + idx + " ") + target, job);
  } else if (context.settings.log_job_starts) {
    context.log.Log(
        "Job  invoked job" + (idx.empty() ? " " : ", idx:" + idx + " ") + target + " ok.", job);
  }
}

void StartProgram(ServiceContext& context, const std::string& job, const std::string& command,
                  const std::string& idx) {
  std::string what = idx.empty() ? "program: " : "program, idx:" + idx + " ";
  if (!KickOffProgram(context, command)) {
    context.log.Log("Job  failed to kick off " + what + command, job);
  } else if (context.settings.log_job_starts) {
    context.log.Log("Job  kicked off " + what + command + " ok.", job);
  }
}

// Looks past the job's own place in the descriptor list and takes the first job whose custom time
// type is 5. That job goes into the table directly instead of through StartRequest, and the pass
// over the table runs it later.
void StartNextDemandJob(ServiceContext& context, TBrellRegIniFile& store, int slot,
                        const std::string& job) {
  Debug(context, "Debug:  starting code to kickoff next ON DEMAND job..", job);
  int own = DescriptorIndex(context, job);
  // Covers both a job not in the list (negative index) and the last one, which has no successor.
  if (own < 0 || own + 1 >= static_cast<int>(context.descriptors.size())) {
    Debug(context, "Debug:  no demand job (next in list) to kickoff", job);
    return;
  }
  std::string idx = "Debug:  (idx " + std::to_string(slot) + "), next job: ";
  for (size_t i = own + 1; i < context.descriptors.size(); ++i) {
    // The job name starts after a four-character prefix; substr throws std::out_of_range on a
    // descriptor shorter than that.
    std::string name = context.descriptors[i].substr(4);
    if (ReadValue(store, name, values::kCustomTimeType) != 5) {
      Debug(context, idx + name + " not valid!", job);
      continue;
    }
    // Live records fill slots 0 to count - 1, so the count is also the index of the first free
    // slot. With the table full, nothing is started.
    int free_slot = context.table.count();
    if (free_slot >= TTList::kSlots) return;
    context.table.ClearSlot(free_slot);
    if (LoadRecord(context, name, free_slot)) {
      context.table[free_slot].RunNow = true;
      context.table[free_slot].PrestartCountdown = 0;
      // The count grows only after a successful load, so a record that failed to load stays
      // outside the live range.
      context.table.set_count(free_slot + 1);
    }
    Debug(context, idx + name + " valid! setting up to start", job);
    return;
  }
}

void WorkThroughList(ServiceContext& context, TBrellRegIniFile& store, const ActionSet& set,
                     const std::string& job) {
  Debug(context, "Debug:  starting code to kickoff multiple jobs/programs..", job);
  for (int n = 0; n < kMaxListEntries; ++n) {
    std::string entry = ReadValue(store, job, set.list, n);
    if (entry.empty()) return;
    // The prefix test is case-sensitive, and the name starts after "Job:" and one separator: "Job:
    // B" gives "B". An entry of five characters or fewer gives an empty target.
    if (entry.compare(0, 4, "Job:") == 0) {
      StartJob(context, job, entry.size() > 5 ? entry.substr(5) : "", std::to_string(n));
    } else if (entry.compare(0, 4, "Prog") == 0) {
      // Four letters are enough to match, but the command is cut at the length of "Program: ",
      // nine characters.
      StartProgram(context, job, entry.size() > 9 ? entry.substr(9) : "", std::to_string(n));
    }
  }
}

void SetVariable(ServiceContext& context, TBrellRegIniFile& store, const ActionSet& set,
                 const std::string& job) {
  std::string name = ReadValue(store, job, set.var_name);
  Debug(context, "Debug:  starting code to set variable: " + name, job);
  if (name.empty()) return;
  // Variables live under the root key, not the job group key that store is opened on, hence the
  // second store object.
  TBrellRegIniFile variables(context.source, kRootKey);
  std::optional<int> slot = FindVariable(variables, name);
  if (!slot) {
    Debug(context, "Debug:  Variable: " + name + " not valid in variable list", job);
    return;
  }
  std::string prefix = "Debug:  setting variable: " + name + " to: ";
  // The variable's own type, not the job's settings, decides which of the three values is used.
  // Any other type writes nothing.
  switch (ReadValue(variables, "Variables", values::kVariableType, *slot)) {
    case 0: {
      bool value = ReadValue(store, job, set.var_bool);
      Debug(context, prefix + BoolText(value), job);
      variables.WriteFlag("Variables", EntryName(values::kVariableBool, *slot), value);
      break;
    }
    case 1: {
      int32_t step = ReadValue(store, job, set.inc_dec);
      int32_t value = ReadValue(store, job, set.var_int);
      if (step != 0) {
        // Integer variables wrap at 32 bits.
        value = static_cast<int32_t>(
            static_cast<uint32_t>(ReadValue(variables, "Variables", values::kVariableInt, *slot)) +
            static_cast<uint32_t>(step));
      }
      variables.WriteNumber("Variables", EntryName(values::kVariableInt, *slot), value);
      Debug(context, prefix + std::to_string(value), job);
      break;
    }
    case 2: {
      std::string value = ReadValue(store, job, set.var_str);
      Debug(context, prefix + value, job);
      variables.WriteText("Variables", EntryName(values::kVariableStr, *slot), value);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// The slot serves only as a number in debug text; settings are found by job name.
void RunPostJobActions(ServiceContext& context, int slot, const std::string& job_name,
                       bool success) {
  const ActionSet& set = success ? kSuccessSet : kFailureSet;
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  switch (ReadValue(store, job_name, set.code)) {
    case 1:
      Debug(context, "Debug:  starting code to kickoff a specified job..", job_name);
      StartJob(context, job_name, ReadValue(store, job_name, set.file), "");
      break;
    case 2:
      Debug(context, "Debug:  starting code to kickoff specified program..", job_name);
      StartProgram(context, job_name, ReadValue(store, job_name, set.file), "");
      break;
    case 3:
      StartNextDemandJob(context, store, slot, job_name);
      break;
    case 4:
      WorkThroughList(context, store, set, job_name);
      break;
    default:
      break;
  }
  // Independent of the code above: the variable is set even when no action was chosen or a start
  // failed.
  if (ReadValue(store, job_name, set.use_var)) SetVariable(context, store, set, job_name);
}

bool PauseAfterFailure(ServiceContext& context, const std::string& job_name) {
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  if (!ReadValue(store, job_name, values::kPauseOnFail)) {
    Debug(context, "Debug:  Job failed, Pause Job logic not invoked", job_name);
    return false;
  }
  Debug(context, "Debug:  Starting logic to Pause Job", job_name);
  // Only a job key that is still there: one removed while the job ran stays removed.
  store.UpdateText(job_name, values::kHold.name(), "2");
  return true;
}

// Uses kNow where the post-job actions use kChainedDelay. The result returned is that of the
// request, not of the target's later run.
bool RunAnotherJob(ServiceContext& context, const std::string& job_name) {
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  std::string target = ReadValue(store, job_name, values::kJobToRun);
  bool started = StartRequest(context, target, StartKind::kNow);
  if (!started) {
    context.log.Log("Job  failed to invoke job " + target, job_name);
  } else if (context.settings.log_job_starts) {
    context.log.Log("Job  invoked job " + target + " ok.", job_name);
  }
  return started;
}

}  // namespace vx
