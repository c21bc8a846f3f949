#include "ctl/job_commands.h"

#include <cctype>
#include <ostream>
#include <vector>

#include "ctl/job_group_target.h"
#include "ctl/json_text.h"
#include "ctl/reg_commands.h"
#include "followup/job_list_files.h"
#include "jobs/files/ini_section_names.h"
#include "platform/ini_file.h"
#include "platform/replace_file.h"
#include "runtime/global_settings.h"
#include "runtime/service_context.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"
#include "store/safe_store_read.h"

namespace vx {
namespace {

// A context on the group the service starts with, for code shared with it.
void SetUp(ServiceContext& context, HiveSet* hives) {
  context.UseSource(ChooseStoreSource(context.home, hives));
  TBrellRegIniFile store(context.source, kRootKey);
  context.settings = ReadGlobalSettings(store, [](const std::string&) {});
  context.SetJobGroup(context.settings.job_group);
  context.log.SetStartSettings(context.settings.log_file, context.settings.log_debug_info);
}

// A value as a save file keeps it: read back unchanged by the profile rules.
bool SaveFileValue(const std::string& value, std::string* out) {
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  *out = EncodeIniValue(value);
  return true;
}

// Whether a job key's name reads back from a save file's "[name]" line as the same name: the
// section scan takes lines of up to 255 characters, and the reader ends a name at its first "]"
// and drops blanks around it.
bool SaveFileSection(const std::string& job) {
  return job.size() + 2 <= kIniLineLimit && job.find(']') == std::string::npos &&
         job.find_first_of(" \t\v\f\r") != 0 && job.find_last_of(" \t\v\f\r") != job.size() - 1;
}

}  // namespace

int JobCommands::Import(const std::string& file, bool replace) {
  ServiceContext context(clock_, home_);
  SetUp(context, hives_);
  std::string why;
  if (!ImportJobListFile(context, file, replace, &why)) {
    err_ << "vxctl: " << file << " was not imported: " << why << "\n";
    return kExitUsage;
  }
  WriteChangeSignal(context.source);
  out_ << "imported " << file << " into the group " << context.job_group << "\n";
  return kExitOk;
}

int JobCommands::Export(const std::string& file) {
  ServiceContext context(clock_, home_);
  SetUp(context, hives_);
  if (context.source.ini_mode) {
    err_ << "vxctl: export-jobs works on the registry store only\n";
    return kExitUsage;
  }
  HiveDatabase* hive = hives_->Get(context.source.hive);
  if (hive == nullptr) {
    err_ << "vxctl: " << hives_->last_error() << "\n";
    return kExitStoreError;
  }
  std::string text = "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n";
  std::string group = context.JobGroupKey();
  int jobs = 0;
  for (const std::string& job : hive->ListSubkeys(group)) {
    if (!SaveFileSection(job)) {
      err_ << "vxctl: left out the job " << job << " (a save file cannot name it)\n";
      continue;
    }
    text += "\r\n[" + job + "]\r\n";
    ++jobs;
    for (const RegValue& value : hive->ListValues(group + "\\" + job)) {
      char kind = value.name.empty() ? '\0' : value.name[0];
      std::string stored;
      // A name with "=" or ending in a blank would read back as another name.
      if ((kind != 's' && kind != 'i' && kind != 'b') ||
          value.name.find('=') != std::string::npos || std::isspace(value.name.back()) != 0 ||
          (value.type != kRegSz && value.type != kRegExpandSz) ||
          !SaveFileValue(value.data.substr(0, value.data.find('\0')), &stored)) {
        err_ << "vxctl: left out " << job << "\\" << value.name
             << " (not a text value a save file can hold)\n";
        continue;
      }
      text += value.name + "=" + stored + "\r\n";
    }
  }
  if (!ReplaceFileContents(file, text)) {
    err_ << "vxctl: cannot write " << file << "\n";
    return kExitUsage;
  }
  out_ << "exported " << jobs << " jobs of the group " << context.job_group << " to " << file
       << "\n";
  return kExitOk;
}

int JobCommands::Status(bool json) {
  ServiceContext context(clock_, home_);
  SetUp(context, hives_);
  TBrellRegIniFile root(context.source, kRootKey);
  auto service_value = [&](const char* name) { return SafeReadText(root, "NT Service", name, ""); };
  // The status file's texts, when the service keeps one.
  std::string status_file = SafeReadFlag(root, "Config", "bWriteJobStatusFile", false)
                                ? SafeReadText(root, "Config", "sJobStatusFile", "")
                                : "";
  IniFile statuses(status_file);
  TBrellRegIniFile group(context.source, context.JobGroupKey());
  std::vector<std::string> jobs;
  group.ListSubkeys(&jobs);

  std::string active = service_value("bServiceActive") == "1" ? "running" : "stopped";
  if (json) {
    out_ << "{\"service\": {\"state\": " << JsonText(active)
         << ", \"lastStart\": " << JsonText(service_value("sLastStart"))
         << ", \"lastEnd\": " << JsonText(service_value("sLastEnd"))
         << "}, \"group\": " << JsonText(context.job_group) << ", \"jobs\": [";
  } else {
    out_ << "service: " << active << ", last start " << service_value("sLastStart") << ", last end "
         << service_value("sLastEnd") << "\ngroup: " << context.job_group << "\n";
  }
  bool first = true;
  for (const std::string& job : jobs) {
    std::string name = SafeReadText(group, job, "sJobName", "");
    if (name.empty()) continue;
    std::string hold = SafeReadText(group, job, "iHold", "0");
    std::string status = status_file.empty() ? "" : statuses.ReadString(name, "Status", "");
    std::string last_start = SafeReadText(group, job, "sLastStartDate", "") + " " +
                             SafeReadText(group, job, "sLastStartTime", "");
    std::string last_end = SafeReadText(group, job, "sLastEndDate", "") + " " +
                           SafeReadText(group, job, "sLastEndTime", "");
    std::string result = SafeReadText(group, job, "bLastStartStatus", "");
    result = result.empty() ? "" : (result == "0" ? "failed" : "succeeded");
    if (last_start == " ") last_start.clear();
    if (last_end == " ") last_end.clear();
    if (json) {
      out_ << (first ? "" : ", ") << "{\"name\": " << JsonText(name)
           << ", \"status\": " << JsonText(status) << ", \"hold\": " << JsonText(hold)
           << ", \"lastStart\": " << JsonText(last_start) << ", \"lastEnd\": " << JsonText(last_end)
           << ", \"lastResult\": " << JsonText(result) << "}";
    } else {
      out_ << name << "\tstatus " << (status.empty() ? "-" : status) << "\thold " << hold
           << "\tlast start " << (last_start.empty() ? "-" : last_start) << "\tlast end "
           << (last_end.empty() ? "-" : last_end) << "\tlast result "
           << (result.empty() ? "-" : result) << "\n";
    }
    first = false;
  }
  if (json) out_ << "]}\n";
  return kExitOk;
}

}  // namespace vx
