/*
 * Checks the stored values of a job group and of the service's global keys, and prints the
 * findings as text or JSON. CheckCommand refuses an INI store, then CheckJobGroup runs a
 * GroupChecker, which first collects the job names and only then checks values, so that references
 * between jobs resolve whatever the key order. Findings gather in one vector in the order found.
 * Limiting the report to one job happens on the finished list, so that job's references are still
 * judged against the whole group.
 */
#include "ctl/check_command.h"

#include <cstdlib>
#include <map>
#include <ostream>
#include <set>

#include "ctl/job_group_target.h"
#include "ctl/json_text.h"
#include "ctl/reg_commands.h"
#include "platform/ascii.h"
#include "platform/command_line.h"
#include "platform/file_info.h"
#include "scheduling/custom_time.h"
#include "scheduling/frequency_rule.h"
#include "store/number_text.h"
#include "store/value_catalogue.h"
#include "store/values.h"

namespace vx {
namespace {

constexpr char kConfigLabel[] = "(Config)";

bool IsText(const RegValue& value) { return value.type == kRegSz || value.type == kRegExpandSz; }

// Why a program cannot be started, or "" when it can: a path is tested as it
// stands, a bare name on PATH, as the launcher looks for it.
std::string ProgramProblem(const std::string& command_line, bool opened_by_desktop) {
  std::vector<std::string> args;
  std::string error;
  if (!SplitCommandLine(command_line, &args, &error) || args.empty()) {
    return "'" + command_line + "' is not a command line";
  }
  const std::string& program = args[0];
  if (program.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    // An unset PATH counts as empty, which is one empty entry, the current folder. The loop
    // condition includes the end so that an empty last entry is seen: for "/bin:" the second round
    // starts at 5, the size, and tests the program in ".".
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (IsExecutableFile((dir.empty() ? "." : dir) + "/" + program)) return "";
      start = end + 1;
    }
    return "'" + program + "' is not found on PATH";
  }
  if (!StatFile(program)) return "'" + program + "' is not found";
  // A document or shortcut is opened, not executed.
  if (opened_by_desktop || program.ends_with(".lnk") || program.ends_with(".desktop")) return "";
  if (!IsExecutableFile(program)) return "'" + program + "' is not executable";
  return "";
}

// Holds pointers and a reference it does not own, so the target and the findings must outlive it,
// and target.hive must not be null. Run is the entry; the job checks rely on names_ as Run fills
// it.
class GroupChecker {
 public:
  GroupChecker(const JobGroupTarget& target, std::vector<CheckFinding>* findings)
      : target_(target), hive_(target.hive), findings_(findings) {}

  void Run() {
    std::vector<std::string> keys = hive_->ListSubkeys(target_.key);
    // Lower-case job name to the keys that carry it, in listing order. The first key of a name
    // goes on to CheckJob; later ones are reported as duplicates.
    std::map<std::string, std::vector<std::string>> keys_by_name;
    for (const std::string& key : keys) {
      // GlobalExclude lies among the job keys but is no job; it is checked further down against
      // its own catalogue.
      if (EqualsIgnoreAsciiCase(key, "GlobalExclude")) continue;
      std::optional<RegValue> name = hive_->ReadValue(target_.JobKey(key), "sJobName");
      std::string text = name && IsText(*name) ? ShowValueData(*name) : "";
      // A key without a name stays out of names_, so a job that refers to it gets a finding as
      // well.
      if (text.empty()) {
        Add(key, "sJobName", "missing or empty: the key is not a job");
        continue;
      }
      keys_by_name[ToLowerAscii(text)].push_back(key);
      names_.insert(ToLowerAscii(text));
      if (!EqualsIgnoreAsciiCase(text, key)) {
        Add(key, "sJobName",
            "'" + text + "' differs from the key name; the service reads the " +
                "job's other values from a key named '" + text + "'");
      }
    }
    for (const auto& [name, same] : keys_by_name) {
      for (size_t i = 1; i < same.size(); ++i) {
        Add(same[i], "sJobName", "the same name as the key '" + same[0] + "'");
      }
    }
    for (const auto& [name, same] : keys_by_name) CheckJob(same[0]);
    CheckValues(kConfigLabel, std::string(kRootKey) + "\\Config", ValueKey::kConfig);
    // Every other section the service reads: the mailbox key is named in Config.
    std::optional<RegValue> mailbox = hive_->ReadValue(
        std::string(kRootKey) + "\\Config", std::string(values::kSvcAPIInterface.name()));
    // A missing or non-text value falls back to the catalogue's default name. With SvcAPIInterface
    // set to Inbox, the values under Inbox are checked and labelled (Inbox).
    std::string mailbox_key = mailbox && IsText(*mailbox)
                                  ? ShowValueData(*mailbox)
                                  : std::string(DefaultOf(values::kSvcAPIInterface));
    for (ValueKey section :
         {ValueKey::kNtService, ValueKey::kEmail, ValueKey::kVariables, ValueKey::kDrives}) {
      std::string name(ValueKeyName(section));
      CheckValues("(" + name + ")", std::string(kRootKey) + "\\" + name, section);
    }
    CheckValues("(" + mailbox_key + ")", std::string(kRootKey) + "\\" + mailbox_key,
                ValueKey::kMailbox);
    CheckValues("(GlobalExclude)", target_.JobKey("GlobalExclude"), ValueKey::kGlobalExclude);
    std::optional<RegValue> run_now =
        hive_->ReadValue(std::string(kRootKey) + "\\Config", "sRunJobNow");
    if (run_now && IsText(*run_now)) {
      std::string job = ShowValueData(*run_now);
      if (!job.empty() && !Exists(job)) {
        Add(kConfigLabel, "sRunJobNow", "requests a start of '" + job + "', which is no job");
      }
    }
  }

