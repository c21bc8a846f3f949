/*
 * Answers console requests by running the command classes against the home's store and turning
 * what they return into JSON or metrics text. Each request builds its own HiveSet and catches
 * command output in string streams; a failing exit code becomes an error reply through
 * HttpStatusOf and Message. The planner is the state that lasts between calls: Overview and
 * Metrics ask it for next starts, while Save, Action and Import make it forget them once they have
 * touched the store or the mailbox.
 */
#include "console/console_api.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "console/command_reply.h"
#include "console/metrics_text.h"
#include "ctl/job_commands.h"
#include "ctl/job_edit_commands.h"
#include "ctl/job_group_target.h"
#include "ctl/key_path.h"
#include "ctl/mailbox_client.h"
#include "ctl/reg_commands.h"
#include "ctl/service_hosts.h"
#include "jobs/system/text_file_lines.h"
#include "logs/date_text.h"
#include "logs/log_paths.h"
#include "logs/run_paths.h"
#include "platform/hive_set.h"
#include "platform/local_time.h"
#include "platform/replace_file.h"
#include "platform/run_history_database.h"
#include "platform/scratch_directory.h"
#include "runtime/global_settings.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"
#include "store/safe_store_read.h"
#include "store/value_catalogue.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The job log is read in pieces of at most this many bytes; the first look
// shows the last kLogTailBytes.
constexpr int64_t kLogChunkBytes = 1 << 20;
constexpr int64_t kLogTailBytes = 64 << 10;

constexpr char kInterfaceOff[] =
    "the service's outside-control interface is off (Config\\bAllowSvcAPIInterface is 0)";

// Goes from text to local date and time, to an instant in nanoseconds, to whole seconds. Text that
// does not parse, or a local time with no instant, gives nullopt, which callers treat as no time
// known.
std::optional<int64_t> UnixSeconds(const std::string& text) {
  std::optional<LocalDateTime> local = DateTimeFromText(text);
  if (!local) return std::nullopt;
  std::optional<int64_t> ns = InstantOf(*local);
  if (!ns) return std::nullopt;
  return *ns / 1'000'000'000;
}

// `set` tells a value stored in the job from a default that applies. The kind, range and default
// are added only for names the catalogue knows, so a reader must expect them to be absent.
nlohmann::json ValueJson(const JobValue& value, bool set) {
  nlohmann::json out = {
      {"name", value.name}, {"value", value.value}, {"meaning", value.meaning}, {"set", set}};
  if (const ValueInfo* info = FindValue(ValueKey::kJob, value.name)) {
    out["kind"] = ValueKindName(info->kind);
    if (info->has_range()) {
      out["min"] = info->min;
      out["max"] = info->max;
    }
    out["default"] = info->default_text;
  }
  return out;
}

// Everything the overview and the metrics are made of.
struct Snapshot {
  // Metrics fills this struct by position, so the order of the fields must match its initializer.
  ServiceStatus status;
  std::map<std::string, JobSummary> summaries;
  std::map<std::string, LocalDateTime> next_starts;
  LocalDateTime now;

  // True when the last start's text begins with today's date or the next start falls on today. A
  // job that ran yesterday and is next due tomorrow does not count.
  bool Today(const JobStatusRow& row) const {
    std::string today = DateText(now);
    auto next = next_starts.find(row.name);
    return row.last_start.rfind(today, 0) == 0 ||
           (next != next_starts.end() && DateText(next->second) == today);
  }
  // The status file's word when the service keeps one, else a start later
  // than the last end.
  static bool Running(const JobStatusRow& row) {
    if (!row.status.empty()) return row.status == "active";
    std::optional<int64_t> start = UnixSeconds(row.last_start);
    std::optional<int64_t> end = UnixSeconds(row.last_end);
    // A start without a readable end counts as running; equal start and end seconds count as
    // ended.
    return start && (!end || *start > *end);
  }
};

}  // namespace

