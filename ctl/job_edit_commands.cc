/*
 * Lists, shows, adds, edits, copies, renames and removes the jobs of one group directly in the
 * registry store. A change goes in a fixed order: open the group, find the job's key or check the
 * new name, then do the work through Write, which wraps it in one batch and gives the change
 * signal. Options and values become named texts that are checked before the store is opened. The
 * value checks return a reason, "" meaning good, while the store steps print their own error and
 * return an exit code that the caller passes on.
 */
#include "ctl/job_edit_commands.h"

#include <map>
#include <ostream>
#include <vector>

#include "ctl/json_text.h"
#include "ctl/reg_commands.h"
#include "platform/ascii.h"
#include "platform/masked_url.h"
#include "scheduling/frequency_rule.h"
#include "scheduling/schedule_words.h"
#include "store/brell_reg_ini_file.h"
#include "store/number_text.h"
#include "store/scramble_settings.h"
#include "store/store_snapshot.h"
#include "store/value_catalogue.h"
#include "store/values.h"

namespace vx {
namespace {

// Every value is text in the store, as the editor writes it.
RegValue TextValue(const std::string& name, const std::string& text) {
  // The closing NUL is part of the stored data, so it is appended as a character of its own; the
  // terminator that std::string keeps is not counted in its size.
  return RegValue{name, kRegSz, text + std::string(1, '\0')};
}

// The values of a job key by lower-case name.
std::map<std::string, RegValue> ValuesByName(HiveDatabase* hive, const std::string& key) {
  std::map<std::string, RegValue> values;
  // Lower-case map keys let Lookup find a value however its name is spelled in the store.
  for (RegValue& value : hive->ListValues(key)) values[ToLowerAscii(value.name)] = value;
  return values;
}

// Takes a map from ValuesByName and lowers `name` to match its keys. The fallback serves only a
// missing value; one that is present but empty is shown as it is.
std::string Lookup(const std::map<std::string, RegValue>& values, const char* name,
                   const std::string& fallback) {
  auto found = values.find(ToLowerAscii(name));
  return found == values.end() ? fallback : ShowValueData(found->second);
}

// The job's schedule in words; a value the store cannot read as text says so.
std::string Schedule(TBrellRegIniFile& group, const std::string& key) {
  try {
    // An unreadable value must not end a whole listing, so the error becomes this job's schedule
    // text and the caller goes on with the next job.
    return ScheduleInWords(group, key);
  } catch (const ERegistryException& error) {
    return std::string("unreadable: ") + error.what();
  }
}

// "a,b,c" as its items; "" as none.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // `start` may equal the size, so a trailing comma yields an empty last item: "1," gives "1" and
  // "". Without the test for empty text, "" would give one empty item instead of none.
  while (!text.empty() && start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// "HH:MM" or "HH:MM:SS" by its shape; the numbers' ranges are the catalogue's to check.
bool ParseClock(const std::string& text, int* hour, int* minute, int* second) {
  *second = 0;
  char tail = 0;
  // The field count tells the form: 9:05 fills two and leaves the seconds at 0, 9:05:30 fills
  // three. Text after the seconds lands in `tail` and makes four, which fits neither form.
  int fields = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", hour, minute, second, &tail);
  return (fields == 2 && text.size() <= 5) || (fields == 3 && text.size() <= 8);
}

// A weekday by its first three letters, 0 for Sunday; -1 for none.
int WeekdayNumber(const std::string& text) {
  static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  for (int i = 0; i < 7; ++i) {
    // The whole text is compared, ignoring case: "Tue" gives 2, but "tuesday" gives -1.
    if (ToLowerAscii(text) == kDays[i]) return i;
  }
  return -1;
}

// "mon,wed" as the weekday mask of frequency rule 4, Sunday first.
bool ParseDays(const std::string& text, std::string* mask) {
  *mask = "0000000";
  std::vector<std::string> days = SplitList(text);
  for (const std::string& day : days) {
    // The weekday number is the position in the mask, so "mon,wed" gives 0101000. A day named
    // twice sets the same digit again. On false the mask may be partly filled and must not be
    // used.
    int n = WeekdayNumber(day);
    if (n < 0) return false;
    (*mask)[n] = '1';
  }
  return !days.empty();
}

using Values = std::vector<std::pair<std::string, std::string>>;

// The time values of `options`, or why not.
std::string TimeValues(const JobAddOptions& options, Values* values) {
  // Each way given adds 1 and exactly one is required. A job without a time is refused here,
  // whereas DayValues has a default for a job without days.
  int ways = !options.at.empty() + !options.times.empty() + !options.every.empty() +
             !options.after_start.empty() + options.on_demand;
  if (ways != 1) return "give one of --at, --times, --every, --after-start and --on-demand";
  int hour, minute, second;
  if (!options.at.empty()) {
    if (!ParseClock(options.at, &hour, &minute, &second)) {
      return "--at takes HH:MM or HH:MM:SS, not '" + options.at + "'";
    }
    // Only the shape has been checked so far: 25:00 arrives here as hour 25 and is left to the
    // value checks in Add.
    values->insert(values->end(), {{"iCustomTimeType", "0"},
                                   {"iHour", std::to_string(hour)},
                                   {"iMin", std::to_string(minute)},
                                   {"iSec", std::to_string(second)}});
  } else if (!options.times.empty()) {
    values->push_back({"iCustomTimeType", "2"});
    int n = 0;
    for (const std::string& time : SplitList(options.times)) {
      // Each time is stored as one text rather than as separate numbers, so the ranges are checked
      // here, while the parts are still apart.
      if (!ParseClock(time, &hour, &minute, &second) || hour > 23 || minute > 59 || second > 59) {
        return "--times takes times HH:MM[:SS] apart by commas, not '" + time + "'";
      }
      char entry[40];
      // Pads every part to two digits, so 9:05 is stored as 09:05:00. The entries are numbered
      // from 0 in the order given: sCustomTime0, sCustomTime1 and so on.
      std::snprintf(entry, sizeof entry, "%02d:%02d:%02d", hour, minute, second);
      values->push_back({"sCustomTime" + std::to_string(n++), entry});
    }
  } else if (!options.every.empty()) {
    char unit = options.every.back();
    // The last character is the unit and the rest must be a number of at least 1: 30s gives type 6
    // with 30, 5m gives type 3 with 5. This branch has a text that is not empty, so back() and the
    // size less one are valid.
    std::optional<int32_t> n = ParseInt32(options.every.substr(0, options.every.size() - 1));
    if ((unit != 's' && unit != 'm') || !n || *n < 1) {
      return "--every takes a number of seconds or minutes (30s, 5m), not '" + options.every + "'";
    }
    values->insert(values->end(), {{"iCustomTimeType", unit == 's' ? "6" : "3"},
                                   {"iCustomTimeHourMin", std::to_string(*n)}});
  } else if (!options.after_start.empty()) {
    // The text is passed on unparsed; the value checks in Add judge it.
    values->insert(values->end(),
                   {{"iCustomTimeType", "4"}, {"iCustomTimeHourMin", options.after_start}});
  } else {
    values->push_back({"iCustomTimeType", "5"});
  }
  return "";
}

// The day values of `options` (iFrequency and its data), or why not.
std::string DayValues(const JobAddOptions& options, Values* values) {
  int ways = !options.days.empty() + !options.month_days.empty() + options.last_day +
             !options.nth_weekday.empty() + !options.every_days.empty() + !options.dates.empty();
  // No day option at all is allowed and ends in the last branch, with iFrequency 1.
  if (ways > 1) {
    return "give at most one of --days, --month-days, --last-day, --nth-weekday, --every-days "
           "and --dates";
  }
  // Stores the items as sFreq0, sFreq1 and so on for as long as `good` accepts them. At the first
  // bad item it stops with the earlier ones already in `values`; these are not written, because
  // Add gives up on any reason returned. An empty list counts as bad.
  auto list = [&](const std::string& text, auto good) {
    int n = 0;
    for (const std::string& item : SplitList(text)) {
      if (!good(item)) return false;
      values->push_back({"sFreq" + std::to_string(n++), item});
    }
    return n > 0;
  };
  if (!options.days.empty()) {
    std::string mask;
    if (!ParseDays(options.days, &mask)) {
      return "--days takes days such as mon,tue,sun, not '" + options.days + "'";
    }
    values->insert(values->end(), {{"iFrequency", "4"}, {"sFrequency Data", mask}});
  } else if (!options.month_days.empty()) {
    values->push_back({"iFrequency", "6"});
    bool ok = list(options.month_days, [](const std::string& day) {
      std::optional<int32_t> n = ParseInt32(day);
      return n && *n >= 1 && *n <= 31;
    });
    if (!ok)
      return "--month-days takes days 1 to 31 such as 1,15, not '" + options.month_days + "'";
  } else if (options.last_day) {
    values->push_back({"iFrequency", "7"});
  } else if (!options.nth_weekday.empty()) {
    static const char* const kWeeks[] = {"first", "second", "third", "last"};
    std::vector<std::string> parts = SplitList(options.nth_weekday);
    int week = -1;
    // The size test in the loop condition guards parts[0]: unless there are exactly two parts, the
    // loop takes no turn and `week` stays -1.
    for (int i = 0; parts.size() == 2 && i < 4; ++i) {
      if (ToLowerAscii(parts[0]) == kWeeks[i]) week = i;
    }
    int day = parts.size() == 2 ? WeekdayNumber(parts[1]) : -1;
    if (week < 0 || day < 0) {
      return "--nth-weekday takes first, second, third or last and a day (second,tue), not '" +
             options.nth_weekday + "'";
    }
    // The data is two digits, the week's index from 0 and then the weekday from Sunday as 0:
    // "second,tue" is week 1 and day 2, stored as "12".
    values->insert(
        values->end(),
        {{"iFrequency", "8"}, {"sFrequency Data", std::to_string(week) + std::to_string(day)}});
  } else if (!options.every_days.empty()) {
    if (std::optional<int32_t> n = ParseInt32(options.every_days); !n || *n < 1) {
      return "--every-days takes a number of days, 1 or more, not '" + options.every_days + "'";
    }
    // The interval needs a day to count from, so --from has no default. The date goes into
    // "sFrequency Data" and the number of days into sFreq0. The length test holds the date to the
    // full ten characters of yyyy/mm/dd.
    if (!ParseDateText(options.from) || options.from.size() != 10) {
      return "--every-days needs --from with its first day (yyyy/mm/dd), not '" + options.from +
             "'";
    }
    values->insert(
        values->end(),
        {{"iFrequency", "9"}, {"sFrequency Data", options.from}, {"sFreq0", options.every_days}});
  } else if (!options.dates.empty()) {
    values->push_back({"iFrequency", "5"});
    bool ok = list(options.dates, [](const std::string& date) {
      return date.size() == 10 && ParseDateText(date).has_value();
    });
    if (!ok) return "--dates takes dates yyyy/mm/dd apart by commas, not '" + options.dates + "'";
  } else {
    values->push_back({"iFrequency", "1"});
  }
  return "";
}

// Writes a tree that CollectTree read from `from` again below `to`.
bool WriteTree(HiveDatabase* hive, const std::string& from, const std::string& to,
               const std::vector<RegExportKey>& tree) {
  // Once a step fails, `ok` stays false and no further store call is made. What was written by
  // then is not taken back here; that is left to the batch the caller runs in.
  bool ok = true;
  for (const RegExportKey& contents : tree) {
    // Swaps the leading `from` for `to` and keeps the rest: from Jobs\A to Jobs\B, the path
    // Jobs\A\Sub becomes Jobs\B\Sub. Every path in the tree must therefore begin with `from`.
    std::string path = to + contents.key.path.substr(from.size());
    ok = ok && hive->CreateKey(path);
    for (const RegValue& value : contents.values) ok = ok && hive->WriteValue(path, value);
  }
  return ok;
}

}  // namespace

// Says why a value may not be stored in a job, or "" when it may. The name is looked up first, as
// the catalogue entry it leads to holds the rule for the text; an unknown name is answered with
// the nearest known one.
std::string CheckJobValue(const std::string& name, const std::string& value) {
  if (EqualsIgnoreAsciiCase(name, "sJobName")) return "sJobName: a job's name is its key's name";
  const ValueInfo* info = FindValue(ValueKey::kJob, name);
  if (info == nullptr) {
    return name + ": unknown, did you mean " + NearestValueName(ValueKey::kJob, name) + "?";
  }
  std::string why = CheckValueText(*info, value);
  return why.empty() ? "" : name + " " + why + ", not '" + value + "'";
}

// Prints its own error, so callers just return the code. They may use target->hive only after
// kExitOk, since it can be null otherwise.
int JobEditCommands::OpenGroup(JobGroupTarget* target) {
  *target = FindJobGroup(home_, hives_);
  if (target->source.ini_mode) {
    err_ << "vxctl: the job commands work on the registry store only\n";
    return kExitUsage;
  }
  if (target->hive == nullptr) {
    err_ << "vxctl: " << hives_->last_error() << "\n";
    return kExitStoreError;
  }
  return kExitOk;
}

// Gives the key as the store spells it, whatever case was typed. All key names are tried before
// any sJobName, so a job whose key matches wins over another that only carries the name as its
// sJobName.
int JobEditCommands::FindJob(const JobGroupTarget& target, const std::string& job,
                             std::string* key) {
  std::vector<std::string> keys = target.hive->ListSubkeys(target.key);
  for (const std::string& candidate : keys) {
    if (EqualsIgnoreAsciiCase(candidate, job)) {
      *key = candidate;
      return kExitOk;
    }
  }
  for (const std::string& candidate : keys) {
    std::optional<RegValue> name = target.hive->ReadValue(target.JobKey(candidate), "sJobName");
    if (name && EqualsIgnoreAsciiCase(ShowValueData(*name), job)) {
      *key = candidate;
      return kExitOk;
    }
  }
  err_ << "vxctl: '" << job << "' is not in the job list of the group " << target.group << "\n";
  return kExitNotFound;
}

int JobEditCommands::CheckNewName(const JobGroupTarget& target, const std::string& name) {
  // A backslash separates the parts of a key path, so a name with one would lead to a key further
  // down instead of a job of this group.
  if (name.empty() || name.find('\\') != std::string::npos || name == "GlobalExclude") {
    err_ << "vxctl: '" << name << "' cannot name a job (empty, a backslash or GlobalExclude)\n";
    return kExitUsage;
  }
  for (const std::string& key : target.hive->ListSubkeys(target.key)) {
    // Case is ignored, so "backup" is refused while "Backup" exists, and the message shows the
    // existing spelling.
    if (EqualsIgnoreAsciiCase(key, name)) {
      err_ << "vxctl: the group " << target.group << " has a job '" << key << "' already\n";
      return kExitUsage;
    }
  }
  return kExitOk;
}

// Runs `writes` as one batch on the group's hive. `writes` gets the hive and returns whether every
// step worked; it must return false on a failure, as that result decides how the batch ends.
// Callers do their checks and lookups beforehand, so a refused command starts no batch.
template <typename Writes>
int JobEditCommands::Write(const JobGroupTarget& target, Writes writes) {
  HiveDatabase* hive = target.hive;
  if (!hive->BeginBatch()) {
    err_ << "vxctl: store error: " << hive->last_error() << "\n";
    return kExitStoreError;
  }
  bool ok = writes(hive);
  // The signal is given only for writes that worked, and before the batch ends.
  if (ok) WriteChangeSignal(target.source);
  // EndBatch must stand first in this condition: it has to run after a failure too, and with `!ok`
  // in front the short circuit would skip it and leave the batch open.
  if (!hive->EndBatch(ok) || !ok) {
    err_ << "vxctl: store error, nothing changed: " << hive->last_error() << "\n";
    return kExitStoreError;
  }
  return kExitOk;
}

int JobEditCommands::ListJobs(std::vector<JobSummary>* jobs) {
  JobGroupTarget target;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  std::vector<std::string> keys = target.hive->ListSubkeys(target.key);
  // An empty group is a success that leaves `jobs` as it was.
  if (keys.empty()) return kExitOk;
  // One state of all jobs, taken once rather than at every value read.
  StoreSnapshot snapshot(target.source);
  TBrellRegIniFile group(target.source, target.key);
  for (const std::string& key : keys) {
    std::map<std::string, RegValue> values = ValuesByName(target.hive, target.JobKey(key));
    std::string name = Lookup(values, "sJobName", "");
    // A subkey without a sJobName, or with an empty one, is not listed as a job.
    if (name.empty()) continue;
    jobs->push_back(JobSummary{name, Lookup(values, "iJobType", "0"), Schedule(group, key),
                               Lookup(values, "iHold", "0")});
  }
  return kExitOk;
}

int JobEditCommands::List(bool json) {
  std::vector<JobSummary> jobs;
  // The jobs are gathered before the first output, so an error leaves no half-written JSON behind.
  // A group without jobs still prints [].
  if (int code = ListJobs(&jobs); code != kExitOk) return code;
  if (json) out_ << "[";
  bool first = true;
  for (const JobSummary& job : jobs) {
    if (json) {
      out_ << (first ? "" : ", ") << "{\"name\": " << JsonText(job.name)
           << ", \"type\": " << JsonText(job.type) << ", \"when\": " << JsonText(job.when)
           << ", \"hold\": " << JsonText(job.hold) << "}";
    } else {
      // Any hold value other than "0" is shown as held; ListJobs gives "0" for a job without
      // iHold.
      out_ << job.name << "\ttype " << job.type << "\t" << job.when
           << (job.hold == "0" ? "" : "\theld") << "\n";
    }
    first = false;
  }
  if (json) out_ << "]\n";
  return kExitOk;
}

// Gathers what Show prints: the key, the schedule in words, the stored values with their meanings,
// and the defaults of values that are not stored. The lists are appended to, so `details` should
// start out empty, and it is complete only after kExitOk.
int JobEditCommands::ReadJob(const std::string& job, JobDetails* details) {
  JobGroupTarget target;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = FindJob(target, job, &details->key); code != kExitOk) return code;
  details->path = target.JobKey(details->key);
  TBrellRegIniFile group(target.source, target.key);
  details->schedule = Schedule(group, details->key);
  std::vector<RegValue> values = target.hive->ListValues(details->path);
  for (const RegValue& value : values) {
    const ValueInfo* info = FindValue(ValueKey::kJob, value.name);
    std::string meaning = info != nullptr ? std::string(info->meaning) : "unknown value";
    std::string shown = ShowValueData(value);
    // A webhook URL is a secret: only its scheme and host are shown.
    if (info != nullptr && info->name == values::kJobWebhookUrl.name()) {
      TBrellRegIniFile root(target.source, kRootKey);
      // The stored text is scrambled, so it is unscrambled before the scheme and host can be
      // picked out. Only the masked form goes into `details`.
      shown = MaskedUrl(UnscrambleStoredPassword(shown, false, ReadScrambleKey(root)));
    }
    details->values.push_back(JobValue{value.name, shown, meaning});
  }
  // Adds the defaults, leaving out list values and those with no default text. The address test
  // keeps just the entry that FindValue returns for a name, so a name that occurs twice is shown
  // once. It relies on `info` being a reference: a copy would have another address and every
  // default would be dropped.
  for (const ValueInfo& info : ValueCatalogue()) {
    if (info.key != ValueKey::kJob || info.is_list() || info.default_text.empty() ||
        FindValue(ValueKey::kJob, info.name) != &info) {
      continue;
    }
    bool set = false;
    // A value that is stored, in any spelling, must not appear again as a default.
    for (const RegValue& value : values) set = set || EqualsIgnoreAsciiCase(value.name, info.name);
    if (set) continue;
    details->defaults.push_back(JobValue{std::string(info.name), std::string(info.default_text),
                                         std::string(info.meaning)});
  }
  return kExitOk;
}

int JobEditCommands::Show(const std::string& job, bool json) {
  JobDetails details;
  if (int code = ReadJob(job, &details); code != kExitOk) return code;
  if (json) {
    out_ << "{\"key\": " << JsonText(details.key)
         << ", \"schedule\": " << JsonText(details.schedule) << ", \"values\": [";
  } else {
    out_ << "key " << details.path << "\n"
         << "runs " << details.schedule << "\n";
  }
  // Prints one list in either form. `first` starts anew on each call, so the values and the
  // defaults each get their own commas; the brackets around them are written by the code between
  // the calls.
  auto print = [&](const std::vector<JobValue>& values, const char* indent) {
    bool first = true;
    for (const JobValue& value : values) {
      if (json) {
        out_ << (first ? "" : ", ") << "{\"name\": " << JsonText(value.name)
             << ", \"value\": " << JsonText(value.value)
             << ", \"meaning\": " << JsonText(value.meaning) << "}";
      } else {
        out_ << indent << value.name << " = " << value.value << "\t" << value.meaning << "\n";
      }
      first = false;
    }
  };
  print(details.values, "");
  if (json) {
    out_ << "], \"defaults\": [";
  } else {
    out_ << "defaults that apply:\n";
  }
  print(details.defaults, "  ");
  if (json) out_ << "]}\n";
  return kExitOk;
}

int JobEditCommands::Add(const std::string& job, const JobAddOptions& options) {
  Values values = {{"iJobType", options.type.empty() ? "0" : options.type}};
  std::string why = TimeValues(options, &values);
  // A reason from the time options is kept and the day options are then not looked at, so the user
  // sees the first problem only.
  if (why.empty()) why = DayValues(options, &values);
  if (!options.program.empty()) values.push_back({"sProgram", options.program});
  if (!options.args.empty()) values.push_back({"sCommand Line", options.args});
  if (options.hold) values.push_back({"iHold", "1"});
  // Checks every value gathered so far, including those taken unparsed from the options, and stops
  // at the first bad one.
  for (size_t i = 0; i < values.size() && why.empty(); ++i) {
    why = CheckJobValue(values[i].first, values[i].second);
  }
  if (!why.empty()) {
    err_ << "vxctl: " << why << "\n";
    return kExitUsage;
  }
  // Added after the checks because CheckJobValue refuses sJobName from a user. The text equals the
  // key's name, which keeps the two in step.
  values.push_back({"sJobName", job});

  JobGroupTarget target;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = CheckNewName(target, job); code != kExitOk) return code;
  std::string key = target.JobKey(job);
  int code = Write(target, [&](HiveDatabase* hive) {
    bool ok = hive->CreateKey(key);
    // The key must exist before its values are written, and after a failure the remaining writes
    // are skipped.
    for (const auto& [name, text] : values) ok = ok && hive->WriteValue(key, TextValue(name, text));
    return ok;
  });
  if (code == kExitOk) out_ << "added " << job << " to the group " << target.group << "\n";
  return code;
}