 private:
  void Add(const std::string& job, const std::string& value, const std::string& text) {
    findings_->push_back(CheckFinding{job, value, text});
  }

  bool Exists(const std::string& job) const { return names_.count(ToLowerAscii(job)) != 0; }

  // Kind letters, registry types and ranges of the values of one key.
  std::map<std::string, std::string> CheckValues(const std::string& label, const std::string& key,
                                                 ValueKey catalogue) {
    // Collects the known text values by lower-case name, for the checks that need several values.
    // An unknown or non-text value is left out, so a misspelt iFrequncy leaves iFrequency at its
    // fallback; a value that fails CheckValueText is kept.
    std::map<std::string, std::string> texts;
    for (const RegValue& value : hive_->ListValues(key)) {
      const ValueInfo* info = FindValue(catalogue, value.name);
      if (info == nullptr) {
        Add(label, value.name,
            "unknown, did you mean " + NearestValueName(catalogue, value.name) + "?");
        continue;
      }
      if (!IsText(value)) {
        Add(label, value.name,
            "stored as " + RegTypeName(value.type) +
                "; the service reads only text (REG_SZ) and fails on it with \"Invalid data "
                "type\"");
        continue;
      }
      std::string text = ShowValueData(value);
      texts[ToLowerAscii(value.name)] = text;
      if (std::string why = CheckValueText(*info, text); !why.empty()) {
        Add(label, value.name, "'" + text + "' " + why);
      }
    }
    return texts;
  }

  void CheckJob(const std::string& key) {
    std::map<std::string, std::string> texts =
        CheckValues(key, target_.JobKey(key), ValueKey::kJob);
    auto text = [&](const std::string& name, const std::string& fallback = "") {
      auto found = texts.find(ToLowerAscii(name));
      return found == texts.end() ? fallback : found->second;
    };
    auto number = [&](const std::string& name, int fallback) {
      return ParseInt32(text(name)).value_or(fallback);
    };
    // Walks a numbered list up to its first empty entry.
    auto each = [&](const std::string& stem, auto visit) {
      // With sFreq0 and sFreq2 but no sFreq1, only sFreq0 is visited.
      for (int i = 0; i < 1000; ++i) {
        std::string entry = text(stem + std::to_string(i));
        if (entry.empty()) break;
        visit(stem + std::to_string(i), entry);
      }
    };
    auto date = [&](const std::string& name, const std::string& entry) {
      if (!ParseDateText(entry)) Add(key, name, "'" + entry + "' is not a date (yyyy/mm/dd)");
    };

    int frequency = number("iFrequency", 0);
    if (frequency == 5) each("sFreq", date);
    if (frequency == 6) {
      each("sFreq", [&](const std::string& name, const std::string& entry) {
        std::optional<int32_t> day = ParseInt32(entry);
        if (!day || *day < 1 || *day > 31) Add(key, name, "'" + entry + "' is not a day 1 to 31");
      });
    }
    // Absent data brings no finding for frequency 4 or 8: "0000000" is seven marks for 4, and its
    // first two digits are in range for 8.
    std::string data = text("sFrequency Data", frequency == 9 ? "1900/01/01" : "0000000");
    if (frequency == 4 && (data.size() != 7 || data.find_first_not_of("01") != std::string::npos)) {
      Add(key, "sFrequency Data", "'" + data + "' is not seven 0/1 weekday marks");
    }
    // The size test guards the two index accesses. "31" passes; "47" does not, as the second digit
    // may be at most 6. Anything after the two digits is ignored.
    if (frequency == 8 &&
        (data.size() < 2 || data[0] < '0' || data[0] > '4' || data[1] < '0' || data[1] > '6')) {
      Add(key, "sFrequency Data", "'" + data + "' is not a week digit and a weekday digit");
    }
    if (frequency == 9) {
      date("sFrequency Data", data);
      // The fallback 0 is out of range, so an absent sFreq0 is reported too.
      std::optional<int32_t> every = ParseInt32(text("sFreq0", "0"));
      if (!every || *every < 1) Add(key, "sFreq0", "'" + text("sFreq0", "0") + "' is no N >= 1");
    }
    each("sExcl", date);
    // The same sCustomTime entries are minutes for type 1 and clock times for type 2; for other
    // types they are not looked at here.
    int custom = number("iCustomTimeType", 0);
    if (custom == 1) {
      each("sCustomTime", [&](const std::string& name, const std::string& entry) {
        std::optional<int32_t> minute = ParseInt32(entry);
        if (!minute || *minute < 0 || *minute > 59) {
          Add(key, name, "'" + entry + "' is not a minute 0 to 59");
        }
      });
    }
    if (custom == 2) {
      each("sCustomTime", [&](const std::string& name, const std::string& entry) {
        if (!ParseClockTime(entry)) Add(key, name, "'" + entry + "' is not a time hh:mm:ss");
      });
    }
    // Unlike each(), this goes on past empty entries, so a date at index 7 is checked even when 0
    // to 6 are absent.
    for (int i = 0; i < 256; ++i) {
      std::string name = "sZipDateString" + std::to_string(i);
      if (!text(name).empty()) date(name, text(name));
    }

    // An empty name is reported as well, since names_ never holds one.
    auto job_named = [&](const std::string& name, const std::string& job) {
      if (!Exists(job)) Add(key, name, "names the job '" + job + "', which does not exist");
    };
    auto program = [&](const std::string& name, const std::string& command, bool desktop) {
      if (std::string why = ProgramProblem(command, desktop); !why.empty()) Add(key, name, why);
    };
    for (const char* outcome : {"Success", "Fail"}) {
      std::string prefix = outcome;
      std::string file = "sPost" + prefix + "File";
      // The list's name shortens Success to Succ, so it cannot be built from the prefix as the
      // names of the file and the code are.
      std::string list = prefix == "Success" ? "sPostSuccList" : "sPostFailList";
      switch (number("iPost" + prefix + "Code", 0)) {
        case 1:
          job_named(file, text(file));
          break;
        case 2:
          program(file, text(file), false);
          break;
        case 4:
          each(list, [&](const std::string& name, const std::string& entry) {
            // The name starts at a fixed column: "Job: Daily" has five characters before Daily. A
            // bare "Job:" is too short for substr and counts as an empty name.
            if (entry.starts_with("Job:")) job_named(name, entry.size() > 5 ? entry.substr(5) : "");
            // "Prog:" and four blanks make nine characters, so "Prog:    /bin/true now" gives the
            // command "/bin/true now", of which only the program is tested.
            if (entry.starts_with("Prog"))
              program(name, entry.size() > 9 ? entry.substr(9) : "", false);
          });
          break;
        default:
          break;
      }
    }
    int type = number("iJobType", 0);
    if (type == 19) job_named("sJobToRun", text("sJobToRun"));
    if (type == 0) {
      std::string path = text("sProgram");
      if (path.empty()) {
        Add(key, "sProgram", "missing: a program job needs a program");
      } else {
        // Launch method 0 splits the text into arguments; 1 and 2 take it as one path.
        int method = number("iWinApp", 0);
        // ProgramProblem splits its text, so a whole path is quoted first: "/opt/my tool" is
        // tested as one file for method 1, but as "/opt/my" for method 0.
        program("sProgram", method == 0 ? path : QuoteArgument(path), method == 2);
      }
    }
  }