ApiReply ConsoleApi::Overview() {
  HiveSet hives(home_);
  std::ostringstream sink;
  // The stream passed to both commands is never read, so any messages they write are dropped.
  Snapshot snapshot;
  snapshot.status = JobCommands(home_, &hives, clock_, sink, sink).ReadStatus();
  std::vector<JobSummary> summaries;
  JobEditCommands(home_, &hives, sink, sink).ListJobs(&summaries);
  for (JobSummary& summary : summaries) snapshot.summaries[summary.name] = summary;
  // One clock reading serves both the planner and the test for today, so the two cannot fall on
  // different sides of midnight.
  ClockReading now = clock_->Read();
  NextStartPlanner::Result planned = planner_.Next(now);
  snapshot.now = now.local;
  snapshot.next_starts = planned.next;

  const ServiceStatus& status = snapshot.status;
  nlohmann::json jobs = nlohmann::json::array();
  for (const JobStatusRow& row : status.jobs) {
    // The status rows decide which jobs are listed; plan and summary are joined by name, and a job
    // missing from either gets empty texts.
    auto next = snapshot.next_starts.find(row.name);
    auto summary = snapshot.summaries.find(row.name);
    jobs.push_back(
        {{"name", row.name},
         {"status", row.status},
         {"hold", row.hold},
         {"lastStart", row.last_start},
         {"lastEnd", row.last_end},
         {"lastResult", row.last_result},
         {"running", Snapshot::Running(row)},
         {"today", snapshot.Today(row)},
         {"nextStart", next == snapshot.next_starts.end() ? "" : DateTimeText(next->second)},
         {"when", summary == snapshot.summaries.end() ? "" : summary->second.when},
         {"type", summary == snapshot.summaries.end() ? "" : summary->second.type}});
  }
  return ApiReply{200,
                  {{"now", DateTimeText(snapshot.now)},
                   {"planning", planned.planning},
                   {"service",
                    {{"running", status.running},
                     {"lastStart", status.last_start},
                     {"lastEnd", status.last_end},
                     {"group", status.group},
                     {"interface", status.interface_on},
                     {"suspended", status.suspended},
                     {"interfaceNote", status.interface_on ? "" : kInterfaceOff}}},
                   {"hosts", HostsJson(status.hosts)},
                   {"hostsError", status.hosts.error},
                   {"jobs", jobs}}};
}

std::string ConsoleApi::Metrics() {
  HiveSet hives(home_);
  std::ostringstream sink;
  ServiceStatus status = JobCommands(home_, &hives, clock_, sink, sink).ReadStatus();
  ClockReading now = clock_->Read();
  // The summaries stay empty because neither Today nor Running reads them.
  Snapshot snapshot{status, {}, planner_.Next(now).next, now.local};
  ServiceMetrics metrics;
  TBrellRegIniFile root(ChooseStoreSource(home_, &hives), kRootKey);
  metrics.up = ServiceRuns(root);
  metrics.suspended = status.suspended;
  metrics.last_start = UnixSeconds(status.last_start);
  // A member gone does nothing; its series ends rather than reading 0 for ever.
  for (const HostStatus& host : status.hosts.hosts) {
    if (!host.gone) metrics.leaders.emplace_back(host.host, LeadsGroup(host));
  }
  std::string error;
  // If the history cannot be opened, the totals keep their initial state and the other metrics are
  // still reported.
  if (auto history = RunHistoryDatabase::Open(RunHistoryPath(home_), false, &error)) {
    metrics.run_totals = history->Totals();
  }
  for (const JobStatusRow& row : status.jobs) {
    if (snapshot.Today(row)) ++metrics.jobs_today;
    JobMetrics job;
    job.job = row.name;
    // Without a recorded result the metric stays unset; otherwise only the exact text "succeeded"
    // gives 1 and anything else gives 0.
    if (!row.last_result.empty()) job.last_result = row.last_result == "succeeded" ? 1 : 0;
    job.last_start = UnixSeconds(row.last_start);
    job.last_end = UnixSeconds(row.last_end);
    // An empty hold text and "0" both mean not held.
    job.held = !row.hold.empty() && row.hold != "0";
    job.running = Snapshot::Running(row);
    metrics.jobs.push_back(std::move(job));
  }
  return MetricsText(metrics);
}

