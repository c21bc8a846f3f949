/*
 * Carries out commands that another program leaves as values under a mailbox key of the store, and
 * writes a result code back there. PollOutsideControl checks the switch and the action number,
 * hands the action to Carry, then clears it and stores the code. Carry works through the shared
 * ServiceContext, the job group's store key and the callbacks in ServiceControl.
 * MailboxCommandWaits and AnswerAsStandby use the same mailbox but carry nothing out.
 */
#include "followup/outside_control.h"

#include "followup/hold_change.h"
#include "followup/start_request.h"
#include "platform/file_info.h"
#include "runtime/job_loader.h"
#include "scheduling/job_list.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";

// Writes `param` from the data value of its kind letter; false for another letter.
bool WriteByKind(TBrellRegIniFile& target, const std::string& section, const std::string& param,
                 TBrellRegIniFile& mailbox, const std::string& key) {
  // The first letter picks both the mailbox field that is read and the type that is written: for
  // iHour the number comes from iAPIiData and is stored as a number.
  switch (param[0]) {
    case 's':
      target.WriteText(section, param, ReadValue(mailbox, key, values::kAPIsData));
      return true;
    case 'i':
      target.WriteNumber(section, param, ReadValue(mailbox, key, values::kAPIiData));
      return true;
    case 'b':
      target.WriteFlag(section, param, ReadValue(mailbox, key, values::kAPIbData));
      return true;
    default:
      return false;
  }
}

int32_t Carry(ServiceContext& context, const ServiceControl& control, int32_t action,
              TBrellRegIniFile& mailbox, const std::string& key) {
  // Read for every action because some use it for other things: 8 takes it as a file path, 11 as
  // the name beside the log line and 12 as the job group.
  std::string name = ReadValue(mailbox, key, values::kAPIJobName);
  bool needs_job = action == 4 || action == 5 || action == 6 || action == 7 || action == 9;
  if (needs_job && name.empty()) return kApiNoJobName;
  // Such a name is no job of the group: the command finds nothing to act on.
  if (needs_job && name.find('\\') != std::string::npos)
    return action == 9 ? kApiJobNotListed : kApiOk;
  switch (action) {
    case 2:
    case 3:
      control.suspend_jobs(action == 2);
      return kApiOk;
    case 4:
      StartRequest(context, name, StartKind::kNow);
      return kApiOk;
    case 5:
    case 6:
      ChangeHold(context, name, action == 5);
      return kApiOk;
    case 7: {
      TBrellRegIniFile group(context.source, context.JobGroupKey());
      group.EraseKey(name);
      // The job table in memory is built from the store, so it has to be rebuilt or the erased job
      // would stay listed.
      RebuildJobList(context);
      return kApiOk;
    }
    case 8: {
      // The order of the three tests decides the code: a path to nothing gives kApiFileMissing and
      // the import is not called.
      if (name.empty()) return kApiNoFileName;
      if (!StatFile(name)) return kApiFileMissing;
      return control.import_job_list(name) ? kApiOk : kApiFileNotRead;
    }
    case 9: {
      // Tested before the parameter, so an unlisted job with an empty parameter gives
      // kApiJobNotListed.
      if (DescriptorIndex(context, name) < 0) return kApiJobNotListed;
      std::string param = ReadValue(mailbox, key, values::kAPIParam);
      if (param.empty()) return kApiNoParam;
      TBrellRegIniFile group(context.source, context.JobGroupKey());
      WriteByKind(group, name, param, mailbox, key);
      RebuildJobList(context);
      return kApiOk;
    }
    case 10: {
      std::string param = ReadValue(mailbox, key, values::kAPIParam);
      if (param.empty()) return kApiNoParam;
      TBrellRegIniFile root(context.source, kRootKey);
      WriteByKind(root, kConfig, param, mailbox, key);
      control.reload_settings();
      return kApiOk;
    }
    case 11: {
      std::string line = ReadValue(mailbox, key, values::kAPIsData);
      for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      context.log.Log(line, name);
      return kApiOk;
    }
    case 12:
      context.SetJobGroup(name);
      return kApiOk;
    default:
      // An unknown number such as 99 is answered as done, so the poll clears it and does not meet
      // it again.
      return kApiOk;
  }
}

}  // namespace

bool MailboxCommandWaits(ServiceContext& context) {
  TBrellRegIniFile mailbox(context.source, kRootKey);
  if (!ReadValue(mailbox, kConfig, values::kAllowSvcAPIInterface)) return false;
  std::string key = ReadValue(mailbox, kConfig, values::kSvcAPIInterface);
  return ReadValue(mailbox, key, values::kAPIAction) != 0;
}

// Tests neither the switch nor the action, so call it only after MailboxCommandWaits returned
// true; otherwise it overwrites the result of an earlier command.
void AnswerAsStandby(ServiceContext& context) {
  TBrellRegIniFile mailbox(context.source, kRootKey);
  std::string key = ReadValue(mailbox, kConfig, values::kSvcAPIInterface);
  context.log.Log("Job  API Command answered: standby, no active service took it", "");
  WriteValue(mailbox, key, values::kAPIAction, 0);
  WriteValue(mailbox, key, values::kLastError, kApiStandby);
}

void PollOutsideControl(ServiceContext& context, const ServiceControl& control) {
  TBrellRegIniFile mailbox(context.source, kRootKey);
  if (!ReadValue(mailbox, kConfig, values::kAllowSvcAPIInterface)) return;
  std::string key = ReadValue(mailbox, kConfig, values::kSvcAPIInterface);
  int32_t action = ReadValue(mailbox, key, values::kAPIAction);
  // Returning here leaves the last command's iLastError in place for its sender.
  if (action == 0) return;
  context.log.Log("Job  API Command. Action: " + std::to_string(action), "");
  int32_t error = kApiOk;
  try {
    error = Carry(context, control, action, mailbox, key);
  } catch (const ERegistryException&) {
    // The command is answered all the same, so its sender is not left waiting.
    WriteValue(mailbox, key, values::kAPIAction, 0);
    WriteValue(mailbox, key, values::kLastError, kApiStoreError);
    throw;
  }
  WriteValue(mailbox, key, values::kAPIAction, 0);
  WriteValue(mailbox, key, values::kLastError, error);
}

}  // namespace vx