int JobEditCommands::Set(const std::string& job, const std::string& name, const std::string& value,
                         bool force) {
  return SetValues(job, {{name, value}}, force);
}

int JobEditCommands::SetValues(const std::string& job,
                               const std::vector<std::pair<std::string, std::string>>& values,
                               bool force) {
  // All values are checked before the store is opened, so one bad value in the list means that
  // none is written.
  for (const auto& [name, value] : values) {
    // This comes before the `force` test on purpose: not even --force may let sJobName differ from
    // the key's name.
    if (EqualsIgnoreAsciiCase(name, "sJobName")) {
      err_ << "vxctl: a job's name is its key's name: use vxctl job rename\n";
      return kExitUsage;
    }
    if (std::string why = CheckJobValue(name, value); !why.empty() && !force) {
      err_ << "vxctl: " << why << " (--force writes it anyway)\n";
      return kExitUsage;
    }
  }
  JobGroupTarget target;
  std::string key;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = FindJob(target, job, &key); code != kExitOk) return code;
  return Write(target, [&](HiveDatabase* hive) {
    bool ok = true;
    for (const auto& [name, value] : values) {
      ok = ok && hive->WriteValue(target.JobKey(key), TextValue(name, value));
    }
    return ok;
  });
}

int JobEditCommands::Unset(const std::string& job, const std::string& name) {
  // ListJobs passes over a key without sJobName, so a job that lost it would vanish from the list.
  if (EqualsIgnoreAsciiCase(name, "sJobName")) {
    err_ << "vxctl: a job keeps its sJobName; use vxctl job remove\n";
    return kExitUsage;
  }
  JobGroupTarget target;
  std::string key;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = FindJob(target, job, &key); code != kExitOk) return code;
  // Looked up before the batch, so a missing value is reported as not found and gives no change
  // signal.
  if (!target.hive->ReadValue(target.JobKey(key), name)) {
    err_ << "vxctl: " << job << " has no value " << name << "\n";
    return kExitNotFound;
  }
  return Write(target,
               [&](HiveDatabase* hive) { return hive->DeleteValue(target.JobKey(key), name); });
}