ApiReply ConsoleApi::Job(const std::string& name) {
  HiveSet hives(home_);
  std::ostringstream out, err;
  JobDetails details;
  // ReadJob fills `details` only for use after kExitOk; on failure the text in `err` becomes the
  // reply.
  if (int code = JobEditCommands(home_, &hives, out, err).ReadJob(name, &details);
      code != kExitOk) {
    return Error(HttpStatusOf(code), Message(err));
  }
  nlohmann::json values = nlohmann::json::array();
  for (const JobValue& value : details.values) values.push_back(ValueJson(value, true));
  for (const JobValue& value : details.defaults) values.push_back(ValueJson(value, false));
  TBrellRegIniFile root(ChooseStoreSource(home_, &hives), kRootKey);
  bool interface_on = SafeReadValue(root, "Config", values::kAllowSvcAPIInterface);
  return ApiReply{200,
                  {{"name", name},
                   {"key", details.key},
                   {"values", values},
                   {"interface", interface_on},
                   {"interfaceNote", interface_on ? "" : kInterfaceOff}}};
}

// Every name and text is checked before the hives are opened, so if the third of five values is
// bad, the first two are not written either.
ApiReply ConsoleApi::Save(const std::string& name, const nlohmann::json& values) {
  if (!values.is_object() || values.empty()) {
    return Error(400, "give the values to write as an object of names and texts");
  }
  std::vector<std::pair<std::string, std::string>> writes;
  for (const auto& [value_name, value] : values.items()) {
    if (!value.is_string()) return Error(400, value_name + ": the value must be a text");
    std::string text = value.get<std::string>();
    if (std::string why = CheckJobValue(value_name, text); !why.empty()) {
      ApiReply reply = Error(400, why);
      // Names the rejected value in the reply, so the caller can tie the error to its field.
      reply.body["value"] = value_name;
      return reply;
    }
    writes.emplace_back(value_name, text);
  }
  HiveSet hives(home_);
  std::ostringstream out, err;
  if (int code = JobEditCommands(home_, &hives, out, err).SetValues(name, writes, false);
      code != kExitOk) {
    return Error(HttpStatusOf(code), Message(err));
  }
  // The new values may move the job's next start, so the planned starts are dropped after a
  // successful write.
  planner_.Forget();
  return ApiReply{200, {{"saved", writes.size()}}};
}

ApiReply ConsoleApi::Action(const std::string& name, const std::string& action) {
  MailboxCommand command;
  command.job_name = name;
  if (action == "run") {
    command.action = 4;
  } else if (action == "hold") {
    command.action = 5;
  } else if (action == "release") {
    command.action = 6;
  } else {
    return Error(400, "the action is run, hold or release, not '" + action + "'");
  }
  HiveSet hives(home_);
  MailboxAnswer answer = CallMailbox(ChooseStoreSource(home_, &hives), command, kMailboxTimeoutMs);
  // The plan is dropped whatever the answer was, before the code is looked at.
  planner_.Forget();
  // Mailbox answer codes as HTTP statuses; a code not listed, such as 3, becomes 500.
  static const std::map<int, int> kStatus = {{0, 200}, {1, 422}, {2, 409}, {4, 504}};
  auto status = kStatus.find(answer.code);
  ApiReply reply{status == kStatus.end() ? 500 : status->second, {{"message", answer.text}}};
  if (answer.code != 0) reply.body["error"] = answer.text;
  return reply;
}

