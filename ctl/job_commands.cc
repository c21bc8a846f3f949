/*
 * Carries out the import, export and status commands for a job list. All of them first build a
 * ServiceContext and run SetUp on it, so that they work on the store and group the service would
 * start with. Import hands the file to the code shared with the service and then signals the
 * change. Export turns the group's text values into an INI-style save file, and ReadStatus gathers
 * a snapshot that Status prints as text or JSON.
 */
#include "ctl/job_commands.h"

#include <cctype>
#include <ostream>
#include <vector>

#include "ctl/export_file.h"
#include "ctl/job_group_target.h"
#include "ctl/json_text.h"
#include "ctl/mailbox_client.h"
#include "ctl/reg_commands.h"
#include "followup/job_list_files.h"
#include "jobs/system/text_file_lines.h"
#include "platform/ascii.h"
#include "platform/ini_file.h"
#include "platform/ini_section_names.h"
#include "runtime/global_settings.h"
#include "runtime/service_context.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"
#include "store/safe_store_read.h"
#include "store/value_read.h"

namespace vx {
namespace {

// A context on the group the service starts with, for code shared with it.
void SetUp(ServiceContext& context, HiveSet* hives) {
  // The order matters: the store is opened on the chosen source, and the group and the log
  // settings come from the settings read from it. What the settings reader reports through its
  // callback is dropped.
  context.UseSource(ChooseStoreSource(context.home, hives));
  TBrellRegIniFile store(context.source, kRootKey);
  context.settings = ReadGlobalSettings(store, [](const std::string&) {});
  context.SetJobGroup(context.settings.job_group);
  context.log.SetStartSettings(context.settings.log_file, context.settings.log_debug_info);
}

// A value as a save file keeps it: read back unchanged by the profile rules.
bool SaveFileValue(const std::string& value, std::string* out) {
  // A line break would split the value over two lines of the file. On false *out is left as it
  // was.
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  *out = EncodeIniValue(value);
  return true;
}

// Whether a job key's name reads back from a save file's "[name]" line as the same name: the
// section scan takes lines of up to 255 characters, and the reader ends a name at its first "]"
// and drops blanks around it.
bool SaveFileSection(const std::string& job) {
  // The 2 is for the brackets, so with a limit of 255 a name may have 253 characters. For an empty
  // name size() - 1 wraps round to npos, which equals the failed search, so it is refused.
  return job.size() + 2 <= kIniLineLimit && job.find(']') == std::string::npos &&
         job.find_first_of(" \t\v\f\r") != 0 && job.find_last_of(" \t\v\f\r") != job.size() - 1;
}

// A job's text in the job status file: the first "Status" value of its section, "" without one.
std::string StatusText(const IniView& statuses, const std::string& job) {
  for (const auto& [name, value] : statuses.Section(job)) {
    if (EqualsIgnoreAsciiCase(name, "Status")) return value;
  }
  return "";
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
  // Reached only after a successful import, so a refused file signals no change.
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
  // Counts the sections written; a job stays in the count when some of its values are left out.
  int jobs = 0;
  for (const std::string& job : hive->ListSubkeys(group)) {
    // A job left out brings a warning but does not change the exit code.
    if (!SaveFileSection(job)) {
      err_ << "vxctl: left out the job " << job << " (a save file cannot name it)\n";
      continue;
    }
    text += "\r\n[" + job + "]\r\n";
    ++jobs;
    for (const RegValue& value : hive->ListValues(group + "\\" + job)) {
      // An empty name gets the kind 0 and fails the first test below, so back() is not reached on
      // an empty string. The data is cut at its first NUL, since registry text may be stored with
      // its terminator.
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
  // The text is complete in memory before anything is written, and WriteExportFile prints its own
  // error.
  if (!WriteExportFile(file, text, err_)) return kExitUsage;
  out_ << "exported " << jobs << " jobs of the group " << context.job_group << " to " << file
       << "\n";
  return kExitOk;
}

ServiceStatus JobCommands::ReadStatus(bool with_hosts) {
  ServiceContext context(clock_, home_);
  SetUp(context, hives_);
  TBrellRegIniFile root(context.source, kRootKey);
  auto service_value = [&](const char* name) { return SafeReadText(root, "NT Service", name, ""); };
  // The status file's texts, when the service keeps one.
  std::string status_file = SafeReadValue(root, "Config", values::kWriteJobStatusFile)
                                ? SafeReadValue(root, "Config", values::kJobStatusFile)
                                : "";
  IniView statuses(status_file.empty() ? "" : ReadFileContents(status_file).value_or(""));
  TBrellRegIniFile group(context.source, context.JobGroupKey());
  std::vector<std::string> jobs;
  group.ListSubkeys(&jobs);

  ServiceStatus result;
  result.running = service_value("bServiceActive") == "1";
  result.last_start = service_value("sLastStart");
  result.last_end = service_value("sLastEnd");
  result.group = context.job_group;
  result.interface_on = SafeReadValue(root, "Config", values::kAllowSvcAPIInterface);
  // A stopped service is not shown as suspended, even if bJobsSuspended still holds 1.
  result.suspended = result.running && service_value("bJobsSuspended") == "1";
  if (with_hosts)
    result.hosts = ReadServiceHosts(home_, result.group, ServiceRuns(root), own_host_);
  for (const std::string& job : jobs) {
    JobStatusRow row;
    row.name = SafeReadValue(group, job, values::kJobName);
    // A key without a job name is no job and gets no row.
    if (row.name.empty()) continue;
    row.hold = SafeReadText(group, job, "iHold", "0");
    row.status = StatusText(statuses, row.name);
    row.last_start = SafeReadValue(group, job, values::kLastStartDate) + " " +
                     SafeReadValue(group, job, values::kLastStartTime);
    row.last_end = SafeReadText(group, job, "sLastEndDate", "") + " " +
                   SafeReadValue(group, job, values::kLastEndTime);
    // There are three outcomes: an absent flag gives "", "0" gives failed and any other text
    // succeeded.
    std::string result_flag = SafeReadText(group, job, "bLastStartStatus", "");
    row.last_result = result_flag.empty() ? "" : (result_flag == "0" ? "failed" : "succeeded");
    // With neither date nor time only the joining blank is left; clearing it lets callers test for
    // empty.
    if (row.last_start == " ") row.last_start.clear();
    if (row.last_end == " ") row.last_end.clear();
    result.jobs.push_back(std::move(row));
  }
  return result;
}

int JobCommands::Status(bool json) {
  ServiceStatus status = ReadStatus();
  std::string active = !status.running ? "stopped" : status.suspended ? "suspended" : "running";
  if (json) {
    // The jobs array is opened here and closed after the loop, so the JSON pieces in this method
    // must be changed together.
    out_ << "{\"service\": {\"state\": " << JsonText(active)
         << ", \"lastStart\": " << JsonText(status.last_start)
         << ", \"lastEnd\": " << JsonText(status.last_end)
         << "}, \"group\": " << JsonText(status.group)
         << ", \"hosts\": " << HostsJson(status.hosts).dump()
         << ", \"hostsError\": " << JsonText(status.hosts.error) << ", \"jobs\": [";
  } else {
    out_ << "service: " << active << ", last start " << status.last_start << ", last end "
         << status.last_end << "\ngroup: " << status.group << "\n";
    WriteHostLines(status.hosts, out_);
  }
  // Puts the comma before each object but the first, which leaves none after the last.
  bool first = true;
  for (const JobStatusRow& row : status.jobs) {
    if (json) {
      out_ << (first ? "" : ", ") << "{\"name\": " << JsonText(row.name)
           << ", \"status\": " << JsonText(row.status) << ", \"hold\": " << JsonText(row.hold)
           << ", \"lastStart\": " << JsonText(row.last_start)
           << ", \"lastEnd\": " << JsonText(row.last_end)
           << ", \"lastResult\": " << JsonText(row.last_result) << "}";
    } else {
      // Empty fields become "-" here, while the JSON form keeps them as empty strings.
      out_ << row.name << "\tstatus " << (row.status.empty() ? "-" : row.status) << "\thold "
           << row.hold << "\tlast start " << (row.last_start.empty() ? "-" : row.last_start)
           << "\tlast end " << (row.last_end.empty() ? "-" : row.last_end) << "\tlast result "
           << (row.last_result.empty() ? "-" : row.last_result) << "\n";
    }
    first = false;
  }
  if (json) out_ << "]}\n";
  return kExitOk;
}

}  // namespace vx