int JobEditCommands::Copy(const std::string& job, const std::string& new_name) {
  JobGroupTarget target;
  std::string key;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = FindJob(target, job, &key); code != kExitOk) return code;
  if (int code = CheckNewName(target, new_name); code != kExitOk) return code;
  std::string to = target.JobKey(new_name);
  return Write(target, [&](HiveDatabase* hive) {
    // Read whole before anything is written.
    std::string from = target.JobKey(key);
    std::vector<RegExportKey> tree;
    CollectTree(hive, KeyPath{target.source.hive, from}, &tree);
    // The tree brings the old job's sJobName along, so the new name has to be written after it; in
    // the other order the copy would carry the old name.
    return WriteTree(hive, from, to, tree) && hive->WriteValue(to, TextValue("sJobName", new_name));
  });
}

int JobEditCommands::Rename(const std::string& job, const std::string& new_name) {
  JobGroupTarget target;
  std::string key;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = FindJob(target, job, &key); code != kExitOk) return code;
  // A new spelling of the same name needs no free key.
  if (!EqualsIgnoreAsciiCase(key, new_name)) {
    if (int code = CheckNewName(target, new_name); code != kExitOk) return code;
  }
  std::string to = target.JobKey(new_name);
  return Write(target, [&](HiveDatabase* hive) {
    // Read whole first, so that a new spelling of the same name can delete the old key first.
    std::string from = target.JobKey(key);
    std::vector<RegExportKey> tree;
    CollectTree(hive, KeyPath{target.source.hive, from}, &tree);
    // Between the deletion and the end of WriteTree the job exists only in `tree`, so these steps
    // must stay in one batch and a failure of any must reach Write as false. The new sJobName
    // again comes last, over the one from the tree.
    return hive->DeleteTree(from) && WriteTree(hive, from, to, tree) &&
           hive->WriteValue(to, TextValue("sJobName", new_name));
  });
}

int JobEditCommands::Remove(const std::string& job) {
  JobGroupTarget target;
  std::string key;
  if (int code = OpenGroup(&target); code != kExitOk) return code;
  if (int code = FindJob(target, job, &key); code != kExitOk) return code;
  // Deletes the key with everything below it. The message names the key found, which may differ
  // from `job` if that was matched by case or by sJobName.
  int code =
      Write(target, [&](HiveDatabase* hive) { return hive->DeleteTree(target.JobKey(key)); });
  if (code == kExitOk) out_ << "removed " << key << " from the group " << target.group << "\n";
  return code;
}

}  // namespace vx