ApiReply ConsoleApi::Log(const std::string& job, int64_t from) {
  HiveSet hives(home_);
  TBrellRegIniFile store(ChooseStoreSource(home_, &hives), kRootKey);
  // The empty callback discards whatever the settings reader reports.
  GlobalSettings settings = ReadGlobalSettings(store, [](const std::string&) {});
  std::string path = LogFilePath(settings.log_file, kDefaultJobLog, home_);
  nlohmann::json lines = nlohmann::json::array();
  std::ifstream file(path, std::ios::binary);
  int64_t size = 0;
  // If the log cannot be opened the size stays 0, so the reply has no lines and "next" is 0.
  if (file) {
    file.seekg(0, std::ios::end);
    size = file.tellg();
  }
  // A log that became shorter was started anew: read it from its beginning.
  bool tail = from < 0;
  // With a size of 100000, a tail starts at 100000 - 65536 = 34464, `from` 99000 is used as it is,
  // and `from` 120000 restarts at 0. The start is thus never beyond the size, which keeps the
  // subtraction below from going negative.
  int64_t start = tail ? std::max<int64_t>(0, size - kLogTailBytes) : (from > size ? 0 : from);
  std::string chunk(static_cast<size_t>(std::min(kLogChunkBytes, size - start)), '\0');
  if (!chunk.empty()) {
    file.seekg(start);
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The file may yield fewer bytes than were measured, so the chunk is cut to what was really
    // read.
    chunk.resize(static_cast<size_t>(file.gcount()));
  }
  // Only whole lines; a tail begins after the first line end it cuts into.
  size_t begin = tail && start > 0 ? chunk.find('\n') + 1 : 0;
  // An unfinished last line is left for the next call: for "abc\ndef" read from byte 200, `end`
  // becomes 4 and "next" 204, so "def" is read again.
  size_t end = chunk.rfind('\n');
  // `begin` passes `end` when the only line end in a tail is the one closing the cut line; there
  // is then no whole line to show.
  if (end == std::string::npos || begin > end) {
    begin = end = 0;
  } else {
    ++end;
  }
  // The brackets and spaces are part of the match, so Job1 does not pick up the lines of Job10.
  std::string marker = " (" + job + ") ";
  std::istringstream text(chunk.substr(begin, end - begin));
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (job.empty() || line.find(marker) != std::string::npos) lines.push_back(line);
  }
  // "next" counts all bytes up to the last line end, including lines filtered out by `job`, so
  // they are not read again.
  return ApiReply{200, {{"lines", lines}, {"next", start + static_cast<int64_t>(end)}}};
}

ApiReply ConsoleApi::Import(const std::string& kind, const std::string& content, bool replace) {
  if (kind != "reg" && kind != "jobs") return Error(400, "the kind is reg or jobs");
  ScratchDirectory scratch;
  std::string path = scratch.path() + "/import";
  // The import commands take a path, so the uploaded content is first put into a scratch file.
  if (!scratch.ok() || !ReplaceFileContents(path, content)) {
    return Error(500, "cannot keep the uploaded file");
  }
  HiveSet hives(home_);
  std::ostringstream out, err;
  int code;
  if (kind == "reg") {
    // The object is kept beyond the import because its written keys are needed to raise the change
    // signal, which happens only on success.
    RegCommands commands(&hives, out, err);
    code = commands.Import(path);
    if (code == kExitOk) RaiseChangeSignalFor(home_, &hives, commands.written_keys());
  } else {
    code = JobCommands(home_, &hives, clock_, out, err).Import(path, replace);
  }
  // Comes before the error return, so a failed import drops the planned starts too.
  planner_.Forget();
  if (code != kExitOk) return Error(HttpStatusOf(code), Message(err));
  std::string message = Message(out);
  return ApiReply{200, {{"message", message.empty() ? "imported" : message}}};
}

// `*content` is assigned only once the export has been written and read back; each error return
// leaves it untouched.
ApiReply ConsoleApi::Export(const std::string& kind, std::string* content) {
  if (kind != "reg" && kind != "jobs") return Error(400, "the kind is reg or jobs");
  ScratchDirectory scratch;
  std::string path = scratch.path() + "/export";
  if (!scratch.ok()) return Error(500, "no scratch folder for the export");
  HiveSet hives(home_);
  std::ostringstream out, err;
  int code;
  if (kind == "reg") {
    JobGroupTarget target = FindJobGroup(home_, &hives);
    // The .reg export needs a hive and key path, so a store in ini mode is refused before one is
    // built.
    if (target.source.ini_mode) return Error(400, "the export works on the registry store only");
    code = RegCommands(&hives, out, err)
               .Export(FormatKeyPath(KeyPath{target.source.hive, target.key}), path,
                       RegFileFormat::kVersion5);
  } else {
    code = JobCommands(home_, &hives, clock_, out, err).Export(path);
  }
  if (code != kExitOk) return Error(HttpStatusOf(code), Message(err));
  std::optional<std::string> text = ReadFileContents(path);
  if (!text) return Error(500, "cannot read the export back");
  *content = std::move(*text);
  return ApiReply{200, {{"message", Message(out)}}};
}

}  // namespace vx