  const JobGroupTarget& target_;
  HiveDatabase* hive_;
  std::vector<CheckFinding>* findings_;
  std::set<std::string> names_;
};

}  // namespace

std::vector<CheckFinding> CheckJobGroup(const std::string& home, HiveSet* hives) {
  std::vector<CheckFinding> findings;
  JobGroupTarget target = FindJobGroup(home, hives);
  if (target.hive != nullptr) GroupChecker(target, &findings).Run();
  return findings;
}

int CheckCommand(const std::string& home, HiveSet* hives, const std::string& job, bool json,
                 std::ostream& out, std::ostream& err) {
  JobGroupTarget target = FindJobGroup(home, hives);
  if (target.source.ini_mode || target.hive == nullptr) {
    err << "vxctl: check works on the registry store only\n";
    return kExitUsage;
  }
  std::vector<CheckFinding> findings = CheckJobGroup(home, hives);
  // Without this test a mistyped job would leave no findings and look faultless. The name is
  // compared with the keys, not with sJobName, because the findings carry the key.
  if (!job.empty()) {
    bool known = false;
    for (const std::string& key : target.hive->ListSubkeys(target.key)) {
      known = known || EqualsIgnoreAsciiCase(key, job);
    }
    if (!known) {
      err << "vxctl: '" << job << "' is not in the job list of the group " << target.group << "\n";
      return kExitUsage;
    }
    // This also drops the findings on global keys, whose labels such as (Config) stand where the
    // job would.
    std::erase_if(findings,
                  [&](const CheckFinding& f) { return !EqualsIgnoreAsciiCase(f.job, job); });
  }
  if (json) out << "[";
  bool first = true;
  for (const CheckFinding& finding : findings) {
    if (json) {
      out << (first ? "" : ", ") << "{\"job\": " << JsonText(finding.job)
          << ", \"value\": " << JsonText(finding.value)
          << ", \"finding\": " << JsonText(finding.text) << "}";
    } else {
      out << finding.job << ": " << finding.value << ": " << finding.text << "\n";
    }
    first = false;
  }
  if (json) out << "]\n";
  return findings.empty() ? kExitOk : kExitNotFound;
}

}  // namespace vx
